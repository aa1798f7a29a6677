// Linked into a program that runs on the memory display driver for its whole run (test programs,
// benchmarks, fuzz targets, the example and scene makers): chosen before main starts; a driver
// installed later still takes precedence.
#include "platform/memory/MemoryDisplay.h"

namespace {

const bool chosen = [] {
    static kivo::platform::MemoryDisplayDriver* driver = new kivo::platform::MemoryDisplayDriver();
    kivo::platform::InstallDefaultDisplay(driver);
    return true;
}();

}  // namespace
