// The memory display driver: pixels only, for tests and the headless runner. Its primary
// surface records the last frame presented; every call of every object can be made to fail.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DisplayDriver.h"

namespace kivo::platform {

namespace detail {
struct MemoryDisplayState;
}

// One presented frame: the destination rectangle (screen coordinates) and its pixels at the
// destination's size, row by row, as 0x00RRGGBB.
struct PresentedFrame {
    Rect dest{};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t time = 0;  // CurrentClock().TimeGetTime() when it was presented

    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
};

struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bpp = 0;
};

class MemoryDisplayDriver final : public DisplayDriver {
  public:
    MemoryDisplayDriver();
    ~MemoryDisplayDriver() override;
    MemoryDisplayDriver(const MemoryDisplayDriver&) = delete;
    MemoryDisplayDriver& operator=(const MemoryDisplayDriver&) = delete;

    HRESULT DirectDrawCreate(std::unique_ptr<DisplayObject>* object) override;
    // The current mode's depth: the desktop's unless SetDisplayMode changed it.
    int DisplayBitsPerPixel() override;

    // The desktop mode (default 1920 x 1080 at 32 bits); RestoreDisplayMode returns to it.
    void SetDesktopMode(std::uint32_t width, std::uint32_t height, int bpp);
    void SetDisplayBpp(int bpp);
    DisplayMode CurrentMode() const;

    // Run by every WaitForVerticalBlank (tests advance a manual clock there); without one the
    // wait returns at once.
    void SetVerticalBlankHook(std::function<void()> hook);

    // Makes the next count calls of operation fail with code (a failure code; a success code
    // lets the call run as usual). operation is a call's name
    // ("Lock", "Blt", "CreateSurface", "GetDC", "IsLost", "SetHWnd", ...), matching every
    // object; "Primary.<name>" or "Offscreen.<name>" matches only those surfaces' calls.
    void FailNext(const std::string& operation, HRESULT code, int count = 1);
    void ClearFaults();

    // How often an operation was called (faulted calls included), by its plain name.
    int CallCount(const std::string& operation) const;
    int SetDisplayModeCount() const { return CallCount("SetDisplayMode"); }
    int RestoreDisplayModeCount() const { return CallCount("RestoreDisplayMode"); }
    int SetCooperativeLevelCount() const { return CallCount("SetCooperativeLevel"); }
    // The flags of every SetCooperativeLevel that succeeded, in order.
    std::vector<std::uint32_t> CooperativeLevels() const;

    // Frames presented to any primary surface, and the latest.
    int PresentCount() const;
    PresentedFrame LastFrame() const;

    // Marks every live surface lost: its calls answer DDERR_SURFACELOST until Restore.
    void LoseAllSurfaces();
    // Marks one surface of this driver lost; false for a surface of another driver.
    static bool MarkLost(DisplaySurface& surface);
    static bool SurfaceIsLost(DisplaySurface& surface);
    // Surfaces, palettes, clippers and display objects still alive.
    int LiveObjects() const;

  private:
    std::shared_ptr<detail::MemoryDisplayState> state_;
};

}  // namespace kivo::platform
