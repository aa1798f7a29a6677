// The window DC: GDI-style copies into the window's picture.
#include "platform/qt/WindowDc.h"

#include <cerrno>

#include "platform/qt/FrameConvert.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::platform::qt {

bool WindowDc::Copy(std::int32_t x, std::int32_t y, DrawingContext* source, std::int32_t sx,
                    std::int32_t sy, std::int32_t sw, std::int32_t sh, int scale,
                    std::uint32_t rop) {
    auto* raster = dynamic_cast<RasterContext*>(source);
    if (rop != SRCCOPY || !raster || sw <= 0 || sh <= 0 || sx < 0 || sy < 0 ||
        sx > raster->Width() - sw || sy > raster->Height() - sh) {
        errno = EINVAL;
        return false;
    }
    std::shared_ptr<FrameSink> sink = SinkFor(window_);
    if (!sink) {
        errno = EBADF;
        return false;
    }
    const PixelSource pixels{raster->Pixels(), raster->Width(), raster->Height(), raster->Bpp(),
                             raster->Palette()};
    switch (SubmitConverted(*sink, pixels, sx, sy, sw, sh, scale, QPoint(x, y))) {
        case SubmitResult::Ok:
            return true;
        case SubmitResult::OutOfMemory:
            errno = ENOMEM;
            return false;
        default:
            errno = EINVAL;
            return false;
    }
}

bool WindowDc::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      DrawingContext* source, std::int32_t sx, std::int32_t sy, std::uint32_t rop) {
    return Copy(x, y, source, sx, sy, w, h, 1, rop);
}

bool WindowDc::StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          DrawingContext* source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                          std::int32_t sh, std::uint32_t rop) {
    int scale;
    if (w == sw && h == sh) {
        scale = 1;
    } else if (sw > 0 && sh > 0 && std::int64_t{w} == 2 * std::int64_t{sw} &&
               std::int64_t{h} == 2 * std::int64_t{sh}) {
        scale = 2;
    } else {
        errno = EINVAL;
        return false;
    }
    return Copy(x, y, source, sx, sy, sw, sh, scale, rop);
}

std::unique_ptr<DrawingContext> MakeWindowDc(WindowHandle window) {
    return std::make_unique<WindowDc>(window);
}

}  // namespace kivo::platform::qt
