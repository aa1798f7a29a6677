// The display backend with the real window host: a game thread makes its window, builds its
// surface and presents it, through the display copy and the host's window DC, windowed and in
// full screen, at the positions the host reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DisplayTestSupport.h"
#include "HostTestSupport.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/WindowPicture.h"
#include "surface/PixelSurface.h"

namespace kivo {
namespace {

using namespace platform;
using platform::qt::PictureFor;
using platform::qt::test::GameThread;

QRgb Shown(std::uint32_t value, const PaletteEntry* palette) {
    const Colour c = ValueToColour(value, 8, palette);
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

class DisplayHostTest : public platform::qt::test::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        InstallHost(host_.get());
        InstallDisplay(&driver_);
        SetGdiOnly(false);
    }
    void TearDown() override {
        SetGdiOnly(false);
        InstallDisplay(nullptr);
        InstallHost(nullptr);
        HostTest::TearDown();
    }

    // On the game thread: fills the surface with values from seed, presents it at the client
    // origin the host reports, and returns the colour each pixel should show.
    std::vector<QRgb> FillAndPresent(GameThread& game, PixelSurface& surface, WindowHandle w,
                                     std::uint32_t seed, int scale) {
        return game.Run([&] {
            std::vector<QRgb> shown(surface.Width * surface.Height);
            surface.Lock();
            for (std::uint32_t i = 0; i < surface.Width * surface.Height; ++i) {
                const std::uint32_t v = (i * 2654435761u + seed) >> 24;
                surface.SetPixelValue(i, v);
                shown[i] = Shown(v, surface.PaletteEntries.get());
            }
            surface.Unlock();
            const Point origin = host_->ClientToScreen(w, Point{0, 0});
            DrawingContext* dc = host_->GetWindowDc(w);
            surface.Present(dc, origin.x, origin.y, scale);
            host_->ReleaseWindowDc(w, dc);
            return shown;
        });
    }

    void ExpectPicture(WindowHandle w, const PixelSurface& surface, int scale,
                       const std::vector<QRgb>& shown) {
        const QImage shot = PictureFor(w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The game thread's idea of where the picture is matches the widget's.
        EXPECT_EQ(PictureFor(w)->Sink()->ScreenOrigin(), PictureFor(w)->mapToGlobal(QPoint()));
        std::string first;
        const auto width = static_cast<int>(surface.Width);
        EXPECT_EQ(test::CountMismatches(
                      shot, 0, 0, width, static_cast<int>(surface.Height), scale,
                      [&](int x, int y) { return shown[static_cast<std::size_t>(y) * width + x]; },
                      &first),
                  0)
            << first;
    }

    qt::QtDisplayDriver driver_;
};

TEST_F(DisplayHostTest, PresentsIntoAHostWindowByBothCopies) {
    struct Case {
        std::uint32_t w, h;
        int scale;
    };
    for (const Case c : {Case{640, 480, 1}, Case{320, 240, 2}}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        GameThread game(*host_);
        const WindowHandle w =
            MakeWindow(game, static_cast<int>(c.w) * c.scale, static_cast<int>(c.h) * c.scale);
        ASSERT_NE(PictureFor(w), nullptr);
        std::unique_ptr<PixelSurface8> surface;
        game.Run([&] { surface = std::make_unique<PixelSurface8>(w, c.w, c.h); });
        auto sink = PictureFor(w)->Sink();

        std::vector<QRgb> shown = FillAndPresent(game, *surface, w, 1, c.scale);
        EXPECT_EQ(sink->FrameCount(), 1u);
        ExpectPicture(w, *surface, c.scale, shown);

        // The GDI-style copy through the host's window DC, with another picture.
        SetGdiOnly(true);
        shown = FillAndPresent(game, *surface, w, 0x5A5A5A5A, c.scale);
        SetGdiOnly(false);
        EXPECT_EQ(sink->FrameCount(), 2u);
        ExpectPicture(w, *surface, c.scale, shown);

        game.Run([&] {
            surface.reset();
            host_->DestroyWindow(w);
        });
    }
}

// Full screen through the host: the window loses its menu and frame and fills the screen, the
// frame presented at the position the host reports lands at the playfield's origin, the pointer
// maps back, and leaving puts the menu back.
TEST_F(DisplayHostTest, FullScreenThroughTheHost) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game, 320, 240);
    std::unique_ptr<PixelSurface8> surface;
    game.Run([&] {
        surface = std::make_unique<PixelSurface8>(w, 320, 240);
        surface->SetFullScreen(true);
    });
    qt::PictureWidget* picture = PictureFor(w);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(qt::test::SpinUntil([&] { return picture->window()->isFullScreen(); }));
    EXPECT_EQ(game.Run([&] { return host_->GetMenu(w); }), MenuHandle{0});
    EXPECT_TRUE(WaitCall(WM_DISPLAYCHANGE));
    test::ServeEvents(100);
    const QRect target = picture->TargetRect();
    EXPECT_EQ(target, test::FitInside(picture->size(), QSize(320, 240)));

    const std::vector<QRgb> shown = FillAndPresent(game, *surface, w, 7, 1);
    QPoint pos(-1, -1);
    picture->Sink()->LatestFrame(&pos);
    EXPECT_EQ(pos, QPoint(0, 0));
    const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    long wrong = 0;
    for (int y = target.top(); y <= target.bottom(); ++y) {
        for (int x = target.left(); x <= target.right(); ++x) {
            const QPoint c = picture->MapToClient(QPoint(x, y));
            wrong += (shot.pixel(x, y) | 0xFF000000u) != shown[c.y() * 320 + c.x()];
        }
    }
    EXPECT_EQ(wrong, 0);
    const QPoint corner = picture->mapToGlobal(target.bottomRight());
    const Point back = game.Run([&] {
        return host_->ScreenToClient(w, Point{corner.x(), corner.y()});
    });
    EXPECT_EQ(back.x, 319);
    EXPECT_EQ(back.y, 239);

    game.Run([&] { surface->SetFullScreen(false); });
    ASSERT_TRUE(qt::test::SpinUntil([&] { return !picture->window()->isFullScreen(); }));
    EXPECT_FALSE(picture->FullScreenMode());
    EXPECT_NE(game.Run([&] { return host_->GetMenu(w); }), MenuHandle{0});
    game.Run([&] {
        surface.reset();
        host_->DestroyWindow(w);
    });
}

}  // namespace
}  // namespace kivo
