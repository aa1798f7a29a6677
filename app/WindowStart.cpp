// The program's start with the game window: the Qt backend's application, display driver and
// settings store installed around the main thread.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "app/Application.h"
#include "app/GameTable.h"
#include "platform/Clock.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtSettings.h"

namespace kivo {

namespace {

// Without any display to show windows on, the GUI side cannot start.
bool DisplayReachable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int RunApplication(int argc, char** argv) {
    if (!DisplayReachable()) {
        std::fprintf(stderr,
                     "kivo: no display to open the game window on.\n"
                     "Run a game without a window with: kivo --headless (see kivo --help)\n");
        return 2;
    }
    platform::qt::Application gui(argc, argv);
    platform::qt::QtDisplayDriver display;
    platform::InstallDisplay(&display);
    platform::QtSettingsStore settings;
    platform::InstallSettings(&settings);
    MainThreadLoop loop;
    loop.mainThread = gui.MainThread();
    loop.run = [&gui](std::function<void(const platform::Message&)> handler) {
        return gui.Run(std::move(handler));
    };
    const int code = RunMainThread(argc, argv, loop);
    // A game thread that would not end may still use the GUI side: the process ends here.
    if (GamesLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    platform::InstallSettings(nullptr);
    platform::InstallDisplay(nullptr);
    return code;
}

bool GameWindowAvailable() {
    return true;
}

}  // namespace kivo
