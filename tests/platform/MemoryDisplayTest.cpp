// The memory display driver: fault injection, lost surfaces, display modes, the vertical-blank
// hook and the frames it records.
#include <gtest/gtest.h>

#include <array>

#include "platform/SystemMemorySurface.h"
#include "platform/memory/MemoryDisplay.h"

namespace kivo::platform {
namespace {

class MemoryDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(driver_.DirectDrawCreate(&object_), DD_OK); }

    std::unique_ptr<DisplaySurface> Offscreen(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
        SurfaceDesc d;
        d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.width = w;
        d.height = h;
        d.pixelFormat.flags = bpp == 8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
        d.pixelFormat.rgbBitCount = bpp;
        std::unique_ptr<DisplaySurface> s;
        EXPECT_EQ(object_->CreateSurface(d, &s), DD_OK);
        return s;
    }
    std::unique_ptr<DisplaySurface> Primary() {
        SurfaceDesc d;
        d.flags = DDSD_CAPS;
        d.caps = DDSCAPS_PRIMARYSURFACE;
        std::unique_ptr<DisplaySurface> s;
        EXPECT_EQ(object_->CreateSurface(d, &s), DD_OK);
        return s;
    }

    MemoryDisplayDriver driver_;
    std::unique_ptr<DisplayObject> object_;
};

TEST_F(MemoryDisplayTest, FaultsHitTheNextCallsOfTheirOperation) {
    auto s = Offscreen(4, 4, 32);
    SurfaceDesc d;
    driver_.FailNext("Lock", DDERR_SURFACEBUSY, 2);
    EXPECT_EQ(s->Lock(nullptr, &d, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 1), DD_OK);  // other calls work
    EXPECT_EQ(s->Lock(nullptr, &d, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Lock(nullptr, &d, 0), DD_OK);
    EXPECT_EQ(driver_.CallCount("Lock"), 3);
    EXPECT_EQ(s->Unlock(), DD_OK);

    // Any code, any object.
    driver_.FailNext("CreateClipper", Result(0x887601B3u));  // even one outside the table
    std::unique_ptr<DisplayClipper> clipper;
    EXPECT_EQ(object_->CreateClipper(&clipper), Result(0x887601B3u));
    driver_.FailNext("CreateClipper", DDERR_OUTOFMEMORY);
    EXPECT_EQ(object_->CreateClipper(&clipper), DDERR_OUTOFMEMORY);
    EXPECT_EQ(clipper, nullptr);
    ASSERT_EQ(object_->CreateClipper(&clipper), DD_OK);
    driver_.FailNext("SetHWnd", DDERR_GENERIC);
    EXPECT_EQ(clipper->SetHWnd(5), DDERR_GENERIC);
    EXPECT_EQ(clipper->SetHWnd(5), DD_OK);
    EXPECT_EQ(clipper->Window(), 5u);
    driver_.FailNext("DirectDrawCreate", DDERR_GENERIC);
    std::unique_ptr<DisplayObject> second;
    EXPECT_EQ(driver_.DirectDrawCreate(&second), DDERR_GENERIC);
    EXPECT_EQ(second, nullptr);

    driver_.FailNext("IsLost", DDERR_SURFACELOST, 100);
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    driver_.ClearFaults();
    EXPECT_EQ(s->IsLost(), DD_OK);
}

TEST_F(MemoryDisplayTest, QualifiedFaultsHitOnlyTheirKindOfSurface) {
    auto primary = Primary();
    auto backing = Offscreen(4, 4, 8);
    driver_.FailNext("Primary.Blt", DDERR_UNSUPPORTED);
    EXPECT_EQ(backing->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0), DD_OK);
    EXPECT_EQ(primary->Blt(nullptr, backing.get(), nullptr, 0, 0), DDERR_UNSUPPORTED);
    driver_.FailNext("Offscreen.GetDC", DDERR_CANTCREATEDC);
    DrawingContext* dc = nullptr;
    EXPECT_EQ(primary->GetDC(&dc), DDERR_UNSUPPORTED);  // the primary has no context anyway
    EXPECT_EQ(backing->GetDC(&dc), DDERR_CANTCREATEDC);
    EXPECT_EQ(driver_.CallCount("GetDC"), 2);
}

TEST_F(MemoryDisplayTest, LostSurfacesRefuseUntilRestoredAndKeepTheirPixels) {
    auto s = Offscreen(4, 4, 8);
    auto other = Offscreen(4, 4, 8);
    SurfaceDesc d;
    ASSERT_EQ(s->Lock(nullptr, &d, 0), DD_OK);
    static_cast<std::uint8_t*>(d.surface)[5] = 77;
    s->Unlock();

    ASSERT_TRUE(MemoryDisplayDriver::MarkLost(*s));
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(other->IsLost(), DD_OK);
    EXPECT_EQ(s->Lock(nullptr, &d, 0), DDERR_SURFACELOST);
    EXPECT_EQ(other->BltFast(0, 0, s.get(), nullptr, 0), DDERR_SURFACELOST);  // a lost source
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(s->IsLost(), DD_OK);
    ASSERT_EQ(s->Lock(nullptr, &d, 0), DD_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(d.surface)[5], 77);
    s->Unlock();

    auto primary = Primary();
    driver_.LoseAllSurfaces();
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(other->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Blt(nullptr, s.get(), nullptr, 0, 0), DDERR_SURFACELOST);

    SystemMemorySurface::Storage storage;
    SurfaceDesc plain;
    plain.flags = DDSD_WIDTH | DDSD_HEIGHT;
    plain.width = plain.height = 1;
    ASSERT_EQ(SystemMemorySurface::Prepare(plain, 8, &storage), DD_OK);
    SystemMemorySurface foreign(std::move(storage));
    EXPECT_FALSE(MemoryDisplayDriver::MarkLost(foreign));
}

TEST_F(MemoryDisplayTest, DisplayModesAndCooperativeLevels) {
    driver_.SetDesktopMode(1024, 768, 16);
    EXPECT_EQ(driver_.DisplayBitsPerPixel(), 16);
    SurfaceDesc mode;
    ASSERT_EQ(object_->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.width, 1024u);
    EXPECT_EQ(mode.height, 768u);
    EXPECT_EQ(mode.pixelFormat.rgbBitCount, 16u);
    EXPECT_EQ(object_->SetCooperativeLevel(1, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(object_->SetDisplayMode(640, 480, 8), DD_OK);
    EXPECT_EQ(driver_.DisplayBitsPerPixel(), 8);
    EXPECT_EQ(object_->SetDisplayMode(640, 480, 24), DDERR_INVALIDMODE);
    EXPECT_EQ(object_->SetDisplayMode(0, 480, 8), DDERR_INVALIDMODE);
    EXPECT_EQ(driver_.CurrentMode().width, 640u);
    EXPECT_EQ(object_->RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(driver_.CurrentMode().width, 1024u);
    EXPECT_EQ(driver_.DisplayBitsPerPixel(), 16);
    EXPECT_EQ(driver_.SetDisplayModeCount(), 3);
    EXPECT_EQ(driver_.RestoreDisplayModeCount(), 1);
    EXPECT_EQ(driver_.SetCooperativeLevelCount(), 1);
    EXPECT_EQ(driver_.CooperativeLevels(),
              std::vector<std::uint32_t>{DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN});
    // Surfaces without a pixel format take the current display depth.
    SurfaceDesc d;
    d.flags = DDSD_WIDTH | DDSD_HEIGHT;
    d.width = d.height = 2;
    std::unique_ptr<DisplaySurface> s;
    ASSERT_EQ(object_->CreateSurface(d, &s), DD_OK);
    SurfaceDesc got;
    ASSERT_EQ(s->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.pixelFormat.rgbBitCount, 16u);
}

TEST_F(MemoryDisplayTest, VerticalBlankRunsTheHook) {
    EXPECT_EQ(object_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN), DD_OK);
    int calls = 0;
    driver_.SetVerticalBlankHook([&] { ++calls; });
    object_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
    object_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
    EXPECT_EQ(calls, 2);
    driver_.FailNext("WaitForVerticalBlank", DDERR_GENERIC);
    EXPECT_EQ(object_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN), DDERR_GENERIC);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(driver_.CallCount("WaitForVerticalBlank"), 4);
}

TEST_F(MemoryDisplayTest, PrimaryRecordsFramesAtDestinationSize) {
    auto primary = Primary();
    // 16 bits: RGB565 to 0x00RRGGBB.
    auto deep = Offscreen(2, 2, 16);
    const Rect topLeft{0, 0, 1, 1};
    deep->Blt(&topLeft, nullptr, nullptr, DDBLT_COLORFILL, 0xF800);  // pure red
    const Rect dest{5, 6, 9, 10};                                    // twice the size
    ASSERT_EQ(primary->Blt(&dest, deep.get(), nullptr, DDBLT_ASYNC, 0), DD_OK);
    EXPECT_EQ(driver_.PresentCount(), 1);
    PresentedFrame f = driver_.LastFrame();
    ASSERT_EQ(f.width, 4u);
    ASSERT_EQ(f.height, 4u);
    EXPECT_EQ(f.dest.left, 5);
    EXPECT_EQ(f.At(0, 0), 0xFF0000u);
    EXPECT_EQ(f.At(1, 1), 0xFF0000u);
    EXPECT_EQ(f.At(2, 0), 0u);
    EXPECT_EQ(f.At(0, 2), 0u);

    // 8 bits need the palette; a sub-rectangle of the source.
    auto shallow = Offscreen(3, 1, 8);
    EXPECT_EQ(primary->Blt(nullptr, shallow.get(), nullptr, 0, 0), DDERR_NOPALETTEATTACHED);
    std::array<PaletteEntry, 256> entries{};
    entries[9] = {1, 2, 3, 0};
    std::unique_ptr<DisplayPalette> palette;
    ASSERT_EQ(object_->CreatePalette(DDPCAPS_8BIT, entries.data(), &palette), DD_OK);
    ASSERT_EQ(shallow->SetPalette(palette.get()), DD_OK);
    const Rect last{2, 0, 3, 1};
    shallow->Blt(&last, nullptr, nullptr, DDBLT_COLORFILL, 9);
    ASSERT_EQ(primary->Blt(nullptr, shallow.get(), &last, 0, 0), DD_OK);
    f = driver_.LastFrame();
    ASSERT_EQ(f.width, 1u);
    EXPECT_EQ(f.At(0, 0), 0x010203u);
    EXPECT_EQ(driver_.PresentCount(), 2);

    const Rect outside{0, 0, 4, 1};
    EXPECT_EQ(primary->Blt(nullptr, shallow.get(), &outside, 0, 0), DDERR_INVALIDRECT);
    EXPECT_EQ(primary->Blt(nullptr, nullptr, nullptr, 0, 0), DDERR_UNSUPPORTED);
    EXPECT_EQ(driver_.PresentCount(), 2);
}

TEST_F(MemoryDisplayTest, ObjectsAreCountedUntilReleased) {
    EXPECT_EQ(driver_.LiveObjects(), 1);  // the display object
    {
        auto s = Offscreen(2, 2, 8);
        auto p = Primary();
        std::unique_ptr<DisplayClipper> c;
        object_->CreateClipper(&c);
        EXPECT_EQ(driver_.LiveObjects(), 4);
    }
    EXPECT_EQ(driver_.LiveObjects(), 1);
    object_.reset();
    EXPECT_EQ(driver_.LiveObjects(), 0);
}

TEST(Display, DefaultsToAProcessWideMemoryDriver) {
    DisplayDriver& fallback = Display();
    EXPECT_NE(dynamic_cast<MemoryDisplayDriver*>(&fallback), nullptr);
    EXPECT_EQ(&Display(), &fallback);
    MemoryDisplayDriver mine;
    InstallDisplay(&mine);
    EXPECT_EQ(&Display(), &mine);
    InstallDisplay(nullptr);
    EXPECT_EQ(&Display(), &fallback);
}

TEST(Display, WithoutAChosenDriverThereIsNoDisplay) {
    DisplayDriver& chosen = Display();  // this program's choice: the memory driver
    InstallDefaultDisplay(nullptr);
    std::unique_ptr<DisplayObject> object;
    EXPECT_EQ(Display().DirectDrawCreate(&object), DDERR_GENERIC);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Display().DisplayBitsPerPixel(), 0);
    InstallDefaultDisplay(&chosen);
    EXPECT_EQ(&Display(), &chosen);
    EXPECT_EQ(Display().DirectDrawCreate(&object), DD_OK);
}

}  // namespace
}  // namespace kivo::platform
