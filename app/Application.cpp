// The application's main thread: installation, the first game and the game table's loop over
// the main thread's messages. Which backend runs it is chosen by the program's start
// (WindowStart.cpp, or NoWindowStart.cpp in a build without the Qt backend).
#include "app/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/GameTable.h"
#include "app/Install.h"
#include "app/Switches.h"
#include "core/Error.h"
#include "core/FailureText.h"
#include "game/Game.h"
#include "game/Names.h"
#include "platform/Clock.h"
#include "platform/WindowHost.h"
#include "resources/Ids.h"
#include "surface/PixelSurface.h"

namespace kivo {

namespace {

constexpr const char* kSource = "winmain";

using platform::Host;

constexpr int kStartMenuBox = control::install::kStartMenuBox;
constexpr int kDesktopBox = control::install::kDesktopBox;
constexpr int kPlayNowBox = control::install::kPlayNowBox;
constexpr int kStartMenuBit = 4;
constexpr int kDesktopBit = 2;
constexpr int kPlayNowBit = 1;

// A failure inside the installation dialog's procedure, raised again once the dialog is gone
// (the procedure runs inside the GUI side's event handling, which must not be unwound).
std::exception_ptr& DialogFailure() {
    static std::exception_ptr failure;
    return failure;
}

int ShowInstallDialog() {
    DialogFailure() = nullptr;
    const std::intptr_t result = Host().DialogBoxParam(resources::kInstallDialog,
                                                       platform::kNoWindow, &InstallDialogProc, 0);
    if (std::exception_ptr failure = DialogFailure()) {
        DialogFailure() = nullptr;
        std::rethrow_exception(failure);
    }
    if (result < 0) throw Error(kSource, __LINE__, nullptr);
    return static_cast<int>(result) & (kStartMenuBit | kDesktopBit | kPlayNowBit);
}

// The timer resolution for the life of the main loop.
class TimerResolution {
  public:
    TimerResolution() {
        platform::Clock& clock = platform::CurrentClock();
        const platform::TimerCaps caps = clock.GetDevCaps();
        if (caps.periodMax == 0 || caps.periodMin > caps.periodMax)
            throw Error(kSource, __LINE__, "Multimedia timer not available");
        period_ = std::min(std::max(caps.periodMin, 1u), caps.periodMax);
        if (!clock.BeginPeriod(period_))
            throw Error(kSource, __LINE__, "Multimedia timer will not set resolution");
    }
    ~TimerResolution() { platform::CurrentClock().EndPeriod(period_); }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

  private:
    std::uint32_t period_ = 1;
};

// Whether a game thread was left to the process end.
bool& LeftRunning() {
    static bool left = false;
    return left;
}

// Every normal start writes the integration again, so a moved program repairs it. It is a
// courtesy to the desktop: when it cannot be written (a read-only or missing data folder) the
// game starts all the same, and nothing is said.
void RegisterQuietly() {
    try {
        Install(false, false, false);
    } catch (...) {
    }
}

void ShowTopLevelError(const char* text, const char* caption) {
    try {
        Host().MessageBox(platform::kNoWindow, text, caption, platform::MB_OK);
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

int RunGames(const Switches& switches, const MainThreadLoop& loop) {
    DebugMode.store(switches.debug);
    GameTable table(0, loop.mainThread);
    // Told before the game opens, which then starts as a new one.
    if (switches.loadTooLong)
        Host().MessageBox(platform::kNoWindow, kLoadPathTooLongText, "Message from Kivo",
                          platform::MB_OK);
    // The path stays valid until the message has been handled: it lives as long as the loop.
    const std::string path = switches.load.value_or(std::string());
    platform::PostThreadMessage(
        loop.mainThread, platform::OpenGameMsg, platform::SW_SHOWNORMAL,
        switches.load ? reinterpret_cast<std::intptr_t>(path.c_str()) : std::intptr_t{0});
    SetGdiOnly(switches.gdi);
    TimerResolution resolution;

    // The last game's end posts the quit message with code 0, as "Quit" posts it from a game.
    const int code = loop.run([&](const platform::Message& message) {
        int end = 0;
        if (table.HandleThreadMessage(message, &end))
            platform::PostThreadMessage(loop.mainThread, platform::WM_QUIT,
                                        static_cast<std::uintptr_t>(end), 0);
    });
    table.DestroyAll();
    if (table.LeftRunning()) LeftRunning() = true;
    return code;
}

}  // namespace

std::intptr_t InstallDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t) {
    auto& host = Host();
    try {
        if (message == platform::WM_INITDIALOG) {
            for (int box : {kStartMenuBox, kDesktopBox, kPlayNowBox}) {
                if (!host.CheckDlgButton(dialog, box, platform::BST_CHECKED))
                    throw Error(kSource, __LINE__, nullptr);
            }
            return 1;
        }
        if (message != platform::WM_COMMAND) return 0;
        switch (platform::LoWord(wParam)) {
            case platform::IDOK: {
                std::intptr_t result = 0;
                if (host.IsDlgButtonChecked(dialog, kStartMenuBox) == platform::BST_CHECKED)
                    result += kStartMenuBit;
                if (host.IsDlgButtonChecked(dialog, kDesktopBox) == platform::BST_CHECKED)
                    result += kDesktopBit;
                if (host.IsDlgButtonChecked(dialog, kPlayNowBox) == platform::BST_CHECKED)
                    result += kPlayNowBit;
                host.EndDialog(dialog, result);
                return 1;
            }
            case platform::IDCANCEL:
                host.EndDialog(dialog, 0);
                return 1;
            default:
                return 0;
        }
    } catch (...) {
        if (!DialogFailure()) DialogFailure() = std::current_exception();
        host.EndDialog(dialog, -1);
        return 1;
    }
}

int RunMainThread(int argc, const char* const* argv, const MainThreadLoop& loop) {
    try {
        if (!RegisterMainWindowClass()) throw Error(kSource, __LINE__, nullptr);
        const Switches switches = ParseSwitches(argc, argv);
        if (switches.uninstall) return Uninstall();
        if (switches.noGame) {
            // Installing is the job here: a failure is reported.
            const int mask = ShowInstallDialog();
            Install(false, (mask & kStartMenuBit) != 0, (mask & kDesktopBit) != 0);
            if ((mask & kPlayNowBit) == 0) return 0;
        } else {
            RegisterQuietly();
        }
        return RunGames(switches, loop);
    } catch (...) {
        const FailureText failure = FailureText::OfCurrent();
        ShowTopLevelError(failure.Text(), failure.Caption());
    }
    return 1;
}

bool GamesLeftRunning() {
    return LeftRunning();
}

}  // namespace kivo
