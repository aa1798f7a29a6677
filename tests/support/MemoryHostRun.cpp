// The run of a logic-test program on the memory window host: windows as records, messages
// delivered by the host's model, pictures in memory, the main thread served by the model's own
// loop. The display is the memory display driver at 60 Hz; its primary surface takes no frame, so
// that every frame is copied into its window's picture through the window's drawing context. A
// program links this source or the Qt host's, never both.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <thread>

#include "app/ProgramResources.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/memory/MemoryWindowHost.h"
#include "tests/support/HostLooks.h"
#include "tests/support/HostRun.h"

namespace kivo::test {
namespace {

platform::MemoryWindowHost& Memory() {
    return static_cast<platform::MemoryWindowHost&>(RunHost());
}

}  // namespace

void SetMainThreadHandler(std::function<void(const platform::Message&)> handler) {
    Memory().SetThreadMessageHandler(handler ? std::move(handler)
                                             : [](const platform::Message&) {});
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    return Memory().ServeUntil(pred, static_cast<std::uint32_t>(timeoutMs < 0 ? 0 : timeoutMs));
}

bool HostCatchUp() {
    // The model carries out every call when it is made; what is left are the main thread's
    // messages posted so far.
    const auto pending = [] { return platform::MessageQueue::Current().Size() == 0; };
    return PumpUntil(pending);
}

void PrepareHostEnvironment(const LogicRun&, const std::string&) {
    // A host in memory needs nothing from the environment.
}

int RunOnHost(int& argc, char** argv, const LogicRun& run) {
    testing::InitGoogleTest(&argc, argv);
    const int width = run.screenWidth > 0 ? run.screenWidth : 1920;
    const int height = run.screenHeight > 0 ? run.screenHeight : 1080;
    auto host = std::make_unique<platform::MemoryWindowHost>(ProgramResources(), width, height);
    auto display = std::make_unique<platform::MemoryDisplayDriver>();
    display->SetDesktopMode(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                            32);
    display->FailNext("Primary.Blt", platform::DDERR_UNSUPPORTED, INT_MAX);
    // A screen refreshing at 60 Hz, as the screens of the Qt backend report: a game's frames
    // wait for its vertical blank.
    display->SetVerticalBlankHook([] {
        constexpr auto kRefresh = std::chrono::microseconds(16667);
        thread_local auto next = std::chrono::steady_clock::now();
        const auto now = std::chrono::steady_clock::now();
        next = now > next + kRefresh ? now : next + kRefresh;
        std::this_thread::sleep_until(next);
    });
    InstallRun(*host, host->MainThread(), *display, run);
    const int result = RUN_ALL_TESTS();
    FinishHostLooks();
    UninstallRun();
    return result;
}

}  // namespace kivo::test
