// The run of a logic-test program on the memory window host: windows as records, messages
// delivered by the host's model, pictures in memory, the main thread served by the model's own
// loop. The display is the memory display driver at 60 Hz; its primary surface takes no frame, so
// that every frame is copied into its window's picture through the window's drawing context. A
// program links this source or the Qt host's, never both.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/ProgramResources.h"
#include "platform/InstalledHost.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/memory/MemoryWindowHost.h"
#include "tests/support/HostRun.h"
#include "tests/support/MemoryHostSide.h"

namespace kivo::test {
namespace {

struct MemorySide {
    std::unique_ptr<CountingMemoryHost> host;
    std::unique_ptr<platform::MemoryDisplayDriver> display;
    std::unique_ptr<platform::MemorySettingsStore> settings;
};

MemorySide& Side() {
    static MemorySide side;
    return side;
}

}  // namespace

void CountingMemoryHost::ReleaseWindowDc(platform::WindowHandle window,
                                         platform::DrawingContext* dc) {
    MemoryWindowHost::ReleaseWindowDc(window, dc);
    std::lock_guard lock(countMutex_);
    ++frames_[window];
}

bool CountingMemoryHost::ShowWindow(platform::WindowHandle window, int command) {
    const bool was = MemoryWindowHost::ShowWindow(window, command);
    if (command != platform::SW_HIDE) InvalidateRect(window, nullptr, false);
    return was;
}

bool CountingMemoryHost::SetWindowPos(platform::WindowHandle window,
                                      platform::WindowHandle insertAfter, std::int32_t x,
                                      std::int32_t y, std::int32_t cx, std::int32_t cy,
                                      std::uint32_t flags) {
    const platform::Rect before = GetClientRect(window);
    const bool placed = MemoryWindowHost::SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    const platform::Rect after = GetClientRect(window);
    if (!placed) return false;
    if (after.right - after.left != before.right - before.left ||
        after.bottom - after.top != before.bottom - before.top) {
        // The window's picture starts anew at its new size: no frame of it is shown yet.
        std::lock_guard lock(countMutex_);
        frames_.erase(window);
    }
    // A frame on its way while the window moved lands where the window was: painted again.
    if (IsVisible(window)) InvalidateRect(window, nullptr, false);
    return true;
}

bool CountingMemoryHost::MoveWindow(platform::WindowHandle window, std::int32_t x, std::int32_t y) {
    const bool moved = MemoryWindowHost::MoveWindow(window, x, y);
    if (moved && IsVisible(window)) InvalidateRect(window, nullptr, false);
    return moved;
}

platform::WindowHandle CountingMemoryHost::CreateDialogParam(int templateId,
                                                             platform::WindowHandle owner,
                                                             platform::DialogProc proc,
                                                             std::intptr_t param) {
    const platform::WindowHandle dialog =
        MemoryWindowHost::CreateDialogParam(templateId, owner, std::move(proc), param);
    if (dialog && IsVisible(dialog)) InvalidateRect(dialog, nullptr, false);
    return dialog;
}

std::uint64_t CountingMemoryHost::FramesShown(platform::WindowHandle window) {
    std::lock_guard lock(countMutex_);
    auto it = frames_.find(window);
    return it == frames_.end() ? 0 : it->second;
}

CountingMemoryHost& TheMemoryHost() {
    return *Side().host;
}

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
    return Side().host->ServeUntil(pred, static_cast<std::uint32_t>(timeoutMs < 0 ? 0 : timeoutMs));
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

bool HostCatchUp() {
    // The model carries out every call when it is made; what is left are the main thread's
    // messages posted so far.
    const auto pending = [] { return platform::MessageQueue::Current().Size() == 0; };
    return PumpUntil(pending);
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
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    HomeRoot() = root + "/home";
    std::filesystem::create_directories(HomeRoot());
    ::setenv("HOME", HomeRoot().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DESKTOP_DIR");

    testing::InitGoogleTest(&argc, argv);
    const int width = run.screenWidth > 0 ? run.screenWidth : 1920;
    const int height = run.screenHeight > 0 ? run.screenHeight : 1080;
    MemorySide& side = Side();
    side.host = std::make_unique<CountingMemoryHost>(ProgramResources(), width, height);
    platform::InstallHost(side.host.get());
    side.display = std::make_unique<platform::MemoryDisplayDriver>();
    side.display->SetDesktopMode(static_cast<std::uint32_t>(width),
                                 static_cast<std::uint32_t>(height), 32);
    side.display->FailNext("Primary.Blt", platform::DDERR_UNSUPPORTED, INT_MAX);
    // A screen refreshing at 60 Hz, as the screens of the Qt backend report: a game's frames
    // wait for its vertical blank.
    side.display->SetVerticalBlankHook([] {
        constexpr auto kRefresh = std::chrono::microseconds(16667);
        thread_local auto next = std::chrono::steady_clock::now();
        const auto now = std::chrono::steady_clock::now();
        next = now > next + kRefresh ? now : next + kRefresh;
        std::this_thread::sleep_until(next);
    });
    platform::InstallDisplay(side.display.get());
    side.settings = std::make_unique<platform::MemorySettingsStore>();
    platform::InstallSettings(side.settings.get());
    SetMainThreadHandler({});
    if (run.registerClasses) run.registerClasses();
    const int result = RUN_ALL_TESTS();
    FinishHostLooks();
    platform::InstallSettings(nullptr);
    platform::InstallDisplay(nullptr);
    platform::InstallHost(nullptr);
    side.settings.reset();
    side.display.reset();
    side.host.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}

}  // namespace kivo::test
