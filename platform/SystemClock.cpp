// The steady system clock, its one-shot timers, and auto-reset events.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace kivo::platform {

void AutoResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::SetAt(TimePoint due) {
    {
        std::lock_guard lock(mutex_);
        due_.insert(std::upper_bound(due_.begin(), due_.end(), due), due);
    }
    // A waiter sleeping towards a later time (or without one) looks again.
    cv_.notify_all();
}

void AutoResetEvent::TakeDue() const {
    if (due_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    const auto end = std::upper_bound(due_.begin(), due_.end(), now);
    if (end == due_.begin()) return;
    // Several times that have all come set the event once, as several Sets do.
    due_.erase(due_.begin(), end);
    signalled_ = true;
}

void AutoResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    for (;;) {
        TakeDue();
        if (signalled_) break;
        if (due_.empty())
            cv_.wait(lock);
        else
            cv_.wait_until(lock, due_.front());
    }
    signalled_ = false;
}

bool AutoResetEvent::WaitFor(std::uint32_t ms) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(mutex_);
    for (;;) {
        TakeDue();
        if (signalled_) break;
        const TimePoint wake = due_.empty() ? limit : std::min(limit, due_.front());
        if (cv_.wait_until(lock, wake) == std::cv_status::timeout && wake == limit) {
            TakeDue();
            if (!signalled_) return false;
            break;
        }
    }
    signalled_ = false;
    return true;
}

bool AutoResetEvent::IsSignalled() const {
    std::lock_guard lock(mutex_);
    TakeDue();
    return signalled_;
}

namespace {

using SteadyClock = std::chrono::steady_clock;

class SteadySystemClock final : public Clock {
  public:
    SteadySystemClock() : start_(SteadyClock::now()) {}

    std::uint32_t TimeGetTime() override {
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
    }

    // The event keeps its own due time: whoever waits on it wakes at that time, with no timer
    // thread between the clock and the waiter (one thread for every game's frame timer made
    // their wake-ups queue behind each other).
    bool SetOneShotEvent(std::uint32_t delayMs, std::shared_ptr<AutoResetEvent> event) override {
        if (delayMs < kCaps.periodMin || delayMs > kCaps.periodMax || !event) return false;
        event->SetAt(SteadyClock::now() + std::chrono::milliseconds(delayMs));
        return true;
    }

    void Sleep(std::uint32_t ms) override {
        if (ms == 0) {
            std::this_thread::yield();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    TimerCaps GetDevCaps() override { return kCaps; }

    bool BeginPeriod(std::uint32_t ms) override {
        return ms >= kCaps.periodMin && ms <= kCaps.periodMax;
    }

    void EndPeriod(std::uint32_t) override {}

  private:
    static constexpr TimerCaps kCaps{1, 1000000};

    const SteadyClock::time_point start_;
};

std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& SystemClock() {
    // Kept for the whole process: threads that outlive static destruction may still use it.
    static SteadySystemClock* clock = new SteadySystemClock();
    return *clock;
}

Clock& CurrentClock() {
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : SystemClock();
}

void InstallClock(Clock* clock) {
    installed.store(clock, std::memory_order_release);
}

}  // namespace kivo::platform
