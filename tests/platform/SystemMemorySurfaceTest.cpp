// The system-memory surface that every backend uses for backing surfaces.
#include <gtest/gtest.h>

#include <array>

#include "platform/SystemMemorySurface.h"

namespace kivo::platform {
namespace {

SurfaceDesc OffscreenDesc(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
    SurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.width = w;
    d.height = h;
    d.pixelFormat.flags = bpp == 8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
    d.pixelFormat.rgbBitCount = bpp;
    return d;
}

std::unique_ptr<SystemMemorySurface> Make(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
    std::unique_ptr<SystemMemorySurface> s;
    EXPECT_EQ(SystemMemorySurface::Create(OffscreenDesc(w, h, bpp), 32, &s), DD_OK);
    return s;
}

// A palette whose entry i is grey level i.
class GreyPalette final : public DisplayPalette {
  public:
    GreyPalette() {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            entries_[static_cast<std::size_t>(i)] = {v, v, v, 0};
        }
    }
    const PaletteEntry* Entries() const override { return entries_.data(); }

  private:
    std::array<PaletteEntry, 256> entries_{};
};

TEST(CheckSurfaceSize, BoundsAreCheckedBeforeAllocating) {
    struct Case {
        std::uint32_t w, h;
        HRESULT result;
    };
    const Case cases[] = {
        {1, 1, DD_OK},
        {16384, 4096, DD_OK},  // exactly 64 Mi pixels
        {16384, 4097, DDERR_TOOBIGSIZE},
        {0, 5, DDERR_INVALIDPARAMS},
        {5, 0, DDERR_INVALIDPARAMS},
        {16385, 1, DDERR_TOOBIGWIDTH},
        {1, 16385, DDERR_TOOBIGHEIGHT},
        {0xFFFFFFFFu, 0xFFFFFFFFu, DDERR_TOOBIGWIDTH},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSurfaceSize(c.w, c.h), c.result) << c.w << " x " << c.h;
        if (c.result == DD_OK) continue;
        std::unique_ptr<SystemMemorySurface> s;
        EXPECT_EQ(SystemMemorySurface::Create(OffscreenDesc(c.w, c.h, 8), 8, &s), c.result);
        EXPECT_EQ(s, nullptr);
    }
}

TEST(SystemMemorySurface, DescriptionsItRefuses) {
    std::unique_ptr<SystemMemorySurface> s;
    SurfaceDesc d = OffscreenDesc(4, 4, 24);
    EXPECT_EQ(SystemMemorySurface::Create(d, 32, &s), DDERR_INVALIDPIXELFORMAT);
    d = OffscreenDesc(4, 4, 16);
    d.pixelFormat.redMask = 0x7C00;  // 5-5-5 is not a layout the drawing layer converts
    EXPECT_EQ(SystemMemorySurface::Create(d, 32, &s), DDERR_INVALIDPIXELFORMAT);
    d = OffscreenDesc(4, 4, 16);
    d.pixelFormat.flags |= DDPF_PALETTEINDEXED8;
    EXPECT_EQ(SystemMemorySurface::Create(d, 32, &s), DDERR_INVALIDPIXELFORMAT);
    d = OffscreenDesc(4, 4, 8);
    d.flags &= ~DDSD_WIDTH;
    EXPECT_EQ(SystemMemorySurface::Create(d, 32, &s), DDERR_INVALIDPARAMS);
    d = OffscreenDesc(4, 4, 8);
    d.size = 100;
    EXPECT_EQ(SystemMemorySurface::Create(d, 32, &s), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s, nullptr);
    // Without a pixel format the default depth is taken; the standard masks are accepted.
    d = OffscreenDesc(4, 4, 16);
    d.flags &= ~DDSD_PIXELFORMAT;
    ASSERT_EQ(SystemMemorySurface::Create(d, 32, &s), DD_OK);
    EXPECT_EQ(s->Bpp(), 32);
    d = OffscreenDesc(4, 4, 16);
    d.pixelFormat = StandardPixelFormat(16);
    ASSERT_EQ(SystemMemorySurface::Create(d, 32, &s), DD_OK);
    EXPECT_EQ(s->Bpp(), 16);
}

TEST(SystemMemorySurface, LockGivesRowsOfExactlyWidthPixels) {
    auto s = Make(7, 5, 16);
    SurfaceDesc d;
    ASSERT_EQ(s->Lock(nullptr, &d, 0), DD_OK);
    EXPECT_EQ(d.surface, s->Bits());
    EXPECT_EQ(d.pitch, 14);
    EXPECT_EQ(d.width, 7u);
    EXPECT_EQ(d.height, 5u);
    for (std::size_t i = 0; i < 7 * 5 * 2; ++i) ASSERT_EQ(s->Bits()[i], 0);
    EXPECT_EQ(s->Unlock(), DD_OK);
    EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
    const Rect r{2, 3, 7, 5};
    ASSERT_EQ(s->Lock(&r, &d, 0), DD_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(d.surface) - s->Bits(), (3 * 7 + 2) * 2);
    s->Unlock();
    const Rect outside{0, 0, 8, 5};
    EXPECT_EQ(s->Lock(&outside, &d, 0), DDERR_INVALIDRECT);
    EXPECT_FALSE(s->IsLocked());
}

TEST(SystemMemorySurface, DrawingContextUsesACopyOfThePalette) {
    auto s = Make(8, 8, 8);
    DrawingContext* dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_NOPALETTEATTACHED);
    EXPECT_EQ(dc, nullptr);
    {
        GreyPalette grey;
        ASSERT_EQ(s->SetPalette(&grey), DD_OK);
    }  // the palette object is gone; the surface kept its entries
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    ASSERT_NE(dc, nullptr);
    DrawingContext* second = nullptr;
    EXPECT_NE(s->GetDC(&second), DD_OK);
    EXPECT_EQ(second, nullptr);
    dc->SetPixel(1, 0, 0x404040);
    EXPECT_EQ(s->ValueAt(1, 0), 0x40u);
    int other = 0;
    EXPECT_EQ(s->ReleaseDC(reinterpret_cast<DrawingContext*>(&other)), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
    EXPECT_FALSE(s->HasDc());
    // Deeper surfaces need no palette.
    auto deep = Make(2, 2, 32);
    ASSERT_EQ(deep->GetDC(&dc), DD_OK);
    EXPECT_EQ(deep->ReleaseDC(dc), DD_OK);
}

TEST(SystemMemorySurface, ColourFillKeepsTheLowBitsInsideTheRectangle) {
    auto s = Make(4, 3, 16);
    const Rect r{1, 1, 3, 3};
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, 0x1ABCD), DD_OK);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1;
            EXPECT_EQ(s->ValueAt(x, y), inside ? 0xABCDu : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(s->Bits()[(1 * 4 + 1) * 2], 0xCD);  // little-endian
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0), DD_OK);
    EXPECT_EQ(s->ValueAt(2, 2), 0u);
    const Rect bad{-1, 0, 2, 2};
    EXPECT_EQ(s->Blt(&bad, nullptr, nullptr, DDBLT_COLORFILL, 1), DDERR_INVALIDRECT);
}

TEST(SystemMemorySurface, CopiesBetweenSurfacesOfOneDepth) {
    auto from = Make(3, 2, 32);
    auto to = Make(5, 4, 32);
    ASSERT_EQ(from->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0x00112233), DD_OK);
    const Rect all{0, 0, 3, 2};
    ASSERT_EQ(to->BltFast(2, 2, from.get(), &all, DDBLTFAST_NOCOLORKEY), DD_OK);
    EXPECT_EQ(to->ValueAt(2, 2), 0x00112233u);
    EXPECT_EQ(to->ValueAt(4, 3), 0x00112233u);
    EXPECT_EQ(to->ValueAt(1, 2), 0u);
    EXPECT_EQ(to->ValueAt(2, 1), 0u);
    EXPECT_EQ(to->BltFast(3, 2, from.get(), &all, 0), DDERR_INVALIDRECT);  // would overrun
    const Rect wider{0, 0, 4, 2};
    EXPECT_EQ(to->BltFast(0, 0, from.get(), &wider, 0), DDERR_INVALIDRECT);
    const Rect dest{0, 0, 3, 2};
    ASSERT_EQ(to->Blt(&dest, from.get(), nullptr, 0, 0), DD_OK);
    EXPECT_EQ(to->ValueAt(0, 0), 0x00112233u);
    const Rect stretched{0, 0, 5, 4};
    EXPECT_EQ(to->Blt(&stretched, from.get(), nullptr, 0, 0), DDERR_UNSUPPORTED);
    auto shallow = Make(3, 2, 8);
    EXPECT_EQ(to->BltFast(0, 0, shallow.get(), nullptr, 0), DDERR_UNSUPPORTED);
}

}  // namespace
}  // namespace kivo::platform
