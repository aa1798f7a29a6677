// Conversion of surface pixels into the 32-bit frames a window shows: 8-bit values through a
// 256-entry lookup table built from the palette, RGB565 and 0x00RRGGBB as the drawing layer
// defines them, scaled by 1 or 2 (each pixel becomes a scale x scale block). Frames are rows of
// 0xFFRRGGBB values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

namespace kivo::platform {

// Pixel memory of exactly width pixels per row, bpp 8, 16 or 32.
struct PixelSource {
    const void* bits = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bpp = 0;
    const PaletteEntry* palette = nullptr;  // 256 entries; required at 8 bits
};

// The 0xFFRRGGBB value a frame shows for a pixel value.
std::uint32_t DisplayPixel(std::uint32_t value, int bpp, const PaletteEntry* palette);

// A frame in memory: rows of at least width 32-bit values, stride bytes apart.
struct FrameBuffer {
    std::uint32_t* bits = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::size_t stride = 0;  // bytes
};

// Converts the source rectangle (sx, sy, w, h), which must lie inside the source, into the
// top-left (w x scale) x (h x scale) pixels of frame. False for a bad depth, a missing palette at
// 8 bits, a scale other than 1 or 2, a rectangle outside the source or a frame too small; the
// frame is then untouched.
bool ConvertPixels(const PixelSource& source, std::int32_t sx, std::int32_t sy, std::int32_t w,
                   std::int32_t h, int scale, const FrameBuffer& frame);

}  // namespace kivo::platform
