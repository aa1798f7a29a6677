// The installed display driver and the size bounds every backend applies.
#include <atomic>

#include "platform/DisplayDriver.h"

namespace kivo::platform {

namespace {

std::atomic<DisplayDriver*> installed{nullptr};

// What answers while no backend is installed: a display that is not there. Every backend is
// chosen explicitly (the Qt one by the application, the memory one by tests and the headless
// runner); nothing falls back to one of them.
class NoDisplay final : public DisplayDriver {
  public:
    HRESULT DirectDrawCreate(std::unique_ptr<DisplayObject>* object) override {
        if (object) object->reset();
        return DDERR_GENERIC;
    }
    int DisplayBitsPerPixel() override { return 0; }
};

NoDisplay none;
std::atomic<DisplayDriver*> fallback{&none};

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
    return d ? *d : *fallback.load(std::memory_order_acquire);
}

void InstallDisplay(DisplayDriver* driver) {
    installed.store(driver, std::memory_order_release);
}

void InstallDefaultDisplay(DisplayDriver* driver) {
    fallback.store(driver ? driver : &none, std::memory_order_release);
}

}  // namespace kivo::platform
