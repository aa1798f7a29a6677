// What every Qt test program of a running game shares: the run on the Qt window host
// (tests/support/QtHostRun.cpp: the host, display driver and in-memory settings installed for
// the whole run, pumping the GUI event loop until something holds, its own offscreen screen,
// runtime directory and home), and the Qt host itself for looks at its widgets.
#pragma once

#include <functional>

#include "platform/WindowHost.h"
#include "platform/memory/MemorySettings.h"
#include "platform/qt/QtWindowHost.h"
#include "tests/support/HostRun.h"

namespace kivo::test {

inline platform::qt::QtWindowHost& GuiHost() {
    return static_cast<platform::qt::QtWindowHost&>(RunHost());
}

// The settings of the whole run.
struct GuiSide {
    static GuiSide& Get() {
        static GuiSide side;
        return side;
    }
    platform::MemorySettingsStore& Settings() { return RunSettings(); }
};

struct GuiRun {
    const char* name;     // names the run's temporary directory
    int screenWidth = 0;  // an offscreen screen of this size; 0 for the platform's default
    int screenHeight = 0;
    std::function<void(platform::qt::QtWindowHost&)> registerClasses;
};

// The main of a Qt test program: offscreen unless the caller chose a platform, a private
// runtime directory and home, a QApplication on this (the GUI) thread and the Qt host.
inline int RunGuiTests(int argc, char** argv, const GuiRun& run) {
    return RunLogicTests(argc, argv, {run.name, run.screenWidth, run.screenHeight, [&run] {
                                          if (run.registerClasses) run.registerClasses(GuiHost());
                                      }});
}

}  // namespace kivo::test
