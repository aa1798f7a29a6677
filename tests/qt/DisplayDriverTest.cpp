// The Qt display driver's objects one call at a time: result codes for bad requests, the pixel
// conversion against the drawing layer's, and the window DC.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <memory>
#include <thread>

#include "DisplayTestSupport.h"
#include "platform/Gdi.h"
#include "platform/SystemMemorySurface.h"
#include "platform/qt/FrameConvert.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/WindowDc.h"

namespace kivo {
namespace {

using namespace platform;
using test::PictureWindow;

std::uint32_t FromColour(Colour c) {
    return 0xFF000000u | (std::uint32_t{RedOf(c)} << 16) | (std::uint32_t{GreenOf(c)} << 8) |
           BlueOf(c);
}

SurfaceDesc Offscreen(std::uint32_t w, std::uint32_t h, int bpp) {
    SurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.width = w;
    d.height = h;
    d.pixelFormat.flags = bpp == 8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
    d.pixelFormat.rgbBitCount = static_cast<std::uint32_t>(bpp);
    return d;
}

std::array<PaletteEntry, 256> TestPalette() {
    std::array<PaletteEntry, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                static_cast<std::uint8_t>(i * 3), 0};
    return p;
}

// Every value of every depth shows the colour the drawing layer gives it.
TEST(DisplayConversionTest, ConversionAgreesWithTheDrawingLayer) {
    const auto palette = TestPalette();
    for (std::uint32_t v = 0; v < 256; ++v)
        ASSERT_EQ(qt::DisplayPixel(v, 8, palette.data()),
                  FromColour(ValueToColour(v, 8, palette.data())))
            << v;
    for (std::uint32_t v = 0; v < 65536; ++v)
        ASSERT_EQ(qt::DisplayPixel(v, 16, nullptr), FromColour(ValueToColour(v, 16, nullptr))) << v;
    for (std::uint32_t v = 0; v < (1u << 24); v += 4099)
        ASSERT_EQ(qt::DisplayPixel(v, 32, nullptr), FromColour(ValueToColour(v, 32, nullptr))) << v;

    // A sub-rectangle at scale 2 of an 8-bit source: 2 × 2 blocks of the right values.
    std::array<std::uint8_t, 6 * 4> bits{};
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 9);
    const qt::PixelSource source{bits.data(), 6, 4, 8, palette.data()};
    QImage frame(8, 6, QImage::Format_RGB32);
    frame.fill(0);
    ASSERT_TRUE(qt::ConvertToFrame(source, 1, 1, 4, 3, 2, &frame));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(frame.pixel(x, y),
                      qt::DisplayPixel(bits[(1 + y / 2) * 6 + 1 + x / 2], 8, palette.data()));

    // Requests it cannot meet leave the frame alone.
    struct Bad {
        const char* what;
        qt::PixelSource source;
        int sx, sy, w, h, scale;
    };
    const Bad bad[] = {
        {"scale 3", source, 0, 0, 2, 2, 3},
        {"past the right edge", source, 3, 0, 4, 1, 1},
        {"past the bottom", source, 0, 2, 1, 3, 1},
        {"negative origin", source, -1, 0, 2, 2, 1},
        {"empty", source, 0, 0, 0, 2, 1},
        {"frame too small", source, 0, 0, 6, 4, 2},
        {"24 bits", {bits.data(), 2, 2, 24, nullptr}, 0, 0, 1, 1, 1},
    };
    for (const Bad& b : bad) {
        frame.fill(0xFF345678u);
        EXPECT_FALSE(qt::ConvertToFrame(b.source, b.sx, b.sy, b.w, b.h, b.scale, &frame)) << b.what;
        EXPECT_EQ(frame.pixel(0, 0), 0xFF345678u) << b.what;
    }
}

class DisplayDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(driver_.DirectDrawCreate(&object_), DD_OK);
        ASSERT_EQ(object_->CreateSurface(Offscreen(40, 30, 8), &backing_), DD_OK);
        ASSERT_EQ(object_->CreatePalette(DDPCAPS_8BIT, palette_.data(), &palette_object_), DD_OK);
        SurfaceDesc primary;
        primary.flags = DDSD_CAPS;
        primary.caps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(object_->CreateSurface(primary, &primary_), DD_OK);
        ASSERT_EQ(object_->CreateClipper(&clipper_), DD_OK);
        ASSERT_EQ(primary_->SetClipper(clipper_.get()), DD_OK);
    }

    qt::QtDisplayDriver driver_;
    std::array<PaletteEntry, 256> palette_ = TestPalette();
    std::unique_ptr<DisplayObject> object_;
    std::unique_ptr<DisplaySurface> backing_, primary_;
    std::unique_ptr<DisplayPalette> palette_object_;
    std::unique_ptr<DisplayClipper> clipper_;
};

// Blits to the picture that cannot be done answer the display interface's codes, and show
// nothing.
TEST_F(DisplayDriverTest, BadBlitsAnswerResultCodes) {
    PictureWindow window(QSize(100, 80));
    const Point o = {window.Picture()->mapToGlobal(QPoint()).x(),
                     window.Picture()->mapToGlobal(QPoint()).y()};
    const Rect whole{0, 0, 40, 30};
    auto at = [&](int w, int h) { return Rect{o.x, o.y, o.x + w, o.y + h}; };

    // An 8-bit surface without a palette, on a primary without one.
    Rect d = at(40, 30);
    EXPECT_EQ(primary_->Blt(&d, backing_.get(), &whole, DDBLT_ASYNC, 0), DDERR_NOPALETTEATTACHED);
    ASSERT_EQ(backing_->SetPalette(palette_object_.get()), DD_OK);
    // No clipper window and no cooperative window: nowhere to show it.
    EXPECT_EQ(primary_->Blt(&d, backing_.get(), &whole, DDBLT_ASYNC, 0),
              Result(0x88760238u));  // DDERR_NOCLIPPERATTACHED
    ASSERT_EQ(clipper_->SetHWnd(window.Handle()), DD_OK);

    struct Case {
        const char* what;
        Rect dest;
        Rect source;
        bool nullSource;
        HRESULT want;
    };
    const Case cases[] = {
        {"three times the size", at(120, 90), whole, false, DDERR_UNSUPPORTED},
        {"stretched one way", at(80, 30), whole, false, DDERR_UNSUPPORTED},
        {"source past its edge", at(41, 30), {0, 0, 41, 30}, false, DDERR_INVALIDRECT},
        {"inverted source", at(40, 30), {10, 0, 5, 30}, false, DDERR_INVALIDRECT},
        {"negative source", at(40, 30), {-1, 0, 39, 30}, false, DDERR_INVALIDRECT},
        {"empty destination", at(0, 30), whole, false, DDERR_INVALIDRECT},
        {"destination beyond any surface",
         {0, 0, 0x7FFFFFFF, 0x7FFFFFFF},
         whole,
         false,
         DDERR_INVALIDRECT},
        {"no source", at(40, 30), whole, true, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(primary_->Blt(&c.dest, c.nullSource ? nullptr : backing_.get(), &c.source,
                                DDBLT_ASYNC, 0),
                  c.want)
            << c.what;
    }
    // Blitting the primary into itself is not something the picture can do.
    EXPECT_EQ(primary_->Blt(&d, primary_.get(), &whole, 0, 0), DDERR_UNSUPPORTED);
    EXPECT_EQ(window.Picture()->Sink()->FrameCount(), 0u);

    // The good ones: BltFast at a screen position, and a colour fill.
    SurfaceDesc lock;
    ASSERT_EQ(backing_->Lock(nullptr, &lock, 0), DD_OK);
    static_cast<std::uint8_t*>(lock.surface)[0] = 200;
    ASSERT_EQ(backing_->Unlock(), DD_OK);
    EXPECT_EQ(primary_->BltFast(static_cast<std::uint32_t>(o.x + 3),
                                static_cast<std::uint32_t>(o.y + 4), backing_.get(), nullptr, 0),
              DD_OK);
    QPoint pos;
    QImage frame = window.Picture()->Sink()->LatestFrame(&pos);
    EXPECT_EQ(pos, QPoint(3, 4));
    EXPECT_EQ(frame.pixel(0, 0), qt::DisplayPixel(200, 8, palette_.data()));
    Rect fill = at(10, 10);
    EXPECT_EQ(primary_->Blt(&fill, nullptr, nullptr, DDBLT_COLORFILL, 0x00336699), DD_OK);
    EXPECT_EQ(window.Picture()->Sink()->LatestFrame().pixel(9, 9), 0xFF336699u);

    // A window whose picture is gone: nothing to draw, nothing wrong.
    ASSERT_EQ(clipper_->SetHWnd(0x7FFF0001), DD_OK);
    EXPECT_EQ(primary_->Blt(&d, backing_.get(), &whole, DDBLT_ASYNC, 0), DD_OK);
}

// The display object's other calls: display modes, surfaces, palettes; the primary cannot be
// locked and the backing surface keeps its pixels across mode changes.
TEST_F(DisplayDriverTest, ObjectCallsAnswerResultCodes) {
    SurfaceDesc mode;
    ASSERT_EQ(object_->GetDisplayMode(&mode), DD_OK);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(mode.width, static_cast<std::uint32_t>(screen.width()));
    EXPECT_EQ(mode.height, static_cast<std::uint32_t>(screen.height()));
    EXPECT_EQ(mode.pixelFormat.rgbBitCount, 32u);
    EXPECT_EQ(driver_.DisplayBitsPerPixel(), 32);
    EXPECT_EQ(object_->GetDisplayMode(nullptr), DDERR_INVALIDPARAMS);

    EXPECT_EQ(object_->SetCooperativeLevel(0, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(object_->SetCooperativeLevel(0x55, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(object_->SetCooperativeLevel(0x55, DDSCL_NORMAL | DDSCL_EXCLUSIVE),
              DDERR_INVALIDPARAMS);
    for (auto [w, h, bpp] : {std::array<std::uint32_t, 3>{0, 480, 8},
                             {640, 0, 8},
                             {640, 480, 12},
                             {kMaxSurfaceSide + 1, 480, 32}})
        EXPECT_EQ(object_->SetDisplayMode(w, h, bpp), DDERR_INVALIDMODE) << w << " " << bpp;
    EXPECT_EQ(object_->SetDisplayMode(640, 480, 8), Result(0x887600E1u));  // not exclusive
    EXPECT_EQ(object_->RestoreDisplayMode(), DD_OK);

    std::unique_ptr<DisplaySurface> surface;
    EXPECT_EQ(object_->CreateSurface(Offscreen(kMaxSurfaceSide + 1, 4, 8), &surface),
              DDERR_TOOBIGWIDTH);
    EXPECT_EQ(object_->CreateSurface(Offscreen(8192, 8193, 32), &surface), DDERR_TOOBIGSIZE);
    EXPECT_EQ(object_->CreateSurface(Offscreen(0, 4, 8), &surface), DDERR_INVALIDPARAMS);
    EXPECT_EQ(surface, nullptr);
    std::unique_ptr<DisplayPalette> palette;
    EXPECT_EQ(object_->CreatePalette(0, palette_.data(), &palette), DDERR_INVALIDPARAMS);
    EXPECT_EQ(object_->CreatePalette(DDPCAPS_8BIT, nullptr, &palette), DDERR_INVALIDPARAMS);

    SurfaceDesc lock;
    EXPECT_TRUE(Failed(primary_->Lock(nullptr, &lock, 0)));
    DrawingContext* dc = nullptr;
    EXPECT_TRUE(Failed(primary_->GetDC(&dc)));
    EXPECT_EQ(dc, nullptr);
    EXPECT_EQ(primary_->IsLost(), DD_OK);

    PictureWindow window(QSize(64, 48));
    ASSERT_EQ(backing_->Lock(nullptr, &lock, 0), DD_OK);
    static_cast<std::uint8_t*>(lock.surface)[40 * 29 + 39] = 0xAB;
    ASSERT_EQ(backing_->Unlock(), DD_OK);
    ASSERT_EQ(object_->SetCooperativeLevel(window.Handle(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DD_OK);
    ASSERT_EQ(object_->SetDisplayMode(40, 30, 8), DD_OK);
    test::ServeEvents(100);
    EXPECT_TRUE(window.Picture()->FullScreenMode());
    ASSERT_EQ(object_->RestoreDisplayMode(), DD_OK);
    ASSERT_EQ(object_->SetCooperativeLevel(window.Handle(), DDSCL_NORMAL), DD_OK);
    test::ServeEvents(100);
    EXPECT_FALSE(window.Picture()->FullScreenMode());
    ASSERT_EQ(backing_->Lock(nullptr, &lock, 0), DD_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(lock.surface)[40 * 29 + 39], 0xAB);
    ASSERT_EQ(backing_->Unlock(), DD_OK);
}

// The window DC copies from a raster context at scale 1 and 2 and does nothing else.
TEST(DisplayWindowDcTest, CopiesRasterPixelsAndDrawsNothingElse) {
    PictureWindow window(QSize(64, 48));
    std::array<std::uint16_t, 8 * 6> bits{};
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint16_t>(i * 1237u);
    RasterContext raster(bits.data(), 8, 6, 16, nullptr);
    auto dc = qt::MakeWindowDc(window.Handle());
    auto sink = window.Picture()->Sink();

    ASSERT_TRUE(dc->StretchBlt(2, 3, 16, 12, &raster, 0, 0, 8, 6, SRCCOPY));
    QPoint pos;
    QImage frame = sink->LatestFrame(&pos);
    EXPECT_EQ(pos, QPoint(2, 3));
    ASSERT_EQ(frame.size(), QSize(16, 12));
    EXPECT_EQ(frame.pixel(15, 11), qt::DisplayPixel(bits[47], 16, nullptr));
    EXPECT_EQ(frame.pixel(3, 2), qt::DisplayPixel(bits[9], 16, nullptr));
    ASSERT_TRUE(dc->BitBlt(0, 0, 4, 2, &raster, 4, 4, SRCCOPY));
    frame = sink->LatestFrame(&pos);
    ASSERT_EQ(frame.size(), QSize(4, 2));
    EXPECT_EQ(frame.pixel(0, 0), qt::DisplayPixel(bits[4 * 8 + 4], 16, nullptr));
    const std::uint64_t frames = sink->FrameCount();

    struct Bad {
        const char* what;
        bool ok;
    };
    qt::WindowDc other(window.Handle());
    const Bad bad[] = {
        {"other raster operation", dc->BitBlt(0, 0, 8, 6, &raster, 0, 0, 0x00EE0086)},
        {"source past its edge", dc->BitBlt(0, 0, 8, 6, &raster, 1, 0, SRCCOPY)},
        {"window DC as source", dc->BitBlt(0, 0, 8, 6, &other, 0, 0, SRCCOPY)},
        {"three times the size", dc->StretchBlt(0, 0, 24, 18, &raster, 0, 0, 8, 6, SRCCOPY)},
        {"mirrored", dc->StretchBlt(0, 0, -16, 12, &raster, 0, 0, -8, 6, SRCCOPY)},
        {"line", dc->LineTo(3, 3)},
        {"text", dc->TextOutA(0, 0, "Kivo", 4)},
        {"pixel", dc->SetPixel(1, 1, 0xFFFFFF) != CLR_INVALID},
        {"window without picture",
         qt::WindowDc(0x7FFF0002).BitBlt(0, 0, 8, 6, &raster, 0, 0, SRCCOPY)},
    };
    for (const Bad& b : bad) EXPECT_FALSE(b.ok) << b.what;
    EXPECT_EQ(sink->FrameCount(), frames);
    EXPECT_EQ(dc->GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(dc->GetDeviceCaps(BITSPIXEL), 32);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A driver made on another thread reads the screen on the GUI thread once that runs, and can be
// destroyed off the GUI thread too.
TEST(DisplayDriverThreadTest, ReadsTheScreenWhenMadeOffTheGuiThread) {
    std::unique_ptr<platform::qt::QtDisplayDriver> driver;
    std::thread([&] { driver = std::make_unique<platform::qt::QtDisplayDriver>(); }).join();
    test::ServeEvents(50);
    std::unique_ptr<platform::DisplayObject> object;
    ASSERT_EQ(driver->DirectDrawCreate(&object), platform::DD_OK);
    platform::SurfaceDesc mode;
    ASSERT_EQ(object->GetDisplayMode(&mode), platform::DD_OK);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(mode.width, static_cast<std::uint32_t>(screen.width()));
    EXPECT_EQ(mode.height, static_cast<std::uint32_t>(screen.height()));
    const double hz = QGuiApplication::primaryScreen()->refreshRate();
    EXPECT_NEAR(driver->RefreshRate(), hz >= 1.0 ? hz : 60.0, 0.01);
    std::thread([&] { driver.reset(); }).join();
    test::ServeEvents(20);  // the watcher goes on the GUI thread
    // The display object outlives its driver safely.
    EXPECT_EQ(object->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN), platform::DD_OK);
}

}  // namespace
}  // namespace kivo
