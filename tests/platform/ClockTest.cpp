// Auto-reset events, the system clock with its one-shot timers, and the manual test clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "platform/memory/ManualClock.h"

namespace kivo::platform {
namespace {

TEST(AutoResetEvent, AWaitConsumesTheSignal) {
    AutoResetEvent e(true);
    EXPECT_TRUE(e.IsSignalled());
    e.Wait();
    EXPECT_FALSE(e.IsSignalled());
    EXPECT_FALSE(e.WaitFor(0));
    e.Set();
    e.Set();  // not counted
    EXPECT_TRUE(e.WaitFor(0));
    EXPECT_FALSE(e.WaitFor(5));
}

TEST(AutoResetEvent, SetWakesAWaiterOnAnotherThread) {
    AutoResetEvent e(false);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        e.Wait();
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke.load());
    e.Set();
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_FALSE(e.IsSignalled());
}

TEST(SystemClock, RefusesWhatTheTimerCannotDo) {
    Clock& clock = SystemClock();
    auto e = std::make_shared<AutoResetEvent>(false);
    EXPECT_FALSE(clock.SetOneShotEvent(0, e));
    EXPECT_FALSE(clock.SetOneShotEvent(1000001, e));
    EXPECT_FALSE(clock.SetOneShotEvent(5, nullptr));
    const TimerCaps caps = clock.GetDevCaps();
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_EQ(caps.periodMax, 1000000u);
    EXPECT_FALSE(clock.BeginPeriod(0));
    EXPECT_TRUE(clock.BeginPeriod(1));
    clock.EndPeriod(1);
    EXPECT_TRUE(clock.BeginPeriod(1000000));
    clock.EndPeriod(1000000);
    EXPECT_FALSE(clock.BeginPeriod(1000001));
}

TEST(SystemClock, OneShotTimersSetTheirEventsNoEarlierThanTheirDelay) {
    Clock& clock = SystemClock();
    auto late = std::make_shared<AutoResetEvent>(false);
    auto early = std::make_shared<AutoResetEvent>(false);
    const std::uint32_t t0 = clock.TimeGetTime();
    ASSERT_TRUE(clock.SetOneShotEvent(60, late));
    ASSERT_TRUE(clock.SetOneShotEvent(15, early));
    ASSERT_TRUE(early->WaitFor(5000));
    EXPECT_GE(clock.TimeGetTime() - t0, 15u);
    ASSERT_TRUE(late->WaitFor(5000));
    EXPECT_GE(clock.TimeGetTime() - t0, 60u);
    // One shot only.
    EXPECT_FALSE(late->WaitFor(80));
}

// An event with due times sets itself when they come: whoever waits wakes then, several times
// that have all come set it once, and a plain Set still works beside them.
TEST(AutoResetEvent, DueTimesSetTheEventOncePerWait) {
    using Steady = std::chrono::steady_clock;
    AutoResetEvent e(false);
    e.SetAt(Steady::now() - std::chrono::milliseconds(5));
    e.SetAt(Steady::now() - std::chrono::milliseconds(1));
    EXPECT_TRUE(e.IsSignalled());
    e.Wait();
    EXPECT_FALSE(e.IsSignalled());

    const auto due = Steady::now() + std::chrono::milliseconds(30);
    e.SetAt(due + std::chrono::seconds(60));  // far away: never comes in this test
    e.SetAt(due);
    EXPECT_FALSE(e.WaitFor(1));
    ASSERT_TRUE(e.WaitFor(5000));
    EXPECT_GE(Steady::now(), due);
    EXPECT_FALSE(e.IsSignalled());

    // A waiter with no time of its own is woken by a due time armed after it began to wait.
    AutoResetEvent late(false);
    std::thread waiter([&] { late.Wait(); });
    late.SetAt(Steady::now() + std::chrono::milliseconds(10));
    waiter.join();
    e.Set();
    EXPECT_TRUE(e.WaitFor(0));
}

TEST(SystemClock, SleepAndTimeAgree) {
    Clock& clock = SystemClock();
    const std::uint32_t t0 = clock.TimeGetTime();
    clock.Sleep(20);
    EXPECT_GE(clock.TimeGetTime() - t0, 20u);
    clock.Sleep(0);  // a yield
}

TEST(CurrentClock, IsTheSystemClockUnlessOneIsInstalled) {
    EXPECT_EQ(&CurrentClock(), &SystemClock());
    ManualClock manual;
    InstallClock(&manual);
    EXPECT_EQ(&CurrentClock(), &manual);
    InstallClock(nullptr);
    EXPECT_EQ(&CurrentClock(), &SystemClock());
}

TEST(ManualClock, TimersFireWhenTheirTimeComes) {
    ManualClock clock(100);
    auto a = std::make_shared<AutoResetEvent>(false);
    auto b = std::make_shared<AutoResetEvent>(false);
    EXPECT_FALSE(clock.SetOneShotEvent(0, a));
    EXPECT_FALSE(clock.SetOneShotEvent(1000001, a));
    ASSERT_TRUE(clock.SetOneShotEvent(10, a));
    ASSERT_TRUE(clock.SetOneShotEvent(25, b));
    EXPECT_EQ(clock.ArmedDelays(), (std::vector<std::uint32_t>{10, 25}));
    clock.Advance(9);
    EXPECT_FALSE(a->IsSignalled());
    clock.Advance(1);
    EXPECT_TRUE(a->IsSignalled());
    EXPECT_FALSE(b->IsSignalled());
    EXPECT_EQ(clock.PendingTimers(), 1u);
    clock.Sleep(15);  // sleeping moves the time too
    EXPECT_TRUE(b->IsSignalled());
    EXPECT_EQ(clock.TimeGetTime(), 125u);
    EXPECT_EQ(clock.SleepCalls(), 1);
    clock.AdvanceToNextMultiple(16);
    EXPECT_EQ(clock.TimeGetTime(), 128u);
    clock.AdvanceToNextMultiple(16);
    EXPECT_EQ(clock.TimeGetTime(), 144u);
}

TEST(ManualClock, TimeWrapsAtTwoToTheThirtyTwo) {
    ManualClock clock(0xFFFFFFF0u);
    auto e = std::make_shared<AutoResetEvent>(false);
    ASSERT_TRUE(clock.SetOneShotEvent(0x20, e));
    const std::uint32_t t0 = clock.TimeGetTime();
    clock.Advance(0x1F);
    EXPECT_FALSE(e->IsSignalled());
    clock.Advance(1);
    EXPECT_TRUE(e->IsSignalled());
    EXPECT_EQ(clock.TimeGetTime(), 0x10u);
    EXPECT_EQ(clock.TimeGetTime() - t0, 0x20u);  // unsigned differences still work
}

}  // namespace
}  // namespace kivo::platform
