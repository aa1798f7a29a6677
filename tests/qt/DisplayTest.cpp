// The Qt display backend end to end: surfaces presented from a game thread into a window's
// picture, the GDI-style copy, the depths, full-screen emulation and vertical-blank pacing.
#include <gtest/gtest.h>

#include <QScreen>
#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "DisplayTestSupport.h"
#include "platform/Gdi.h"
#include "platform/qt/FrameConvert.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/WindowDc.h"
#include "surface/PixelSurface.h"

namespace kivo {
namespace {

using platform::qt::PictureWidget;
using test::PictureWindow;

QRgb Rgb(platform::Colour c) {
    return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// A pattern that reaches every 8-bit value and differs between neighbours.
std::uint32_t Pattern(std::uint32_t x, std::uint32_t y) {
    return (x * 7 + y * 31 + (x >> 4)) & 0xFF;
}

// Wide values for 16 and 32 bits: every channel changes across the surface.
std::uint32_t WidePattern(std::uint32_t x, std::uint32_t y, int bpp) {
    const std::uint32_t v = x * 2654435761u ^ (y * 40503u + 0x9E3779B9u);
    return bpp == 16 ? (v & 0xFFFF) : (v & 0xFFFFFF);
}

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::InstallDisplay(&driver_);
        platform::InstallHost(&host_);
        SetGdiOnly(false);
    }
    void TearDown() override {
        SetGdiOnly(false);
        platform::InstallHost(nullptr);
        platform::InstallDisplay(nullptr);
    }

    // Builds a surface of the depth on a game thread, fills it with fill(x, y), presents it
    // at the window's client origin plus offset, and records the colour each value shows.
    void PresentFromGameThread(
        const PictureWindow& window, int bpp, std::uint32_t w, std::uint32_t h, int scale,
        QPoint offset, bool windowDc,
        const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& fill,
        std::vector<QRgb>* shown) {
        const platform::Point origin = window.ClientOrigin();
        ASSERT_TRUE(test::RunOnGameThread([&] {
            std::unique_ptr<PixelSurface> surface;
            if (bpp == 8) surface = std::make_unique<PixelSurface8>(window.Handle(), w, h);
            if (bpp == 16) surface = std::make_unique<PixelSurface16>(window.Handle(), w, h);
            if (bpp == 32) surface = std::make_unique<PixelSurface32>(window.Handle(), w, h);
            surface->Lock();
            shown->assign(static_cast<std::size_t>(w) * h, 0);
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint32_t v = fill(x, y);
                    surface->SetPixelValue(y * w + x, v);
                    (*shown)[y * w + x] =
                        Rgb(platform::ValueToColour(v, bpp, surface->PaletteEntries.get()));
                }
            }
            surface->Unlock();
            std::unique_ptr<platform::DrawingContext> dc;
            if (windowDc) dc = platform::qt::MakeWindowDc(window.Handle());
            surface->Present(dc.get(), origin.x + offset.x(), origin.y + offset.y(), scale);
        }));
    }

    void ExpectShows(const PictureWindow& window, std::uint32_t w, std::uint32_t h, int scale,
                     QPoint offset, const std::vector<QRgb>& shown) {
        const QImage shot = window.Grab();
        std::string first;
        const long bad = test::CountMismatches(
            shot, offset.x(), offset.y(), static_cast<int>(w), static_cast<int>(h), scale,
            [&](int x, int y) { return shown[static_cast<std::size_t>(y) * w + x]; }, &first);
        EXPECT_EQ(bad, 0) << first;
    }

    platform::qt::QtDisplayDriver driver_;
    test::PictureHost host_;
};

// A new game's surface, presented from its own thread, at single and double size, through the
// display copy and through the GDI-style copy.
TEST_F(DisplayTest, PresentsAn8BitSurfaceFromAGameThread) {
    struct Case {
        int scale;
        bool gdiOnly;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + (c.gdiOnly ? " GDI-style" : ""));
        PictureWindow window(QSize(640 * c.scale + 16, 480 * c.scale + 16));
        SetGdiOnly(c.gdiOnly);
        std::vector<QRgb> shown;
        PresentFromGameThread(window, 8, 640, 480, c.scale, QPoint(0, 0), c.gdiOnly, Pattern,
                              &shown);
        auto sink = window.Picture()->Sink();
        EXPECT_EQ(sink->FrameCount(), 1u);
        EXPECT_EQ(sink->LatestFrame().size(), QSize(640 * c.scale, 480 * c.scale));
        ExpectShows(window, 640, 480, c.scale, QPoint(0, 0), shown);
        // Outside the frame the picture is black.
        const QImage shot = window.Grab();
        EXPECT_EQ(shot.pixel(640 * c.scale + 8, 10), qRgb(0, 0, 0));
        EXPECT_EQ(shot.pixel(10, 480 * c.scale + 8), qRgb(0, 0, 0));
    }
}

// 16- and 32-bit surfaces (made by loading a game file of that depth) show their own colours,
// also at a client position other than the origin, as the colours dialog's frame uses.
TEST_F(DisplayTest, PresentsDirectColourSurfaces) {
    struct Case {
        int bpp;
        int scale;
        bool gdiOnly;
    };
    const QPoint offset(12, 7);
    for (const Case c :
         {Case{16, 1, false}, Case{16, 2, true}, Case{32, 1, true}, Case{32, 2, false}}) {
        SCOPED_TRACE("bpp " + std::to_string(c.bpp) + " scale " + std::to_string(c.scale));
        PictureWindow window(QSize(200 * c.scale + 30, 150 * c.scale + 30));
        SetGdiOnly(c.gdiOnly);
        std::vector<QRgb> shown;
        PresentFromGameThread(
            window, c.bpp, 200, 150, c.scale, offset, c.gdiOnly,
            [&](std::uint32_t x, std::uint32_t y) { return WidePattern(x, y, c.bpp); }, &shown);
        ExpectShows(window, 200, 150, c.scale, offset, shown);
    }
}

// The client position comes from the picture's screen origin, kept up to date as the window
// moves.
TEST_F(DisplayTest, FollowsTheWindowAcrossTheScreen) {
    PictureWindow window(QSize(120, 90), QPoint(40, 30));
    window.Top()->move(90, 70);
    test::ServeEvents();
    auto sink = window.Picture()->Sink();
    EXPECT_EQ(sink->ScreenOrigin(), window.Picture()->mapToGlobal(QPoint(0, 0)));
    std::vector<QRgb> shown;
    PresentFromGameThread(window, 8, 100, 80, 1, QPoint(5, 3), false, Pattern, &shown);
    QPoint pos;
    sink->LatestFrame(&pos);
    EXPECT_EQ(pos, QPoint(5, 3));
    ExpectShows(window, 100, 80, 1, QPoint(5, 3), shown);
}

// Full-screen mode through the surface: the window goes full screen, its picture scales the
// surface's own size to fit, WM_DISPLAYCHANGE reaches the window once, and leaving restores
// it. The backing pixels survive both mode changes.
TEST_F(DisplayTest, FullScreenModeIsEmulatedByTheWindow) {
    PictureWindow window(QSize(320, 240));
    std::unique_ptr<PixelSurface8> surface;
    ASSERT_TRUE(test::RunOnGameThread([&] {
        surface = std::make_unique<PixelSurface8>(window.Handle(), 320, 240);
        surface->Lock();
        surface->SetPixelValue(241 * 320 / 2, 0x77);
        surface->Unlock();
        surface->SetFullScreen(true);
        surface->SetFullScreen(true);  // already on: nothing changes
    }));
    test::ServeEvents(200);
    EXPECT_TRUE(window.Top()->isFullScreen());
    EXPECT_TRUE(window.Picture()->FullScreenMode());
    EXPECT_EQ(window.Picture()->LogicalSize(), QSize(320, 240));
    ASSERT_EQ(host_.SentMessages().size(), 1u);
    EXPECT_EQ(host_.SentMessages()[0].id, platform::WM_DISPLAYCHANGE);
    EXPECT_EQ(host_.SentMessages()[0].wParam, 8u);
    EXPECT_EQ(host_.SentMessages()[0].lParam, 320 | (240 << 16));

    // A frame presented at the playfield's screen position fills the fitted rectangle.
    PictureWidget* picture = window.Picture();
    EXPECT_EQ(picture->TargetRect(), test::FitInside(picture->size(), QSize(320, 240)));
    const platform::Point origin = window.ClientOrigin();
    std::vector<QRgb> shown(320 * 240);
    ASSERT_TRUE(test::RunOnGameThread([&] {
        surface->Lock();
        for (std::uint32_t i = 0; i < 320 * 240; ++i) {
            const std::uint32_t v = i == 241 * 320 / 2 ? 0x77 : Pattern(i % 320, i / 320);
            surface->SetPixelValue(i, v);
            shown[i] = Rgb(platform::ValueToColour(v, 8, surface->PaletteEntries.get()));
        }
        surface->Unlock();
        surface->Present(nullptr, origin.x, origin.y, 1);
    }));
    QPoint pos(-1, -1);
    picture->Sink()->LatestFrame(&pos);
    EXPECT_EQ(pos, QPoint(0, 0));
    const QImage shot = window.Grab();
    const QRect target = picture->TargetRect();
    long wrong = 0;
    for (int y = target.top(); y <= target.bottom(); ++y) {
        for (int x = target.left(); x <= target.right(); ++x) {
            const QPoint c = picture->MapToClient(QPoint(x, y));
            wrong += (shot.pixel(x, y) | 0xFF000000u) != shown[c.y() * 320 + c.x()];
        }
    }
    EXPECT_EQ(wrong, 0);

    ASSERT_TRUE(test::RunOnGameThread([&] {
        surface->SetFullScreen(false);
        surface->Lock();
        EXPECT_EQ(surface->GetPixelValue(241 * 320 / 2), 0x77u);
        surface->Unlock();
        surface.reset();
    }));
    test::ServeEvents(200);
    EXPECT_FALSE(window.Top()->isFullScreen());
    EXPECT_FALSE(window.Picture()->FullScreenMode());
    EXPECT_EQ(host_.SentMessages().size(), 2u);
}

// Only one window at a time holds the full-screen display; a display mode needs it.
TEST_F(DisplayTest, ExclusiveModeBelongsToOneWindow) {
    PictureWindow a(QSize(64, 48));
    PictureWindow b(QSize(64, 48));
    std::unique_ptr<platform::DisplayObject> first, second;
    ASSERT_EQ(driver_.DirectDrawCreate(&first), platform::DD_OK);
    ASSERT_EQ(driver_.DirectDrawCreate(&second), platform::DD_OK);
    constexpr std::uint32_t kExclusive = platform::DDSCL_EXCLUSIVE | platform::DDSCL_FULLSCREEN;
    EXPECT_EQ(second->SetCooperativeLevel(b.Handle(), platform::DDSCL_NORMAL), platform::DD_OK);
    EXPECT_TRUE(platform::Failed(second->SetDisplayMode(640, 480, 8)));
    EXPECT_EQ(first->SetCooperativeLevel(a.Handle(), kExclusive), platform::DD_OK);
    EXPECT_EQ(first->SetCooperativeLevel(a.Handle(), kExclusive), platform::DD_OK);
    EXPECT_TRUE(platform::Failed(second->SetCooperativeLevel(b.Handle(), kExclusive)));
    // Released by going back to normal, or by the object's end.
    first.reset();
    EXPECT_EQ(second->SetCooperativeLevel(b.Handle(), kExclusive), platform::DD_OK);
    EXPECT_EQ(second->SetDisplayMode(640, 480, 8), platform::DD_OK);
    test::ServeEvents(100);
    EXPECT_TRUE(b.Top()->isFullScreen());
    EXPECT_FALSE(a.Top()->isFullScreen());
    // Going back to the normal level ends the emulated mode too.
    EXPECT_EQ(second->SetCooperativeLevel(b.Handle(), platform::DDSCL_NORMAL), platform::DD_OK);
    test::ServeEvents(100);
    EXPECT_FALSE(b.Top()->isFullScreen());
    EXPECT_FALSE(b.Picture()->FullScreenMode());
}

// Vertical blanks follow the screen's refresh rate on a steady clock.
TEST_F(DisplayTest, VerticalBlankFollowsTheRefreshRate) {
    const double hz = QGuiApplication::primaryScreen()->refreshRate();
    EXPECT_NEAR(driver_.RefreshRate(), hz >= 1.0 ? hz : 60.0, 0.01);
    std::unique_ptr<platform::DisplayObject> object;
    ASSERT_EQ(driver_.DirectDrawCreate(&object), platform::DD_OK);
    const auto period = driver_.RefreshPeriod();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(object->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN), platform::DD_OK);
    const auto spent = std::chrono::steady_clock::now() - start;
    // Ten waits get ten different blanks: at least eight whole periods apart, as the first
    // may come at once, anywhere in a period.
    EXPECT_GE(spent, 8 * period);
    EXPECT_LT(spent, 40 * period) << "waits far longer than the refresh period";

    // The surface's measured frame period comes out near the refresh period in milliseconds.
    std::uint32_t framePeriod = 0;
    PictureWindow window(QSize(32, 32));
    ASSERT_TRUE(test::RunOnGameThread(
        [&] { framePeriod = PixelSurface8(window.Handle(), 16, 16).FramePeriod; }));
    const double ms = std::chrono::duration<double, std::milli>(period).count();
    // Loose: a late wake-up under load shortens the mean a little (the outlier rule).
    EXPECT_GE(framePeriod, static_cast<std::uint32_t>(ms * 0.6));
    EXPECT_LE(framePeriod, static_cast<std::uint32_t>(ms * 1.5));

    EXPECT_EQ(object->WaitForVerticalBlank(0), platform::DDERR_INVALIDPARAMS);
    EXPECT_EQ(object->WaitForVerticalBlank(0x2), platform::DDERR_UNSUPPORTED);
}

// A caller that comes late for the latest blank (as every game does now and then when all of
// them wake at the same blanks) gets it at once instead of losing a whole refresh, however
// late; right after a blank the next wait still takes about a period: no blank is handed out
// twice.
TEST_F(DisplayTest, AWaitLateForTheLatestBlankGetsItAtOnce) {
    using namespace std::chrono;
    std::unique_ptr<platform::DisplayObject> object;
    ASSERT_EQ(driver_.DirectDrawCreate(&object), platform::DD_OK);
    const auto period = driver_.RefreshPeriod();
    for (const int quarters : {1, 3}) {
        bool tried = false;
        // An attempt counts only when the late call really lands where it was meant to, less
        // than a tenth of a period later (a loaded machine may wake the test later than asked).
        for (int attempt = 0; attempt < 20 && !tried; ++attempt) {
            // Two waits: the second sleeps to the start of a blank (the first may come late).
            ASSERT_EQ(object->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN), platform::DD_OK);
            ASSERT_EQ(object->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN), platform::DD_OK);
            const auto blank = steady_clock::now();
            std::this_thread::sleep_until(blank + period + quarters * period / 4);
            const auto call = steady_clock::now();
            if (call - blank > period + quarters * period / 4 + period / 10) continue;
            ASSERT_EQ(object->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN), platform::DD_OK);
            EXPECT_LT(steady_clock::now() - call, period / 8)
                << quarters << " quarter(s) late: waited for the blank after";
            tried = true;
        }
        EXPECT_TRUE(tried) << "never woke in time to try";
    }
    ASSERT_EQ(object->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN), platform::DD_OK);
    const auto had = steady_clock::now();
    ASSERT_EQ(object->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN), platform::DD_OK);
    EXPECT_GE(steady_clock::now() - had, period / 4);
}

// A game thread still presenting while its window goes away submits into nothing.
TEST_F(DisplayTest, PresentingIntoAClosingWindowIsHarmless) {
    auto window = std::make_unique<PictureWindow>(QSize(64, 48));
    const platform::WindowHandle handle = window->Handle();
    std::atomic<bool> stop{false};
    std::atomic<int> presented{0};
    std::thread game([&] {
        PixelSurface8 surface(handle, 64, 48);
        while (!stop.load()) {
            surface.Present(nullptr, 0, 0, 1 + presented.load() % 2);
            presented.fetch_add(1);
        }
    });
    while (presented.load() < 3) test::ServeEvents(10);
    window.reset();  // destroys the widget while frames keep coming
    const int before = presented.load();
    while (presented.load() < before + 3) test::ServeEvents(10);
    stop.store(true);
    game.join();
    EXPECT_EQ(platform::qt::PictureFor(handle), nullptr);
}

}  // namespace
}  // namespace kivo
