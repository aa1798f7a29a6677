// The display side of the pixel surface on the memory display driver: construction and its
// failures, the retry policy, frame-period measurement, presentation and its pacing,
// full-screen mode and the 256-colour question.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "RecordingHost.h"
#include "core/Error.h"
#include "platform/memory/ManualClock.h"
#include "platform/memory/MemoryDisplay.h"
#include "surface/PixelSurface.h"

namespace kivo {
namespace {

using namespace platform;

constexpr WindowHandle kWindow = 0x77;
constexpr std::uint32_t kExclusive = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT;
constexpr const char* kQuestion =
    "It has been detected that your system cannot execute Kivo in non-256 colour modes.\n"
    "Do you want me to temporarily switch to a 256 colour mode?";

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallDisplay(&driver_);
        InstallClock(&clock_);
        InstallHost(&host_);
        SetGdiOnly(false);
        // A 62.5 Hz display: every vertical blank starts at a multiple of 16 ms, unless a test
        // scripts the intervals.
        driver_.SetVerticalBlankHook([this] {
            if (next_ < script_.size()) {
                clock_.Advance(script_[next_++]);
            } else {
                clock_.AdvanceToNextMultiple(16);
            }
        });
    }
    void TearDown() override {
        driver_.SetVerticalBlankHook(nullptr);
        SetGdiOnly(false);
        InstallHost(nullptr);
        InstallClock(nullptr);
        InstallDisplay(nullptr);
    }

    // The intervals of the next vertical-blank waits (the first is the initial sync).
    void Script(std::vector<std::uint32_t> intervals) {
        script_ = std::move(intervals);
        next_ = 0;
    }

    // Expects an Error from the display layer carrying the code and its text.
    template <class F>
    void ExpectDisplayError(F&& f, HRESULT code, const char* text) {
        try {
            f();
            ADD_FAILURE() << "no error for " << std::hex << code;
        } catch (const Error& e) {
            EXPECT_STREQ(e.SourceFile, "win32Bitmap");
            EXPECT_TRUE(e.External);
            EXPECT_EQ(e.Code, static_cast<std::uint32_t>(code));
            EXPECT_STREQ(e.Message, text);
            EXPECT_GT(e.Line, 0);
        }
    }

    MemoryDisplayDriver driver_;
    ManualClock clock_{1000};
    test::RecordingHost host_;
    std::vector<std::uint32_t> script_;
    std::size_t next_ = 0;
};

// ---- construction and release ----

TEST_F(DisplayTest, ConstructionBuildsEveryDisplayObject) {
    {
        PixelSurface8 s(kWindow, 640, 480);
        EXPECT_NE(s.DisplayObject, nullptr);
        EXPECT_NE(s.PrimarySurface, nullptr);
        EXPECT_NE(s.Clipper, nullptr);
        EXPECT_EQ(s.Clipper->Window(), kWindow);
        EXPECT_NE(s.DisplayPalette, nullptr);
        EXPECT_NE(s.BackingSurface, nullptr);
        ASSERT_NE(s.FrameEvent, nullptr);
        EXPECT_TRUE(s.FrameEvent->IsSignalled());
        EXPECT_EQ(s.FramePeriod, 16u);
        EXPECT_EQ(s.DisplayBpp, 32);
        EXPECT_EQ(driver_.CooperativeLevels(), std::vector<std::uint32_t>{DDSCL_NORMAL});
        EXPECT_TRUE(host_.boxes.empty());
        SurfaceDesc desc{};
        ASSERT_EQ(s.BackingSurface->GetSurfaceDesc(&desc), DD_OK);
        EXPECT_EQ(desc.width, 640u);
        EXPECT_EQ(desc.height, 480u);
        EXPECT_EQ(desc.pixelFormat.rgbBitCount, 8u);
        EXPECT_EQ(desc.caps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    }
    EXPECT_EQ(driver_.LiveObjects(), 0);
    {
        PixelSurface32 s(kWindow, 3, 3);
        EXPECT_EQ(s.DisplayPalette, nullptr);
        EXPECT_EQ(s.PaletteEntries, nullptr);
    }
    EXPECT_EQ(driver_.LiveObjects(), 0);
}

// A failure at any step of construction releases everything acquired before it.
TEST_F(DisplayTest, FailedConstructionReleasesEverything) {
    const char* steps[] = {"DirectDrawCreate",   "SetCooperativeLevel",  "CreatePalette",
                           "CreateSurface",      "CreateClipper",        "SetHWnd",
                           "Primary.SetClipper", "Offscreen.SetPalette", "Offscreen.Blt"};
    for (const char* step : steps) {
        driver_.FailNext(step, DDERR_GENERIC);
        ExpectDisplayError([] { PixelSurface8 s(kWindow, 64, 64); }, DDERR_GENERIC,
                           "Generic failure.");
        EXPECT_EQ(driver_.LiveObjects(), 0) << step;
        driver_.ClearFaults();
    }
}

TEST_F(DisplayTest, SizesTheDriverRefusesRaiseItsText) {
    struct Case {
        std::uint32_t width, height;
        HRESULT code;
        const char* text;
    };
    const Case cases[] = {
        {16385, 10, DDERR_TOOBIGWIDTH, "Width requested by DirectDraw is too large."},
        {10, 16385, DDERR_TOOBIGHEIGHT, "Height requested by DirectDraw is too large."},
        {16384, 16384, DDERR_TOOBIGSIZE,
         "Size requested by DirectDraw is too large, but the individual height and width are "
         "OK."},
        {0, 480, DDERR_INVALIDPARAMS,
         "One or more of the parameters passed to the function are incorrect."},
        {640, 0, DDERR_INVALIDPARAMS,
         "One or more of the parameters passed to the function are incorrect."},
    };
    for (const Case& c : cases) {
        ExpectDisplayError([&] { PixelSurface16 s(kWindow, c.width, c.height); }, c.code, c.text);
        EXPECT_EQ(driver_.LiveObjects(), 0);
    }
    // The largest side is allowed.
    PixelSurface8 tall(kWindow, 1, 16384);
    EXPECT_EQ(tall.Height, 16384u);
}

// ---- the retry policy ----

TEST_F(DisplayTest, BusyAndStillDrawingAreRetriedAfterYielding) {
    PixelSurface8 s(kWindow, 32, 32);
    for (HRESULT code : {DDERR_SURFACEBUSY, DDERR_WASSTILLDRAWING}) {
        const int locks = driver_.CallCount("Lock");
        const int sleeps = clock_.SleepCalls();
        driver_.FailNext("Lock", code, 3);
        ASSERT_NE(s.Lock(), nullptr);
        EXPECT_EQ(driver_.CallCount("Lock") - locks, 4);
        EXPECT_EQ(clock_.SleepCalls() - sleeps, 3);
        s.Unlock();
    }
    driver_.FailNext("GetDC", DDERR_WASSTILLDRAWING, 2);
    EXPECT_NE(s.GetDc(), nullptr);
    driver_.FailNext("ReleaseDC", DDERR_SURFACEBUSY, 2);
    s.ReleaseDc();
    EXPECT_EQ(s.SurfaceDc, nullptr);
}

TEST_F(DisplayTest, LostSurfaceDuringLockIsRestoredAndLockedAgain) {
    PixelSurface8 s(kWindow, 32, 32);
    s.Lock();
    s.SetPixelValue(33, 200);
    s.Unlock();
    ASSERT_TRUE(MemoryDisplayDriver::MarkLost(*s.BackingSurface));
    const int restores = driver_.CallCount("Restore");
    ASSERT_NE(s.Lock(), nullptr);
    EXPECT_EQ(s.GetPixelValue(33), 200u);  // system memory keeps its pixels
    EXPECT_FALSE(MemoryDisplayDriver::SurfaceIsLost(*s.BackingSurface));
    EXPECT_EQ(driver_.CallCount("Restore") - restores, 1);  // only the lost one
    s.Unlock();
    EXPECT_TRUE(host_.boxes.empty());

    // Both lost: the primary is restored first, then the backing surface.
    driver_.LoseAllSurfaces();
    EXPECT_NE(s.GetDc(), nullptr);
    EXPECT_FALSE(MemoryDisplayDriver::SurfaceIsLost(*s.PrimarySurface));
    EXPECT_FALSE(MemoryDisplayDriver::SurfaceIsLost(*s.BackingSurface));
    s.ReleaseDc();
}

TEST_F(DisplayTest, RestoreThatKeepsFailingWithLostIsRepeatedNotNested) {
    PixelSurface8 s(kWindow, 8, 8);
    MemoryDisplayDriver::MarkLost(*s.BackingSurface);
    driver_.FailNext("Offscreen.Restore", DDERR_SURFACELOST, 50);
    ASSERT_NE(s.Lock(), nullptr);
    EXPECT_EQ(driver_.CallCount("Restore"), 51);
    s.Unlock();
}

TEST_F(DisplayTest, OtherResultsRaiseWithCodeAndText) {
    PixelSurface8 s(kWindow, 32, 32);
    ExpectDisplayError(
        [&] {
            driver_.FailNext("Lock", DDERR_GENERIC);
            s.Lock();
        },
        DDERR_GENERIC, "Generic failure.");
    EXPECT_EQ(s.Pixels, nullptr);
    ExpectDisplayError(
        [&] {
            driver_.FailNext("GetDC", DDERR_CANTCREATEDC);
            s.GetDc();
        },
        DDERR_CANTCREATEDC, "Windows can not create any more DCs.");
    EXPECT_EQ(s.SurfaceDc, nullptr);
    s.Lock();
    ExpectDisplayError(
        [&] {
            driver_.FailNext("Unlock", DDERR_NOTLOCKED);
            s.Unlock();
        },
        DDERR_NOTLOCKED,
        "Surface was not locked.  An attempt to unlock a surface that was not locked at all, or by "
        "this process, has been attempted.");
    s.Unlock();
    // An unknown code still raises, with the default text.
    ExpectDisplayError([&] { s.CheckDisplayResult(Result(0x887601B3u), 42); }, Result(0x887601B3u),
                       "Unrecognized error value.");
    try {
        s.CheckDisplayResult(DDERR_INVALIDRECT, 1234);
    } catch (const Error& e) {
        EXPECT_EQ(e.Line, 1234);
    }
    EXPECT_TRUE(s.CheckDisplayResult(DDERR_SURFACEBUSY, 1));
    EXPECT_FALSE(s.CheckDisplayResult(DD_OK, 1));
}

TEST_F(DisplayTest, SetSizeFailureLeavesTheSurfaceAsItWas) {
    PixelSurface8 s(kWindow, 64, 48);
    s.Lock();
    s.SetPixelValue(65, 5);
    s.Unlock();
    for (const char* step : {"CreateSurface", "Offscreen.SetPalette", "Offscreen.Blt", "BltFast"}) {
        driver_.FailNext(step, DDERR_OUTOFMEMORY);
        ExpectDisplayError([&] { s.SetSize(128, 96); }, DDERR_OUTOFMEMORY,
                           "DirectDraw does not have enough memory to perform the operation.");
        EXPECT_EQ(s.Width, 64u) << step;
        EXPECT_EQ(s.Height, 48u);
        s.Lock();
        EXPECT_EQ(s.GetPixelValue(65), 5u);
        s.Unlock();
    }
    ExpectDisplayError([&] { s.SetSize(20000, 96); }, DDERR_TOOBIGWIDTH,
                       "Width requested by DirectDraw is too large.");
    EXPECT_EQ(s.Width, 64u);
}

// ---- frame period ----

TEST_F(DisplayTest, FramePeriodDropsOutliers) {
    struct Case {
        std::vector<std::uint32_t> samples;
        std::uint32_t period;
    };
    const Case cases[] = {
        {{16, 17, 16, 17, 16, 17, 16, 17, 16, 100}, 17},  // mean 24, threshold 47
        {{16, 16, 16, 16, 16, 16, 16, 16, 16, 16}, 16},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 1000}, 19},  // mean 109 replaces 1000
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1},               // threshold 1: every sample is the mean
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 20}, 11},    // 20 is below the threshold 21
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 21}, 10},    // 21 reaches it
        {{33, 34, 33, 34, 33, 34, 33, 34, 33, 34}, 33},
    };
    PixelSurface8 s(kWindow, 8, 8);
    for (const Case& c : cases) {
        std::vector<std::uint32_t> script{5};  // the initial sync
        script.insert(script.end(), c.samples.begin(), c.samples.end());
        Script(script);
        s.ResetDisplay();
        EXPECT_EQ(s.FramePeriod, c.period) << c.samples.back();
    }
}

TEST_F(DisplayTest, ResetDisplayRebuildsModeDependentObjects) {
    PixelSurface8 s(kWindow, 16, 16);
    s.Lock();
    s.SetPixelValue(17, 99);
    s.Unlock();
    DisplaySurface* backing = s.BackingSurface.get();
    driver_.SetDisplayBpp(8);
    const int palettes = driver_.CallCount("SetPalette");
    s.ResetDisplay();
    EXPECT_EQ(s.DisplayBpp, 8);
    EXPECT_EQ(s.BackingSurface.get(), backing);  // the pixels survive
    // At 8 bits the palette is applied to the primary surface.
    EXPECT_EQ(driver_.CallCount("SetPalette") - palettes, 1);
    s.Lock();
    EXPECT_EQ(s.GetPixelValue(17), 99u);
    s.Unlock();
    // The backing surface still draws through its palette after the old palette went.
    EXPECT_EQ(s.ColourToPixel(0xFFFFFF), 255u);
}

TEST_F(DisplayTest, ApplyPaletteNeverRaises) {
    driver_.SetDisplayBpp(8);
    PixelSurface8 s(kWindow, 16, 16);
    driver_.FailNext("Primary.SetPalette", DDERR_GENERIC, 1);
    EXPECT_NO_THROW(s.ApplyPalette());
    driver_.FailNext("Primary.SetPalette", DDERR_SURFACELOST, 1);
    MemoryDisplayDriver::MarkLost(*s.PrimarySurface);
    driver_.FailNext("Primary.Restore", DDERR_GENERIC, 1);
    EXPECT_NO_THROW(s.ApplyPalette());
    EXPECT_TRUE(host_.boxes.empty());
}

// ---- presentation ----

TEST_F(DisplayTest, PresentCopiesThroughThePaletteAtScaleOneAndTwo) {
    PixelSurface8 s(kWindow, 640, 480);
    s.Lock();
    s.SetPixelValue(0, 255);
    s.SetPixelValue(641, 0x25);         // (1, 1)
    s.SetPixelValue(640 * 480 - 1, 3);  // bottom right
    s.Unlock();

    s.Present(nullptr, 10, 20, 1);
    ASSERT_EQ(driver_.PresentCount(), 1);
    PresentedFrame f = driver_.LastFrame();
    EXPECT_EQ(f.dest.left, 10);
    EXPECT_EQ(f.dest.top, 20);
    EXPECT_EQ(f.dest.right, 650);
    EXPECT_EQ(f.dest.bottom, 500);
    ASSERT_EQ(f.width, 640u);
    ASSERT_EQ(f.height, 480u);
    EXPECT_EQ(f.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(f.At(1, 1), 0x242455u);
    EXPECT_EQ(f.At(639, 479), 0x0300FFu);  // entry 3 is (3, 0, 255)
    EXPECT_EQ(f.At(1, 0), 0u);

    clock_.Advance(16);
    s.Present(nullptr, 0, 0, 2);
    ASSERT_EQ(driver_.PresentCount(), 2);
    f = driver_.LastFrame();
    ASSERT_EQ(f.width, 1280u);
    ASSERT_EQ(f.height, 960u);
    EXPECT_EQ(f.dest.right, 1280);
    EXPECT_EQ(f.dest.bottom, 960);
    for (auto [x, y] : {std::pair{2u, 2u}, {3u, 2u}, {2u, 3u}, {3u, 3u}}) {
        EXPECT_EQ(f.At(x, y), 0x242455u);
    }
    EXPECT_EQ(f.At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(f.At(4, 4), 0u);
    EXPECT_EQ(f.At(1279, 959), 0x0300FFu);
    EXPECT_EQ(f.At(1278, 958), 0x0300FFu);
}

// A 32-bit window picture for the GDI-style copy, filled with a marker.
struct WindowPicture {
    static constexpr std::uint32_t kMarker = 0x00ABCDEF;
    WindowPicture(std::int32_t w, std::int32_t h)
        : pixels(static_cast<std::size_t>(w) * h, kMarker),
          width(w),
          dc(pixels.data(), w, h, 32, nullptr) {}
    std::uint32_t At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    std::vector<std::uint32_t> pixels;
    std::int32_t width;
    RasterContext dc;
};

TEST_F(DisplayTest, GdiOnlyCopiesWithBitBltAndStretchBlt) {
    PixelSurface8 s(kWindow, 640, 480);
    s.Lock();
    s.SetPixelValue(0, 255);
    s.SetPixelValue(640 * 480 - 1, 0x25);
    s.Unlock();
    SetGdiOnly(true);
    host_.clientOrigin = {100, 50};

    WindowPicture scale1(700, 500);
    s.Present(&scale1.dc, 110, 60, 1);  // client position (10, 10)
    EXPECT_EQ(driver_.PresentCount(), 0);
    EXPECT_EQ(scale1.At(10, 10), 0xFFFFFFu);
    EXPECT_EQ(scale1.At(11, 10), 0u);
    EXPECT_EQ(scale1.At(649, 489), 0x242455u);
    EXPECT_EQ(scale1.At(9, 10), WindowPicture::kMarker);
    EXPECT_EQ(scale1.At(650, 489), WindowPicture::kMarker);
    EXPECT_EQ(scale1.At(649, 490), WindowPicture::kMarker);
    EXPECT_EQ(s.SurfaceDc, nullptr);

    clock_.Advance(16);
    WindowPicture scale2(1300, 1000);
    s.Present(&scale2.dc, 100, 50, 2);  // client (0, 0): fills 1280 x 960
    EXPECT_EQ(scale2.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(scale2.At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(scale2.At(2, 2), 0u);
    EXPECT_EQ(scale2.At(1279, 959), 0x242455u);
    EXPECT_EQ(scale2.At(1278, 958), 0x242455u);
    EXPECT_EQ(scale2.At(1280, 959), WindowPicture::kMarker);
    EXPECT_EQ(scale2.At(1279, 960), WindowPicture::kMarker);
    std::size_t painted = 0;
    for (std::uint32_t p : scale2.pixels) painted += p != WindowPicture::kMarker;
    EXPECT_EQ(painted, 1280u * 960u);
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(DisplayTest, UnsupportedCopyFallsBackToGdiOnDeepDisplays) {
    PixelSurface8 s(kWindow, 16, 16);
    s.Lock();
    s.SetPixelValue(0, 255);
    s.Unlock();
    driver_.FailNext("Primary.Blt", DDERR_UNSUPPORTED, 1);
    WindowPicture window(32, 32);
    s.Present(&window.dc, 0, 0, 1);
    EXPECT_EQ(driver_.PresentCount(), 0);
    EXPECT_EQ(window.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(window.At(16, 0), WindowPicture::kMarker);
}

// On an 8-bit display neither GdiOnly nor a refused copy shows anything, and nothing is said.
TEST_F(DisplayTest, EightBitDisplayWithoutCopyShowsNothing) {
    driver_.SetDisplayBpp(8);
    PixelSurface8 s(kWindow, 16, 16);
    s.Lock();
    s.SetPixelValue(0, 255);
    s.Unlock();
    WindowPicture window(32, 32);

    SetGdiOnly(true);
    EXPECT_NO_THROW(s.Present(&window.dc, 0, 0, 1));
    SetGdiOnly(false);
    clock_.Advance(16);
    driver_.FailNext("Primary.Blt", DDERR_UNSUPPORTED, 1);
    EXPECT_NO_THROW(s.Present(&window.dc, 0, 0, 2));

    EXPECT_EQ(driver_.PresentCount(), 0);
    for (std::uint32_t p : window.pixels) ASSERT_EQ(p, WindowPicture::kMarker);
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(s.SurfaceDc, nullptr);
}

TEST_F(DisplayTest, PresentSwallowsEveryFailure) {
    PixelSurface8 s(kWindow, 16, 16);
    driver_.FailNext("Primary.Blt", DDERR_GENERIC, 1);
    EXPECT_NO_THROW(s.Present(nullptr, 0, 0, 1));
    clock_.Advance(16);
    // The GDI-style copy fails (no window context): dropped too, and the context is given back.
    driver_.FailNext("Primary.Blt", DDERR_UNSUPPORTED, 1);
    EXPECT_NO_THROW(s.Present(nullptr, 0, 0, 1));
    EXPECT_EQ(s.SurfaceDc, nullptr);
    clock_.Advance(16);
    driver_.FailNext("Primary.Blt", DDERR_UNSUPPORTED, 1);
    driver_.FailNext("GetDC", DDERR_GENERIC, 1);
    EXPECT_NO_THROW(s.Present(nullptr, 0, 0, 1));
    EXPECT_EQ(driver_.PresentCount(), 0);
    EXPECT_TRUE(host_.boxes.empty());
    // The surface still presents afterwards.
    clock_.Advance(16);
    s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(driver_.PresentCount(), 1);
}

// ---- pacing ----

// The timer is armed a quarter of a period short of the frame period, so that the next
// Present finds the next blank even when the period was measured a little long; the
// vertical-blank wait still keeps presents a refresh apart.
TEST_F(DisplayTest, PresentArmsTheTimerAQuarterShortOfTheFramePeriod) {
    PixelSurface8 s(kWindow, 16, 16);
    ASSERT_EQ(s.FramePeriod, 16u);
    s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(clock_.ArmedDelays(), std::vector<std::uint32_t>{12});
    EXPECT_FALSE(s.FrameEvent->IsSignalled());
    const std::uint32_t first = driver_.LastFrame().time;
    EXPECT_EQ(first % 16, 0u);  // at a vertical blank

    clock_.Advance(11);
    EXPECT_FALSE(s.FrameEvent->IsSignalled());
    clock_.Advance(1);
    EXPECT_TRUE(s.FrameEvent->IsSignalled());
    s.Present(nullptr, 0, 0, 1);
    EXPECT_GE(driver_.LastFrame().time - first, 16u);
    EXPECT_EQ(driver_.LastFrame().time % 16, 0u);
    EXPECT_EQ(clock_.ArmedDelays(), (std::vector<std::uint32_t>{12, 12}));
}

TEST(PacingDelay, IsAQuarterShortOfThePeriodAndNeverZero) {
    struct Case {
        std::uint32_t period, delay;
    };
    const Case cases[] = {{0, 1},   {1, 1},   {3, 3},   {4, 3},   {8, 6},
                          {16, 12}, {17, 13}, {18, 14}, {33, 25}, {0xFFFFFFFFu, 0xC0000000u}};
    for (const Case& c : cases) EXPECT_EQ(PacingDelay(c.period), c.delay) << c.period;
}

TEST_F(DisplayTest, PresentWaitsForTheFrameEvent) {
    PixelSurface8 s(kWindow, 16, 16);
    s.Present(nullptr, 0, 0, 1);
    const std::uint32_t first = driver_.LastFrame().time;
    std::atomic<bool> done{false};
    std::thread presenter([&] {
        s.Present(nullptr, 0, 0, 1);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(driver_.PresentCount(), 1);
    clock_.Advance(16);  // the timer sets the event
    presenter.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(driver_.PresentCount(), 2);
    EXPECT_GE(driver_.LastFrame().time - first, 16u);
}

TEST_F(DisplayTest, ZeroFramePeriodPacesByOneMillisecond) {
    Script(std::vector<std::uint32_t>(11, 0));
    PixelSurface8 s(kWindow, 16, 16);
    ASSERT_EQ(s.FramePeriod, 0u);
    Script(std::vector<std::uint32_t>(1, 0));
    s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(clock_.ArmedDelays(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(s.FramePeriod, 0u);
    clock_.Advance(1);
    EXPECT_TRUE(s.FrameEvent->IsSignalled());
}

// A period the timer refuses (above its largest delay) must not leave the next Present waiting.
TEST_F(DisplayTest, PeriodTheTimerRefusesDoesNotBlock) {
    std::vector<std::uint32_t> slow(11, 2000000);
    Script(slow);
    PixelSurface8 s(kWindow, 16, 16);
    ASSERT_EQ(s.FramePeriod, 2000000u);
    Script({0, 0});
    s.Present(nullptr, 0, 0, 1);
    EXPECT_TRUE(clock_.ArmedDelays().empty());
    EXPECT_TRUE(s.FrameEvent->IsSignalled());
    s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(driver_.PresentCount(), 2);
}

// With the system clock and a vertical-blank wait that returns at once, presenting never blocks.
TEST_F(DisplayTest, ZeroFramePeriodNeverBlocksOnTheSystemClock) {
    InstallClock(nullptr);
    driver_.SetVerticalBlankHook(nullptr);
    PixelSurface8 s(kWindow, 16, 16);
    ASSERT_EQ(s.FramePeriod, 0u);
    for (int i = 0; i < 20; ++i) s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(driver_.PresentCount(), 20);
}

// Retries go round the pacing again; a copy that stays busy ends after 1002 rounds.
TEST_F(DisplayTest, PresentRetriesAtMostOneThousandAndTwoRounds) {
    InstallClock(nullptr);
    driver_.SetVerticalBlankHook(nullptr);
    PixelSurface8 s(kWindow, 16, 16);
    int blts = driver_.CallCount("Blt");
    driver_.FailNext("Primary.Blt", DDERR_WASSTILLDRAWING, 3);
    s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(driver_.CallCount("Blt") - blts, 4);
    EXPECT_EQ(driver_.PresentCount(), 1);

    blts = driver_.CallCount("Blt");
    driver_.FailNext("Primary.Blt", DDERR_SURFACEBUSY, 5000);
    s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(driver_.CallCount("Blt") - blts, 1002);
    EXPECT_EQ(driver_.PresentCount(), 1);
    driver_.ClearFaults();

    // A lost primary is restored and the frame shown in the next round.
    MemoryDisplayDriver::MarkLost(*s.PrimarySurface);
    s.Present(nullptr, 0, 0, 1);
    EXPECT_EQ(driver_.PresentCount(), 2);
    EXPECT_FALSE(MemoryDisplayDriver::SurfaceIsLost(*s.PrimarySurface));
}

// ---- full screen ----

TEST_F(DisplayTest, FullScreenSwitchesOnceAndBack) {
    PixelSurface8 s(kWindow, 640, 480);
    const auto oldRect = host_.windowRect;
    const auto oldStyle = host_.style;
    const auto oldExStyle = host_.exStyle;
    const auto oldMenu = host_.menu;

    s.SetFullScreen(true);
    s.SetFullScreen(true);
    EXPECT_TRUE(s.FullScreen);
    EXPECT_EQ(driver_.SetDisplayModeCount(), 1);
    EXPECT_EQ(driver_.CurrentMode().width, 640u);
    EXPECT_EQ(driver_.CurrentMode().height, 480u);
    EXPECT_EQ(driver_.CurrentMode().bpp, 8);
    EXPECT_EQ(driver_.CooperativeLevels().back(), kExclusive);
    ASSERT_EQ(host_.sent.size(), 1u);
    EXPECT_EQ(host_.sent[0].window, kWindow);
    EXPECT_EQ(host_.sent[0].id, WM_DISPLAYCHANGE);
    EXPECT_EQ(host_.sent[0].wParam, 8u);
    EXPECT_EQ(host_.sent[0].lParam, 640 | (480 << 16));
    EXPECT_EQ(host_.style, 0);
    EXPECT_EQ(host_.exStyle, 0);
    EXPECT_EQ(host_.menu, 0u);
    EXPECT_EQ(s.SavedState.style, oldStyle);
    EXPECT_EQ(s.SavedState.exStyle, oldExStyle);
    EXPECT_EQ(s.SavedState.menu, oldMenu);
    EXPECT_EQ(s.SavedState.rect.left, oldRect.left);

    host_.windowRect = {0, 0, 640, 480};  // the window fills the screen meanwhile
    s.SetFullScreen(false);
    s.SetFullScreen(false);
    EXPECT_FALSE(s.FullScreen);
    EXPECT_EQ(driver_.RestoreDisplayModeCount(), 1);
    EXPECT_EQ(driver_.CurrentMode().bpp, 32);
    EXPECT_EQ(driver_.CooperativeLevels().back(), DDSCL_NORMAL);
    EXPECT_EQ(host_.style, oldStyle);
    EXPECT_EQ(host_.exStyle, oldExStyle);
    EXPECT_EQ(host_.menu, oldMenu);
    ASSERT_EQ(host_.moves.size(), 1u);
    EXPECT_EQ(host_.moves[0].x, oldRect.left);
    EXPECT_EQ(host_.moves[0].y, oldRect.top);
    EXPECT_EQ(host_.sent.size(), 2u);
}

TEST_F(DisplayTest, DestroyingAFullScreenSurfaceLeavesFullScreen) {
    const auto oldStyle = host_.style;
    {
        PixelSurface16 s(kWindow, 800, 600);
        s.SetFullScreen(true);
        EXPECT_EQ(driver_.CurrentMode().bpp, 16);
    }
    EXPECT_EQ(driver_.RestoreDisplayModeCount(), 1);
    EXPECT_EQ(driver_.CurrentMode().bpp, 32);
    EXPECT_EQ(host_.style, oldStyle);
    EXPECT_EQ(driver_.LiveObjects(), 0);
}

TEST_F(DisplayTest, RefusedFullScreenModeGivesTheWindowBack) {
    PixelSurface8 s(kWindow, 640, 480);
    const auto oldStyle = host_.style;
    const auto oldMenu = host_.menu;
    driver_.FailNext("SetDisplayMode", DDERR_INVALIDMODE);
    ExpectDisplayError([&] { s.SetFullScreen(true); }, DDERR_INVALIDMODE,
                       "DirectDraw does not support the requested mode.");
    EXPECT_FALSE(s.FullScreen);
    EXPECT_EQ(host_.style, oldStyle);
    EXPECT_EQ(host_.menu, oldMenu);
    EXPECT_EQ(driver_.CooperativeLevels().back(), DDSCL_NORMAL);
    EXPECT_TRUE(host_.sent.empty());
}

// Another window holds full screen: the request is refused before the window is touched, and
// the window in full screen keeps its own saved state.
TEST_F(DisplayTest, RefusedExclusiveLevelLeavesBothWindowsAsTheyWere) {
    constexpr HRESULT kAlreadyExclusive = Result(0x88760245u);
    PixelSurface8 first(kWindow, 640, 480);
    PixelSurface8 second(kWindow + 1, 640, 480);
    const auto firstRect = host_.windowRect;
    const auto style = host_.style;
    const auto menu = host_.menu;
    first.SetFullScreen(true);

    // The second window, elsewhere and framed, asks too.
    host_.windowRect = {900, 700, 1556, 1230};
    host_.style = 0x00CA0000;
    host_.menu = 0x5678;
    const int changes = host_.windowChanges;
    const std::size_t sent = host_.sent.size();
    driver_.FailNext("SetCooperativeLevel", kAlreadyExclusive);
    ExpectDisplayError([&] { second.SetFullScreen(true); }, kAlreadyExclusive,
                       "An attempt was made to set the cooperative level when it was already set "
                       "to exclusive.");
    EXPECT_FALSE(second.FullScreen);
    EXPECT_EQ(host_.windowChanges, changes);
    EXPECT_EQ(host_.sent.size(), sent);

    first.SetFullScreen(false);
    ASSERT_EQ(host_.moves.size(), 1u);
    EXPECT_EQ(host_.moves[0].x, firstRect.left);
    EXPECT_EQ(host_.moves[0].y, firstRect.top);
    EXPECT_EQ(host_.style, style);
    EXPECT_EQ(host_.menu, menu);
}

TEST_F(DisplayTest, DestructorSwallowsFailures) {
    auto s = std::make_unique<PixelSurface8>(kWindow, 64, 64);
    s->SetFullScreen(true);
    s->GetDc();
    driver_.FailNext("RestoreDisplayMode", DDERR_GENERIC, 10);
    driver_.FailNext("ReleaseDC", DDERR_GENERIC, 10);
    EXPECT_NO_THROW(s.reset());
    EXPECT_EQ(driver_.LiveObjects(), 0);
}

// ---- the 256-colour question ----

TEST_F(DisplayTest, CannotDrawAskedAndAnsweredNo) {
    host_.answer = IDNO;
    driver_.FailNext("GetDC", DDERR_CANTCREATEDC, 1);
    PixelSurface8 s(kWindow, 640, 480);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].owner, kNoWindow);
    EXPECT_EQ(host_.boxes[0].caption, "Question from Kivo");
    EXPECT_EQ(host_.boxes[0].text, kQuestion);
    EXPECT_EQ(host_.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(host_.quits, std::vector<int>{0});
    EXPECT_FALSE(s.SwitchedTo256);
    EXPECT_EQ(driver_.SetDisplayModeCount(), 0);
    EXPECT_TRUE(host_.posted.empty());
}

TEST_F(DisplayTest, CannotDrawAskedAndAnsweredYesSwitchesUntilDestroyed) {
    host_.answer = IDYES;
    driver_.SetDesktopMode(1280, 1024, 32);
    driver_.FailNext("GetDC", DDERR_CANTCREATEDC, 1);
    {
        PixelSurface8 s(kWindow, 640, 480);
        EXPECT_TRUE(s.SwitchedTo256);
        EXPECT_EQ(driver_.CurrentMode().width, 1280u);
        EXPECT_EQ(driver_.CurrentMode().height, 1024u);
        EXPECT_EQ(driver_.CurrentMode().bpp, 8);
        EXPECT_EQ(driver_.CooperativeLevels(),
                  (std::vector<std::uint32_t>{DDSCL_NORMAL, kExclusive, DDSCL_NORMAL}));
        ASSERT_EQ(host_.posted.size(), 1u);
        EXPECT_EQ(host_.posted[0].window, kWindow);
        EXPECT_EQ(host_.posted[0].id, WM_DISPLAYCHANGE);
        EXPECT_EQ(host_.posted[0].wParam, 0u);
        EXPECT_EQ(host_.posted[0].lParam, 0);
        EXPECT_TRUE(host_.quits.empty());
        // The game rebuilds the display on WM_DISPLAYCHANGE.
        s.ResetDisplay();
        EXPECT_EQ(s.DisplayBpp, 8);
    }
    EXPECT_EQ(driver_.RestoreDisplayModeCount(), 1);
    EXPECT_EQ(driver_.CurrentMode().bpp, 32);
    EXPECT_EQ(driver_.CooperativeLevels(),
              (std::vector<std::uint32_t>{DDSCL_NORMAL, kExclusive, DDSCL_NORMAL, kExclusive,
                                          DDSCL_NORMAL}));
    EXPECT_EQ(driver_.LiveObjects(), 0);
}

TEST_F(DisplayTest, OtherDrawingTestFailuresAreNotReported) {
    driver_.FailNext("GetDC", DDERR_GENERIC, 1);
    PixelSurface8 s(kWindow, 64, 64);
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_FALSE(s.SwitchedTo256);
    EXPECT_NE(s.GetDc(), nullptr);
    s.ReleaseDc();
}

}  // namespace
}  // namespace kivo
