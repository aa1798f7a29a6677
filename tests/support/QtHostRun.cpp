// The run of a test program on the Qt window host, offscreen: a QApplication on the main (GUI)
// thread, the Qt host and display driver and in-memory settings. A program links this source or
// the memory host's, never both.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/ProgramResources.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtWindowHost.h"
#include "tests/support/HostRun.h"

namespace kivo::test {
namespace {

struct QtSide {
    std::unique_ptr<platform::qt::QtWindowHost> host;
    std::unique_ptr<platform::qt::QtDisplayDriver> display;
    std::unique_ptr<platform::MemorySettingsStore> settings;
};

QtSide& Side() {
    static QtSide side;
    return side;
}

}  // namespace

platform::WindowHost& RunHost() {
    return *Side().host;
}
platform::MemorySettingsStore& RunSettings() {
    return *Side().settings;
}
platform::ThreadId MainThread() {
    return Side().host->MainThread();
}
void SetMainThreadHandler(std::function<void(const platform::Message&)> handler) {
    Side().host->SetThreadMessageHandler(handler ? std::move(handler)
                                                 : [](const platform::Message&) {});
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    platform::qt::PumpGuiUntil([&] {
        if (pred()) return true;
        timedOut = std::chrono::steady_clock::now() >= end;
        return timedOut;
    });
    return !timedOut || pred();
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

bool HostCatchUp() {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    if (!platform::qt::PostToGui([ran] { ran->store(true); })) return false;
    return PumpUntil([ran] { return ran->load(); });
}

std::string& HomeRoot() {
    static std::string root;
    return root;
}

int RunLogicTests(int argc, char** argv, const LogicRun& run) {
    std::string pattern = std::string("/tmp/kivo-") + run.name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    const std::string root = pattern;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    if (!std::getenv("QT_QPA_PLATFORM")) {
        std::string platform = "offscreen";
        if (run.screenWidth > 0 && run.screenHeight > 0) {
            const std::string config = root + "/screen.json";
            std::ofstream(config) << R"({"windowFrameMargins": false, "screens": [{"name": "big",)"
                                  << R"( "x": 0, "y": 0, "width": )" << run.screenWidth
                                  << R"(, "height": )" << run.screenHeight
                                  << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
            platform += ":configfile=" + config;
        }
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    }
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    HomeRoot() = root + "/home";
    std::filesystem::create_directories(HomeRoot());
    ::setenv("HOME", HomeRoot().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DESKTOP_DIR");

    int result = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        QtSide& side = Side();
        side.host = std::make_unique<platform::qt::QtWindowHost>();
        side.host->SetResources(ProgramResources());
        platform::InstallHost(side.host.get());
        side.display = std::make_unique<platform::qt::QtDisplayDriver>();
        platform::InstallDisplay(side.display.get());
        side.settings = std::make_unique<platform::MemorySettingsStore>();
        platform::InstallSettings(side.settings.get());
        side.host->SetThreadMessageHandler([](const platform::Message&) {});
        if (run.registerClasses) run.registerClasses();
        result = RUN_ALL_TESTS();
        platform::InstallSettings(nullptr);
        platform::InstallDisplay(nullptr);
        platform::InstallHost(nullptr);
        side.settings.reset();
        side.display.reset();
        side.host.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}

}  // namespace kivo::test
