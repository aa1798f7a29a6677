// The part of a test program's run that does not depend on its window host: the private runtime
// directory and home, the in-memory settings, what is installed for the whole run and taken down
// after it. Each host's side (MemoryHostRun.cpp, QtHostRun.cpp) makes its host and display and
// runs the tests between InstallRun and UninstallRun.
#include "tests/support/HostRun.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "platform/DisplayDriver.h"
#include "platform/InstalledHost.h"
#include "platform/Settings.h"

namespace kivo::test {
namespace {

struct RunSide {
    platform::WindowHost* host = nullptr;
    platform::ThreadId mainThread = platform::kNoThread;
    std::unique_ptr<platform::MemorySettingsStore> settings;
};

RunSide& Side() {
    static RunSide side;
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
    return Side().mainThread;
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

std::string& HomeRoot() {
    static std::string root;
    return root;
}

void InstallRun(platform::WindowHost& host, platform::ThreadId mainThread,
                platform::DisplayDriver& display, const LogicRun& run) {
    RunSide& side = Side();
    side.host = &host;
    side.mainThread = mainThread;
    platform::InstallHost(&host);
    platform::InstallDisplay(&display);
    side.settings = std::make_unique<platform::MemorySettingsStore>();
    platform::InstallSettings(side.settings.get());
    SetMainThreadHandler({});
    if (run.registerClasses) run.registerClasses();
}

void UninstallRun() {
    platform::InstallSettings(nullptr);
    platform::InstallDisplay(nullptr);
    platform::InstallHost(nullptr);
    Side().settings.reset();
}

int RunLogicTests(int argc, char** argv, const LogicRun& run) {
    std::string pattern = std::string("/tmp/kivo-") + run.name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    const std::string root = pattern;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    PrepareHostEnvironment(run, root);
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    HomeRoot() = root + "/home";
    std::filesystem::create_directories(HomeRoot());
    ::setenv("HOME", HomeRoot().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DESKTOP_DIR");

    const int result = RunOnHost(argc, argv, run);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}

}  // namespace kivo::test
