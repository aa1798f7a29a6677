// What the picture of a game shows beyond its playfield and the commands about single pictures:
// the hint over a paused game, Step One Frame and Export Picture.
#include <fstream>
#include <iterator>

#include "WindowSupport.h"
#include "app/Headless.h"
#include "platform/SystemMemorySurface.h"
#include "platform/qt/FrameConvert.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHintText = "Paused - press P to start, F1 for help";

const platform::SystemMemorySurface& Backing(const Game* game) {
    return dynamic_cast<const platform::SystemMemorySurface&>(*game->Surface->BackingSurface);
}

// The surface's own pixels at (x, y) as the picture shows them (0xFFRRGGBB).
std::uint32_t Shown(const Game* game, int x, int y) {
    const auto& b = Backing(game);
    return platform::qt::DisplayPixel(
        b.ValueAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), b.Bpp(),
        game->Surface->PaletteEntries.get());
}

// A picture shown anew, after everything sent so far.
QImage FreshPicture(WindowGame& w) {
    EXPECT_TRUE(w.Settle());
    const std::uint64_t frames = w.FramesShown();
    GuiHost().InvalidateRect(w.game->Window, nullptr, false);
    EXPECT_TRUE(PumpUntil([&] { return w.FramesShown() > frames; }));
    return w.Image();
}

// Compares a picture of a paused game with its surface: equal everywhere but in the hint's box,
// where the hint shows; the box lies at the bottom-left inside the white frame.
void ExpectHintOver(const Game* game, const QImage& picture, int scale) {
    ASSERT_EQ(picture.size(), QSize(640 * scale, 480 * scale));
    const QRect box = platform::qt::HintBox(picture.size(), scale, kHintText);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.left(), scale);
    EXPECT_LT(box.left(), 8 * scale);
    EXPECT_LE(box.bottom(), picture.height() - 1 - scale);
    EXPECT_GT(box.bottom(), picture.height() - 8 * scale);
    std::set<std::uint32_t> hintColours;
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t shown = picture.pixel(x, y);
            const std::uint32_t own = Shown(game, x / scale, y / scale);
            if (box.contains(x, y)) {
                hintColours.insert(shown);
                differing += shown != own ? 1 : 0;
            } else if (shown != own) {
                ADD_FAILURE() << "picture differs from the surface at " << x << "," << y;
                return;
            }
        }
    EXPECT_GE(hintColours.size(), 2u);  // text on a box
    EXPECT_GT(differing, box.width() * box.height() / 2);
}

TEST(PausedHint, ShowsOverThePausedPictureAtEverySizeAndNeverInThePixels) {
    CurrentDirectory dir;
    WindowGame w;
    Game* game = w.game;
    ASSERT_TRUE(game->Paused);
    EXPECT_EQ(platform::qt::SinkFor(game->Window)->Hint(), kHintText);
    ExpectHintOver(game, FreshPicture(w), 1);
    // The pixels under the box are the playfield's own: black inside the frame.
    const QRect box = platform::qt::HintBox(QSize(640, 480), 1, kHintText);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ASSERT_EQ(Backing(game).ValueAt(x, y), 0u) << x << "," << y;

    // Double size and full screen (whose frames are at single size, fitted by the window).
    w.Tap(Qt::Key_D);
    ASSERT_TRUE(PumpUntil([&] { return w.Image().size() == QSize(1280, 960); }));
    ExpectHintOver(game, FreshPicture(w), 2);
    w.Tap(Qt::Key_D);
    ASSERT_TRUE(PumpUntil([&] { return w.Image().size() == QSize(640, 480); }));
    w.Choose(1, "Full Screen");
    ASSERT_TRUE(PumpUntil([&] { return w.Picture()->FullScreenMode(); }));
    ExpectHintOver(game, FreshPicture(w), 1);
    w.Tap(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([&] { return !w.Picture()->FullScreenMode(); }));

    // Running, it goes; paused again, it comes back at once.
    w.Tap(Qt::Key_P);
    const std::uint64_t frames = w.FramesShown();
    ASSERT_TRUE(PumpUntil([&] { return !game->Paused && w.FramesShown() > frames + 5; }));
    EXPECT_EQ(platform::qt::SinkFor(game->Window)->Hint(), "");
    const QImage running = w.Image();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ASSERT_EQ(running.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
    w.Tap(Qt::Key_P);
    ASSERT_TRUE(PumpUntil([&] { return game->Paused; }));
    ASSERT_TRUE(
        PumpUntil([&] { return (w.Image().pixel(box.left(), box.top()) & 0xFFFFFFu) != 0; }));
    ExpectHintOver(game, FreshPicture(w), 1);

    // A saved game has none of it.
    const fs::path file = dir.Path() / "paused.kivogame";
    GuiHost().Answers().PushFile(file.string());
    w.Tap(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(file); }));
    ASSERT_TRUE(w.Settle());
    platform::MemoryDisplayDriver memory;
    platform::DisplayDriver& previous = platform::Display();
    platform::InstallDisplay(&memory);
    {
        HeadlessGame loaded;
        loaded.Load(file.string());
        const auto picture = loaded.Picture();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                EXPECT_EQ(picture[static_cast<std::size_t>(y) * 640 + x], 0u) << x << "," << y;
    }
    platform::InstallDisplay(&previous);
}

}  // namespace
}  // namespace kivo::test
