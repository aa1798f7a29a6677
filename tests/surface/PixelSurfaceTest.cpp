// Pixel storage, depths, palette, locking, colour mapping and resizing of the pixel surface.
#include <gtest/gtest.h>

#include <set>

#include "core/Error.h"
#include "core/SpecialColours.h"
#include "platform/memory/MemoryDisplay.h"
#include "surface/PixelSurface.h"

namespace kivo {
namespace {

using namespace platform;

class PixelSurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override { InstallDisplay(&driver_); }
    void TearDown() override { InstallDisplay(nullptr); }

    MemoryDisplayDriver driver_;
};

TEST_F(PixelSurfaceTest, NewSurfaceIsZeroUnlockedWithoutContext) {
    PixelSurface8 s8(kNoWindow, 640, 480);
    PixelSurface16 s16(kNoWindow, 33, 7);
    PixelSurface32 s32(kNoWindow, 5, 9);
    for (PixelSurface* s : {static_cast<PixelSurface*>(&s8), static_cast<PixelSurface*>(&s16),
                            static_cast<PixelSurface*>(&s32)}) {
        EXPECT_EQ(s->Pixels, nullptr);
        EXPECT_EQ(s->SurfaceDc, nullptr);
        EXPECT_FALSE(s->FullScreen);
        EXPECT_FALSE(s->SwitchedTo256);
        s->Lock();
        std::uint32_t nonZero = 0;
        for (std::uint32_t i = 0; i < s->Width * s->Height; ++i)
            nonZero += s->GetPixelValue(i) != 0;
        EXPECT_EQ(nonZero, 0u) << s->Bpp;
        s->Unlock();
    }
    EXPECT_EQ(s8.Bpp, 8);
    EXPECT_EQ(s16.Bpp, 16);
    EXPECT_EQ(s32.Bpp, 32);
    EXPECT_EQ(s16.PaletteEntries, nullptr);
    EXPECT_EQ(s32.PaletteEntries, nullptr);
}

TEST_F(PixelSurfaceTest, StoresLowBitsLittleEndianAndZeroExtends) {
    struct Case {
        int bpp;
        std::uint32_t stored;
        std::uint32_t read;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {8, 0x1FF, 0xFF, {0xFF}},
        {8, 0x80, 0x80, {0x80}},
        {16, 0x12345678, 0x5678, {0x78, 0x56}},
        {16, 0xFFFF, 0xFFFF, {0xFF, 0xFF}},
        {32, 0xDEADBEEF, 0xDEADBEEF, {0xEF, 0xBE, 0xAD, 0xDE}},
        {32, 0x80000001, 0x80000001, {0x01, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PixelSurface> s;
        if (c.bpp == 8) s = std::make_unique<PixelSurface8>(kNoWindow, 4, 3);
        if (c.bpp == 16) s = std::make_unique<PixelSurface16>(kNoWindow, 4, 3);
        if (c.bpp == 32) s = std::make_unique<PixelSurface32>(kNoWindow, 4, 3);
        auto* bytes = static_cast<std::uint8_t*>(s->Lock());
        s->SetPixelValue(5, c.stored);
        EXPECT_EQ(s->GetPixelValue(5), c.read) << c.bpp;
        const std::size_t size = static_cast<std::size_t>(c.bpp / 8);
        for (std::size_t b = 0; b < size; ++b) EXPECT_EQ(bytes[5 * size + b], c.bytes[b]);
        // Neighbours untouched.
        EXPECT_EQ(s->GetPixelValue(4), 0u);
        EXPECT_EQ(s->GetPixelValue(6), 0u);
        s->Unlock();
    }
}

TEST_F(PixelSurfaceTest, DepthObjectsMatchTheirBpp) {
    EXPECT_EQ(DepthFor(8).Bpp(), 8);
    EXPECT_EQ(DepthFor(16).Bpp(), 16);
    EXPECT_EQ(DepthFor(32).Bpp(), 32);
    EXPECT_THROW(DepthFor(24), Error);
}

TEST_F(PixelSurfaceTest, LockIsNotCounted) {
    PixelSurface8 s(kNoWindow, 16, 16);
    void* first = s.Lock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.Lock(), first);
    EXPECT_EQ(driver_.CallCount("Lock"), 1);
    s.Unlock();
    EXPECT_EQ(s.Pixels, nullptr);
    EXPECT_EQ(driver_.CallCount("Unlock"), 1);
    s.Unlock();  // nothing to do
    EXPECT_EQ(driver_.CallCount("Unlock"), 1);

    DrawingContext* dc = s.GetDc();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(s.GetDc(), dc);
    s.ReleaseDc();
    EXPECT_EQ(s.SurfaceDc, nullptr);
    s.ReleaseDc();
    EXPECT_EQ(driver_.CallCount("ReleaseDC"), 2);  // one by the drawing test at construction
}

TEST_F(PixelSurfaceTest, PaletteIsThreeThreeTwoWithExplicitSystemEntries) {
    PixelSurface8 s(kNoWindow, 8, 8);
    const PaletteEntry* p = s.PaletteEntries.get();
    ASSERT_NE(p, nullptr);
    auto expect = [&](int i, int r, int g, int b, int flags) {
        EXPECT_EQ(p[i].red, r) << i;
        EXPECT_EQ(p[i].green, g) << i;
        EXPECT_EQ(p[i].blue, b) << i;
        EXPECT_EQ(p[i].flags, flags) << i;
    };
    expect(0x25, 36, 36, 85, PC_NOCOLLAPSE);
    expect(6, 6, 36, 170, PC_EXPLICIT);
    expect(250, 250, 218, 170, PC_EXPLICIT);
    expect(0, 0, 0, 0, PC_EXPLICIT);
    expect(255, 255, 255, 255, PC_EXPLICIT);
    expect(9, 9, 72, 85, PC_EXPLICIT);
    expect(10, 0, 72, 170, PC_NOCOLLAPSE);
    expect(245, 255, 182, 85, PC_NOCOLLAPSE);
    expect(246, 246, 182, 170, PC_EXPLICIT);
}

TEST_F(PixelSurfaceTest, ColourToPixelOnEightBits) {
    PixelSurface8 s(kNoWindow, 640, 480);
    s.Lock();
    s.SetPixelValue(0, 0x25);
    s.Unlock();
    EXPECT_EQ(s.ColourToPixel(0x000000), 0u);
    EXPECT_EQ(s.ColourToPixel(0xFFFFFF), 255u);
    EXPECT_EQ(s.Pixels, nullptr);
    EXPECT_EQ(s.SurfaceDc, nullptr);
    // Pixel (0, 0) shows its colour again.
    s.Lock();
    EXPECT_EQ(s.GetPixelValue(0), 0x25u);
    EXPECT_EQ(s.GetPixelValue(1), 0u);
    s.Unlock();

    std::set<std::uint32_t> values;
    for (Colour c : {UpPumpCol, LeftPumpCol, RightPumpCol, FilterCol, LightFilterCol,
                     NormalFilterCol, DefaultNormalMolCol, DefaultLightMolCol}) {
        const std::uint32_t v = s.ColourToPixel(c);
        EXPECT_NE(v, 0u) << std::hex << c;
        EXPECT_NE(v, 255u) << std::hex << c;
        values.insert(v);
    }
    EXPECT_EQ(values.size(), 8u);
}

TEST_F(PixelSurfaceTest, ColourToPixelAtSixteenAndThirtyTwoBits) {
    PixelSurface32 s32(kNoWindow, 4, 4);
    PixelSurface16 s16(kNoWindow, 4, 4);
    for (Colour c : {0x000001u, 0x010000u, 0x808000u, 0xFFFFFFu}) {
        EXPECT_NE(s32.ColourToPixel(c), 0u) << std::hex << c;
    }
    EXPECT_EQ(s32.ColourToPixel(0), 0u);
    // The drawing layer's conversion, and nothing but it.
    EXPECT_EQ(s32.ColourToPixel(0x123456), ColourToValue(0x123456, 32, nullptr));
    EXPECT_EQ(s16.ColourToPixel(0xFFFFFF), ColourToValue(0xFFFFFF, 16, nullptr));
    EXPECT_LE(s16.ColourToPixel(0xFFFFFF), 0xFFFFu);
    s32.Lock();
    EXPECT_EQ(s32.GetPixelValue(0), 0u);
    s32.Unlock();
}

TEST_F(PixelSurfaceTest, SetSizeKeepsPictureAtTopLeft) {
    PixelSurface8 s(kNoWindow, 640, 480);
    s.Lock();
    s.SetPixelValue(641, 77);
    s.SetPixelValue(639, 12);             // last of row 0
    s.SetPixelValue(640 * 479 + 639, 9);  // bottom right
    s.Unlock();
    s.SetSize(800, 600);
    EXPECT_EQ(s.Width, 800u);
    EXPECT_EQ(s.Height, 600u);
    s.Lock();
    EXPECT_EQ(s.GetPixelValue(801), 77u);
    EXPECT_EQ(s.GetPixelValue(639), 12u);
    EXPECT_EQ(s.GetPixelValue(640), 0u);
    EXPECT_EQ(s.GetPixelValue(800 * 479 + 639), 9u);
    EXPECT_EQ(s.GetPixelValue(800 * 599 + 799), 0u);
    s.Unlock();
    // The new backing surface draws with the palette.
    EXPECT_EQ(s.ColourToPixel(0xFFFFFF), 255u);
}

TEST_F(PixelSurfaceTest, SetSizeEndsCallersLockAndContext) {
    PixelSurface16 s(kNoWindow, 10, 10);
    s.Lock();
    s.SetPixelValue(11, 0xBEEF);
    s.GetDc();
    s.SetSize(20, 20);
    EXPECT_EQ(s.Pixels, nullptr);
    EXPECT_EQ(s.SurfaceDc, nullptr);
    s.Lock();
    EXPECT_EQ(s.GetPixelValue(21), 0xBEEFu);
    s.Unlock();
}

}  // namespace
}  // namespace kivo
