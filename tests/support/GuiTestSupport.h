// What every test program of a running game shares: the Qt window host, display driver and
// in-memory settings installed for the whole run, pumping the GUI event loop until something
// holds, and a main that gives the run its own offscreen screen, runtime directory and home.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/ProgramResources.h"
#include "platform/WindowHost.h"
#include "platform/memory/MemorySettings.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtWindowHost.h"

namespace kivo::test {

// The window host, display driver and settings of the whole run (made on the GUI thread).
// registerClasses registers the window classes the run's games need.
class GuiSide {
  public:
    explicit GuiSide(const std::function<void(platform::qt::QtWindowHost&)>& registerClasses) {
        host_ = std::make_unique<platform::qt::QtWindowHost>();
        host_->SetResources(ProgramResources());
        platform::InstallHost(host_.get());
        display_ = std::make_unique<platform::qt::QtDisplayDriver>();
        platform::InstallDisplay(display_.get());
        settings_ = std::make_unique<platform::MemorySettingsStore>();
        platform::InstallSettings(settings_.get());
        Instance() = this;
        if (registerClasses) registerClasses(*host_);
    }
    ~GuiSide() {
        Instance() = nullptr;
        platform::InstallSettings(nullptr);
        platform::InstallDisplay(nullptr);
        platform::InstallHost(nullptr);
    }
    GuiSide(const GuiSide&) = delete;
    GuiSide& operator=(const GuiSide&) = delete;

    static GuiSide& Get() { return *Instance(); }
    platform::qt::QtWindowHost& Host() { return *host_; }
    platform::MemorySettingsStore& Settings() { return *settings_; }

  private:
    static GuiSide*& Instance() {
        static GuiSide* side = nullptr;
        return side;
    }
    std::unique_ptr<platform::qt::QtWindowHost> host_;
    std::unique_ptr<platform::qt::QtDisplayDriver> display_;
    std::unique_ptr<platform::MemorySettingsStore> settings_;
};

inline platform::qt::QtWindowHost& GuiHost() {
    return GuiSide::Get().Host();
}

// Runs the GUI event loop until pred holds or timeoutMs has passed; whether it held.
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    platform::qt::PumpGuiUntil([&] {
        if (pred()) return true;
        timedOut = std::chrono::steady_clock::now() >= end;
        return timedOut;
    });
    return !timedOut || pred();
}

inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

// The temporary home of the run (under its runtime directory), so that installation and
// settings never touch the real one.
inline std::string& HomeRoot() {
    static std::string root;
    return root;
}

struct GuiRun {
    const char* name;     // names the run's temporary directory
    int screenWidth = 0;  // an offscreen screen of this size; 0 for the platform's default
    int screenHeight = 0;
    std::function<void(platform::qt::QtWindowHost&)> registerClasses;
};

// The main of a test program: offscreen unless the caller chose a platform, a private runtime
// directory and home, a QApplication on this (the GUI) thread and the GUI side for the run.
inline int RunGuiTests(int argc, char** argv, const GuiRun& run) {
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
        GuiSide gui(run.registerClasses);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}

}  // namespace kivo::test
