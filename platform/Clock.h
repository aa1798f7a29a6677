// The clock: a millisecond tick count, auto-reset events and one-shot timers that set them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kivo::platform {

// An auto-reset event: Set wakes one waiter, and a wait consumes the signal.
class AutoResetEvent {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit AutoResetEvent(bool signalled) : signalled_(signalled) {}
    void Set();
    // Sets the event once when the steady clock reaches due. A waiter wakes itself then, so a
    // timer costs no hand-off through another thread.
    void SetAt(TimePoint due);
    void Wait();
    // Waits at most ms milliseconds; true when the event was signalled (and is now reset).
    bool WaitFor(std::uint32_t ms);
    bool IsSignalled() const;

  private:
    // Turns the due times that have come into the signal (mutex_ held).
    void TakeDue() const;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    mutable bool signalled_;
    mutable std::vector<TimePoint> due_;  // pending SetAt times, earliest first
};

struct TimerCaps {
    std::uint32_t periodMin = 1;
    std::uint32_t periodMax = 1000000;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t TimeGetTime() = 0;
    // Sets event after delay ms, once. False when the timer cannot be armed (delay 0 included).
    virtual bool SetOneShotEvent(std::uint32_t delayMs, std::shared_ptr<AutoResetEvent> event) = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual TimerCaps GetDevCaps() = 0;
    // Requests a timer resolution; false when it cannot be had.
    virtual bool BeginPeriod(std::uint32_t ms) = 0;
    virtual void EndPeriod(std::uint32_t ms) = 0;
};

// The steady system clock with a timer thread.
Clock& SystemClock();
// The installed clock; the system clock when none was installed.
Clock& CurrentClock();
void InstallClock(Clock* clock);

}  // namespace kivo::platform
