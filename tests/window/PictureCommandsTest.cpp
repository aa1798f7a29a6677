// What the Qt picture of a game shows beyond its playfield: the hint over a paused game, and the
// frame Step One Frame shows.
#include <fstream>
#include <iterator>

#include "WindowSupport.h"
#include "app/Headless.h"
#include "platform/SystemMemorySurface.h"
#include "platform/qt/FrameConvert.h"
#include "tests/support/MemoryDisplayScope.h"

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
    w.Choose(2, "Full Screen");
    ASSERT_TRUE(PumpUntil([&] { return w.Picture()->FullScreenMode(); }));
    ExpectHintOver(game, FreshPicture(w), 1);
    w.Tap(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([&] { return !w.Picture()->FullScreenMode(); }));
    // The GDI-style copy shows it as well.
    w.Choose(3, "Use GDI Blitting only");
    ASSERT_TRUE(PumpUntil([] { return GdiOnly(); }));
    ExpectHintOver(game, FreshPicture(w), 1);
    w.Choose(3, "Use GDI Blitting only");
    ASSERT_TRUE(PumpUntil([] { return !GdiOnly(); }));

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
    {
        const MemoryDisplayScope memoryDisplay;
        HeadlessGame loaded;
        loaded.Load(file.string());
        const auto picture = loaded.Picture();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                EXPECT_EQ(picture[static_cast<std::size_t>(y) * 640 + x], 0u) << x << "," << y;
    }
}

// What one frame works on and leaves: the playfield's pixels, the molecules (their five fields
// one after another) and the tie-break.
struct FrameState {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> molecules;
    std::uint32_t tieBreak = 0;
};

std::vector<std::uint32_t> Fields(const Molecule* molecules, std::uint32_t count) {
    std::vector<std::uint32_t> fields;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Molecule& m = molecules[i];
        fields.insert(fields.end(), {m.flags, m.position, m.colour, m.pixel, m.under});
    }
    return fields;
}

// Read while the game waits, paused, for its next message.
FrameState StateOf(const Game* game) {
    FrameState state;
    const auto& b = Backing(game);
    state.pixels.assign(b.Bits(), b.Bits() + std::size_t{b.Width()} * b.Height());
    state.molecules = Fields(game->Engine->Molecules().data(), game->Engine->Count());
    state.tieBreak = TieBreakReg.load();
    return state;
}

// One Step of an engine of its own on a copy of the state.
FrameState OneStepOf(const FrameState& before, const Game* game) {
    ReferencePlayfield field;
    Preferences prefs;
    MelveEngine engine(1, *field.surface, prefs);
    const auto count = static_cast<std::uint32_t>(before.molecules.size() / 5);
    auto molecules = std::make_unique<Molecule[]>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t* f = &before.molecules[5 * std::size_t{i}];
        molecules[i] = Molecule{f[0], f[1], f[2], f[3], f[4]};
    }
    engine.ReplaceMolecules(std::move(molecules), count);
    engine.SetDensities(game->Engine->Densities());
    engine.SetFilterOpen(game->Engine->FilterOpen());
    engine.RefreshColours();
    auto* pixels = static_cast<std::uint8_t*>(field.surface->Lock());
    std::copy(before.pixels.begin(), before.pixels.end(), pixels);
    const std::uint32_t running = TieBreakReg.load();
    TieBreakReg.store(before.tieBreak);
    engine.Step();
    FrameState after;
    after.tieBreak = TieBreakReg.load();
    TieBreakReg.store(running);
    after.pixels.assign(pixels, pixels + before.pixels.size());
    field.surface->Unlock();
    after.molecules = Fields(engine.Molecules().data(), engine.Count());
    return after;
}

TEST(StepOneFrame, APausedGameAdvancesByExactlyOneFramePerPeriodAndShowsIt) {
    WindowGame w;
    Game* game = w.game;
    ASSERT_TRUE(game->Paused);
    // New molecules fall from the top-left corner: every frame moves some of them.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(w.Settle());
        const FrameState before = StateOf(game);
        const std::uint64_t shown = w.FramesShown();
        w.Tap(Qt::Key_Period);
        ASSERT_TRUE(w.Settle());
        ASSERT_TRUE(PumpUntil([&] { return w.FramesShown() > shown; }));
        const FrameState after = StateOf(game);
        const FrameState expected = OneStepOf(before, game);
        EXPECT_NE(after.molecules, before.molecules);
        EXPECT_EQ(after.molecules, expected.molecules);
        EXPECT_EQ(after.pixels, expected.pixels);
        EXPECT_EQ(after.tieBreak, expected.tieBreak);
        EXPECT_TRUE(game->Paused);
        // Shown at once, with the paused hint over it.
        ExpectHintOver(game, w.Image(), 1);
    }
    // The menu item does the same.
    const FrameState before = StateOf(game);
    w.Choose(2, "Step One Frame");
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(StateOf(game).molecules, OneStepOf(before, game).molecules);
}

}  // namespace
}  // namespace kivo::test
