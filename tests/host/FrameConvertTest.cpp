// Surface pixels into 32-bit frames without Qt: each depth, both scales, and the requests that
// must leave the frame untouched.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/host/FrameConvert.h"

namespace kivo::platform {
namespace {

constexpr std::uint32_t kUntouched = 0x12345678u;

struct Frame {
    Frame(std::int64_t w, std::int64_t h)
        : pixels(static_cast<std::size_t>(w * h), kUntouched),
          buffer{pixels.data(), w, h, static_cast<std::size_t>(w) * 4} {}
    std::uint32_t At(std::int64_t x, std::int64_t y) const {
        return pixels[static_cast<std::size_t>(y * buffer.width + x)];
    }
    std::vector<std::uint32_t> pixels;
    FrameBuffer buffer;
};

TEST(FrameConvert, EachDepthShowsItsColoursAtBothScales) {
    std::array<PaletteEntry, 256> palette{};
    palette[7] = {0x10, 0x20, 0x30, 0};
    const std::uint8_t eight[] = {0, 7, 7, 0};
    const std::uint16_t sixteen[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // red, green, blue, white
    const std::uint32_t thirtyTwo[] = {0x00102030, 0xAA405060, 0, 0x00FFFFFF};
    struct Case {
        const char* name;
        PixelSource source;
        std::uint32_t topRight;  // the frame pixel of source (1, 0)
    };
    const Case cases[] = {
        {"8 bits through the palette", {eight, 2, 2, 8, palette.data()}, 0xFF102030u},
        {"16 bits RGB565", {sixteen, 2, 2, 16, nullptr}, 0xFF00FF00u},
        {"32 bits, unused byte made opaque", {thirtyTwo, 2, 2, 32, nullptr}, 0xFF405060u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int scale : {1, 2}) {
            Frame f(2 * scale + 1, 2 * scale + 1);
            ASSERT_TRUE(ConvertPixels(c.source, 0, 0, 2, 2, scale, f.buffer));
            EXPECT_EQ(f.At(scale, 0), c.topRight);
            EXPECT_EQ(f.At(2 * scale - 1, scale - 1), c.topRight);  // the whole block
            EXPECT_EQ(f.At(2 * scale, 0), kUntouched);              // nothing beyond it
        }
    }
    EXPECT_EQ(DisplayPixel(0x001F, 16, nullptr), 0xFF0000FFu);
}

TEST(FrameConvert, BadRequestsLeaveTheFrameUntouched) {
    const std::uint8_t pixels[4] = {};
    std::array<PaletteEntry, 256> palette{};
    const PixelSource good{pixels, 2, 2, 8, palette.data()};
    struct Case {
        const char* name;
        PixelSource source;
        std::int32_t sx, sy, w, h;
        int scale;
        std::int64_t frameSide;
    };
    const Case cases[] = {
        {"scale 3", good, 0, 0, 2, 2, 3, 8},
        {"depth 24", {pixels, 2, 2, 24, nullptr}, 0, 0, 2, 2, 1, 8},
        {"no pixels", {nullptr, 2, 2, 8, palette.data()}, 0, 0, 2, 2, 1, 8},
        {"outside the source", good, 1, 0, 2, 2, 1, 8},
        {"negative origin", good, -1, 0, 1, 1, 1, 8},
        {"empty rectangle", good, 0, 0, 0, 2, 1, 8},
        {"frame too small", good, 0, 0, 2, 2, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(c.frameSide, c.frameSide);
        EXPECT_FALSE(ConvertPixels(c.source, c.sx, c.sy, c.w, c.h, c.scale, f.buffer));
        EXPECT_EQ(f.pixels, std::vector<std::uint32_t>(f.pixels.size(), kUntouched));
    }
}

}  // namespace
}  // namespace kivo::platform
