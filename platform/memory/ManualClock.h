// A test clock whose time moves only when told. Advance fires the one-shot timers that fall
// due, in order of due time; Sleep advances the time by its argument.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Clock.h"

namespace kivo::platform {

class ManualClock final : public Clock {
  public:
    explicit ManualClock(std::uint32_t start = 0) : now_(start) {}

    std::uint32_t TimeGetTime() override;
    // Refuses a delay of 0, above 1,000,000 ms or without an event, as the system clock does.
    bool SetOneShotEvent(std::uint32_t delayMs, std::shared_ptr<AutoResetEvent> event) override;
    void Sleep(std::uint32_t ms) override;
    TimerCaps GetDevCaps() override { return TimerCaps{1, 1000000}; }
    bool BeginPeriod(std::uint32_t ms) override;
    void EndPeriod(std::uint32_t ms) override;

    // Moves the time forward by ms, setting the events of the timers due on the way.
    void Advance(std::uint32_t ms);
    // Moves the time to the next multiple of period strictly after now (a display refresh).
    void AdvanceToNextMultiple(std::uint32_t period);

    // The delays of every timer armed so far (refused ones excluded), in order.
    std::vector<std::uint32_t> ArmedDelays() const;
    std::size_t PendingTimers() const;
    int SleepCalls() const;
    int OpenPeriods() const;

  private:
    mutable std::mutex mutex_;
    std::uint64_t now_;  // unwrapped; TimeGetTime wraps it at 2^32
    std::multimap<std::uint64_t, std::shared_ptr<AutoResetEvent>> timers_;
    std::vector<std::uint32_t> armed_;
    int sleeps_ = 0;
    int periods_ = 0;
};

}  // namespace kivo::platform
