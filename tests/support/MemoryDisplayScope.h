// The memory display installed for the life of a scope, the display before it put back at its
// end (also when a failure leaves the scope early): for game files and pictures made as a game
// thread makes them, while no game of the run is starting.
#pragma once

#include "platform/DisplayDriver.h"
#include "platform/memory/MemoryDisplay.h"

namespace kivo::test {

class MemoryDisplayScope {
  public:
    MemoryDisplayScope() : previous_(platform::Display()) { platform::InstallDisplay(&memory_); }
    ~MemoryDisplayScope() { platform::InstallDisplay(&previous_); }
    MemoryDisplayScope(const MemoryDisplayScope&) = delete;
    MemoryDisplayScope& operator=(const MemoryDisplayScope&) = delete;

  private:
    platform::MemoryDisplayDriver memory_;
    platform::DisplayDriver& previous_;
};

}  // namespace kivo::test
