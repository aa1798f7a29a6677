// The drawing context of a window (the "window DC"): the target of the GDI-style copy of a
// surface. BitBlt at scale 1 and StretchBlt at scale 2 from a raster context convert its pixels
// into a 32-bit frame and hand it to the window's picture at a client position; nothing else
// can be drawn on it.
#pragma once

#include <memory>

#include "platform/Gdi.h"
#include "platform/Types.h"

namespace kivo::platform::qt {

class WindowDc final : public DrawingContext {
  public:
    explicit WindowDc(WindowHandle window) : window_(window) {}

    bool LineTo(std::int32_t, std::int32_t) override { return false; }
    Colour GetPixel(std::int32_t, std::int32_t) override { return CLR_INVALID; }
    Colour SetPixel(std::int32_t, std::int32_t, Colour) override { return CLR_INVALID; }
    bool TextOutA(std::int32_t, std::int32_t, const char*, int) override { return false; }
    // (x, y) is the client position of the copy. False (errno set) when the source is not a
    // raster context, the rectangle is not inside it, the operation is not SRCCOPY, or the
    // window has no picture.
    bool BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                DrawingContext* source, std::int32_t sx, std::int32_t sy,
                std::uint32_t rop) override;
    // Only the sizes the game shows: the same size, or exactly twice in both directions.
    bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    DrawingContext* source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                    std::int32_t sh, std::uint32_t rop) override;
    // BITSPIXEL: 32; every other index 0.
    int GetDeviceCaps(int index) override { return index == BITSPIXEL ? 32 : 0; }

    WindowHandle Window() const { return window_; }

  private:
    bool Copy(std::int32_t x, std::int32_t y, DrawingContext* source, std::int32_t sx,
              std::int32_t sy, std::int32_t sw, std::int32_t sh, int scale, std::uint32_t rop);

    WindowHandle window_;
};

// The host's GetWindowDc: a drawing context on the window's picture.
std::unique_ptr<DrawingContext> MakeWindowDc(WindowHandle window);

}  // namespace kivo::platform::qt
