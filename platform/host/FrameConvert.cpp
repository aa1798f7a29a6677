// Surface pixels to 32-bit frames.
#include "platform/host/FrameConvert.h"

#include <array>
#include <cstring>

#include "platform/Gdi.h"

namespace kivo::platform {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t FromColour(Colour c) {
    return kOpaque | (std::uint32_t{RedOf(c)} << 16) | (std::uint32_t{GreenOf(c)} << 8) | BlueOf(c);
}

// The 65,536 RGB565 values as the drawing layer shows them, built once.
const std::uint32_t* Rgb565Table() {
    static const auto* table = [] {
        auto* t = new std::array<std::uint32_t, 65536>();
        for (std::uint32_t v = 0; v < 65536; ++v)
            (*t)[v] = FromColour(ValueToColour(v, 16, nullptr));
        return t;
    }();
    return table->data();
}

// One row of w source pixels into dest, each pixel repeated scale times. The pointers never
// overlap; saying so lets the compiler keep source bytes in registers across the stores.
template <typename Pixel, typename Map>
void ConvertRow(const Pixel* __restrict src, std::int32_t w, int scale,
                std::uint32_t* __restrict dest, Map map) {
    if (scale == 1) {
        for (std::int32_t x = 0; x < w; ++x) dest[x] = map(src[x]);
    } else {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = map(src[x]);
            dest[2 * x] = v;
            dest[2 * x + 1] = v;
        }
    }
}

template <typename Pixel, typename Map>
void ConvertRect(const PixelSource& s, std::int32_t sx, std::int32_t sy, std::int32_t w,
                 std::int32_t h, int scale, const FrameBuffer& frame, Map map) {
    const auto* base = static_cast<const Pixel*>(s.bits);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * scale * sizeof(std::uint32_t);
    const std::size_t stride = frame.stride;
    auto* bits = reinterpret_cast<unsigned char*>(frame.bits);
    for (std::int32_t y = 0; y < h; ++y) {
        const Pixel* src = base + static_cast<std::size_t>(sy + y) * s.width + sx;
        unsigned char* row = bits + static_cast<std::size_t>(y) * scale * stride;
        ConvertRow(src, w, scale, reinterpret_cast<std::uint32_t*>(row), map);
        for (int k = 1; k < scale; ++k) std::memcpy(row + k * stride, row, rowBytes);
    }
}

}  // namespace

std::uint32_t DisplayPixel(std::uint32_t value, int bpp, const PaletteEntry* palette) {
    switch (bpp) {
        case 8:
            return FromColour(ValueToColour(value & 0xFF, 8, palette));
        case 16:
            return Rgb565Table()[value & 0xFFFF];
        case 32:
            return FromColour(ValueToColour(value, 32, nullptr));
        default:
            return kOpaque;
    }
}

bool ConvertPixels(const PixelSource& source, std::int32_t sx, std::int32_t sy, std::int32_t w,
                   std::int32_t h, int scale, const FrameBuffer& frame) {
    if (frame.bits == nullptr) return false;
    if (source.bits == nullptr || (scale != 1 && scale != 2)) return false;
    if (source.bpp != 8 && source.bpp != 16 && source.bpp != 32) return false;
    if (w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx > source.width - w || sy > source.height - h)
        return false;
    if (frame.width < std::int64_t{w} * scale || frame.height < std::int64_t{h} * scale)
        return false;

    switch (source.bpp) {
        case 8: {
            std::array<std::uint32_t, 256> lut;
            for (std::uint32_t i = 0; i < 256; ++i) lut[i] = DisplayPixel(i, 8, source.palette);
            const std::uint32_t* table = lut.data();
            ConvertRect<std::uint8_t>(source, sx, sy, w, h, scale, frame,
                                      [table](std::uint8_t v) { return table[v]; });
            break;
        }
        case 16: {
            const std::uint32_t* table = Rgb565Table();
            ConvertRect<std::uint16_t>(source, sx, sy, w, h, scale, frame,
                                       [table](std::uint16_t v) { return table[v]; });
            break;
        }
        default:
            // 0x00RRGGBB is already the picture's layout; only the unused byte is set opaque.
            ConvertRect<std::uint32_t>(source, sx, sy, w, h, scale, frame,
                                       [](std::uint32_t v) { return kOpaque | (v & 0xFFFFFFu); });
            break;
    }
    return true;
}

}  // namespace kivo::platform
