// The installed display driver and the size bounds every backend applies.
#include <atomic>

#include "platform/DisplayDriver.h"
#include "platform/memory/MemoryDisplay.h"

namespace kivo::platform {

namespace {

std::atomic<DisplayDriver*> installed{nullptr};

// The default driver lives for the whole process (surfaces may be released at exit).
DisplayDriver& DefaultDriver() {
    static MemoryDisplayDriver* driver = new MemoryDisplayDriver();
    return *driver;
}

}  // namespace

HRESULT CheckSurfaceSize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return DDERR_INVALIDPARAMS;
    if (width > kMaxSurfaceSide) return DDERR_TOOBIGWIDTH;
    if (height > kMaxSurfaceSide) return DDERR_TOOBIGHEIGHT;
    if (static_cast<std::uint64_t>(width) * height > kMaxSurfacePixels) return DDERR_TOOBIGSIZE;
    return DD_OK;
}

DisplayDriver& Display() {
    DisplayDriver* d = installed.load(std::memory_order_acquire);
    return d ? *d : DefaultDriver();
}

void InstallDisplay(DisplayDriver* driver) {
    installed.store(driver, std::memory_order_release);
}

}  // namespace kivo::platform
