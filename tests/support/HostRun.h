// The run of a test program on the window host its main chose: the host, display driver and
// in-memory settings installed for the whole run, and the main thread's messages served while a
// test waits. What does not depend on the host is in HostRun.cpp; each host's side lives in a
// source of its own (MemoryHostRun.cpp, QtHostRun.cpp), and a program links exactly one of them,
// so the choice is explicit and nothing falls back to another host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/DisplayDriver.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "platform/WindowHost.h"
#include "platform/memory/MemorySettings.h"

namespace kivo::test {

// The installed host of the run.
platform::WindowHost& RunHost();
platform::MemorySettingsStore& RunSettings();

// The main thread as the host knows it, and the handler of its thread messages (OpenGameMsg,
// GameEndedMsg, WM_QUIT); an empty handler drops them.
platform::ThreadId MainThread();
void SetMainThreadHandler(std::function<void(const platform::Message&)> handler);

// Serves the main thread (its messages and the host's work) until pred holds or timeoutMs has
// passed; whether it held.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000);
void PumpFor(int ms);
// Waits until the host has carried out what game threads asked of it before now.
bool HostCatchUp();

// The newest visible top-level window (dialogs included) with this title, as the player sees it,
// or kNoWindow.
platform::WindowHandle VisibleWindowTitled(const std::string& title);
// The player closes a window (a dialog's close box).
bool CloseByPlayer(platform::WindowHandle window);

// The temporary home of the run (under its runtime directory).
std::string& HomeRoot();

struct LogicRun {
    const char* name;     // names the run's temporary directory
    int screenWidth = 0;  // the screen's size; 0 for the host's default
    int screenHeight = 0;
    // Registers the window classes the run's games need (on the main thread, host installed).
    std::function<void()> registerClasses;
};

// The main of a logic-test program: a private runtime directory and home, the chosen host,
// display and settings installed, the classes registered, then every test.
int RunLogicTests(int argc, char** argv, const LogicRun& run);

// ---- Each host's side of the run ----
// What the host needs of the environment, set before anything else (root: the run's directory).
void PrepareHostEnvironment(const LogicRun& run, const std::string& root);
// Makes the host and the display driver, runs every test between InstallRun and UninstallRun,
// and takes them down again; the tests' result.
int RunOnHost(int& argc, char** argv, const LogicRun& run);

// ---- Shared by both sides (HostRun.cpp) ----
// Installs the host, the display and fresh settings for the whole run, drops the main thread's
// messages and registers the run's classes.
void InstallRun(platform::WindowHost& host, platform::ThreadId mainThread,
                platform::DisplayDriver& display, const LogicRun& run);
void UninstallRun();

}  // namespace kivo::test
