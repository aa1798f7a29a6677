#include "platform/memory/ManualClock.h"

namespace kivo::platform {

std::uint32_t ManualClock::TimeGetTime() {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint32_t>(now_);
}

bool ManualClock::SetOneShotEvent(std::uint32_t delayMs, std::shared_ptr<AutoResetEvent> event) {
    if (delayMs == 0 || delayMs > 1000000 || !event) return false;
    std::lock_guard lock(mutex_);
    timers_.emplace(now_ + delayMs, std::move(event));
    armed_.push_back(delayMs);
    return true;
}

void ManualClock::Sleep(std::uint32_t ms) {
    {
        std::lock_guard lock(mutex_);
        ++sleeps_;
    }
    Advance(ms);
}

bool ManualClock::BeginPeriod(std::uint32_t ms) {
    if (ms < 1 || ms > 1000000) return false;
    std::lock_guard lock(mutex_);
    ++periods_;
    return true;
}

void ManualClock::EndPeriod(std::uint32_t) {
    std::lock_guard lock(mutex_);
    if (periods_ > 0) --periods_;
}

void ManualClock::Advance(std::uint32_t ms) {
    std::vector<std::shared_ptr<AutoResetEvent>> due;
    {
        std::lock_guard lock(mutex_);
        now_ += ms;
        while (!timers_.empty() && timers_.begin()->first <= now_) {
            due.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
    }
    // Set outside the lock: a woken waiter may read the clock at once.
    for (auto& event : due) event->Set();
}

void ManualClock::AdvanceToNextMultiple(std::uint32_t period) {
    if (period == 0) return;
    std::uint64_t now;
    {
        std::lock_guard lock(mutex_);
        now = now_;
    }
    Advance(static_cast<std::uint32_t>(period - now % period));
}

std::vector<std::uint32_t> ManualClock::ArmedDelays() const {
    std::lock_guard lock(mutex_);
    return armed_;
}

std::size_t ManualClock::PendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

int ManualClock::SleepCalls() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

int ManualClock::OpenPeriods() const {
    std::lock_guard lock(mutex_);
    return periods_;
}

}  // namespace kivo::platform
