// Conversion of surface pixels into the 32-bit frames a window's picture shows: 8-bit values
// through a 256-entry lookup table built from the palette, RGB565 and 0x00RRGGBB as the drawing
// layer defines them, scaled by 1 or 2 (each pixel becomes a scale × scale block).
#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>

#include "platform/Types.h"

namespace kivo::platform::qt {

class FrameSink;

// Pixel memory of exactly width pixels per row, bpp 8, 16 or 32.
struct PixelSource {
    const void* bits = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bpp = 0;
    const PaletteEntry* palette = nullptr;  // 256 entries; required at 8 bits
};

// The 0xFFRRGGBB value (QImage::Format_RGB32) the picture shows for a pixel value.
std::uint32_t DisplayPixel(std::uint32_t value, int bpp, const PaletteEntry* palette);

// Converts the source rectangle (sx, sy, w, h), which must lie inside the source, into the
// top-left (w × scale) × (h × scale) pixels of frame (Format_RGB32, at least that large).
// False for a bad depth, a missing palette at 8 bits, a scale other than 1 or 2, a rectangle
// outside the source or a frame too small; the frame is then untouched.
bool ConvertToFrame(const PixelSource& source, std::int32_t sx, std::int32_t sy, std::int32_t w,
                    std::int32_t h, int scale, QImage* frame);

enum class SubmitResult { Ok, BadRequest, OutOfMemory };
// Converts the rectangle as ConvertToFrame does, into a buffer of the sink (reused from frame to
// frame), and submits it with its top-left pixel at clientPos. A copy of the whole source gets
// the sink's hint drawn over it (DrawHint).
SubmitResult SubmitConverted(FrameSink& sink, const PixelSource& source, std::int32_t sx,
                             std::int32_t sy, std::int32_t w, std::int32_t h, int scale,
                             QPoint clientPos);

}  // namespace kivo::platform::qt
