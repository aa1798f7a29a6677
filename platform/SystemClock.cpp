// The steady system clock, its one-shot timer thread, and auto-reset events.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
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

void AutoResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

bool AutoResetEvent::WaitFor(std::uint32_t ms) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; })) {
        return false;
    }
    signalled_ = false;
    return true;
}

bool AutoResetEvent::IsSignalled() const {
    std::lock_guard lock(mutex_);
    return signalled_;
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// One timer thread serves every one-shot timer of the process, in order of due time.
class SteadySystemClock final : public Clock {
  public:
    SteadySystemClock() : start_(SteadyClock::now()) {}

    std::uint32_t TimeGetTime() override {
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
    }

    bool SetOneShotEvent(std::uint32_t delayMs, std::shared_ptr<AutoResetEvent> event) override {
        if (delayMs < kCaps.periodMin || delayMs > kCaps.periodMax || !event) return false;
        const auto due = SteadyClock::now() + std::chrono::milliseconds(delayMs);
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
            timers_.emplace(due, std::move(event));
        }
        cv_.notify_one();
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

    // Never ends: the clock lives as long as the process.
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (timers_.empty()) {
                cv_.wait(lock);
                continue;
            }
            auto first = timers_.begin();
            if (SteadyClock::now() < first->first) {
                cv_.wait_until(lock, first->first);
                continue;
            }
            std::shared_ptr<AutoResetEvent> event = std::move(first->second);
            timers_.erase(first);
            lock.unlock();
            event->Set();
            lock.lock();
        }
    }

    const SteadyClock::time_point start_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::multimap<SteadyClock::time_point, std::shared_ptr<AutoResetEvent>> timers_;
    std::thread thread_;
};

std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& SystemClock() {
    // Kept for the whole process: its timer thread may still run while other threads end.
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
