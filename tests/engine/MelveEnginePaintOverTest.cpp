// Painting over molecules between frames: the paint lies under them and shows once they move on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "EngineScene.h"
#include "platform/Gdi.h"

namespace kivo::test {
namespace {

constexpr std::uint32_t kW = 16;
constexpr std::uint32_t kH = 24;
constexpr std::uint32_t kLineRow = 10;

// Paints the row from column 1 to kW - 2 in colour through the surface's drawing context, as
// a tool does.
std::function<void()> PaintRow(PixelSurface& surface, std::uint32_t y, platform::Colour colour) {
    return [&surface, y, colour] {
        platform::DrawingContext* dc = surface.GetDc();
        for (std::uint32_t x = 1; x + 1 < kW; ++x)
            dc->SetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), colour);
        surface.ReleaseDc();
    };
}

// Two falling columns (columns 5 and 6, rows 2 to 13), the lowest molecule first so that the
// stream falls whole, one row a frame.
void PlaceStream(EngineScene& s, platform::Colour colour) {
    std::vector<Placed> placed;
    for (std::uint32_t y = 13; y >= 2; --y)
        for (std::uint32_t x = 5; x <= 6; ++x) placed.push_back({x, y});
    s.Place(placed);
    for (std::uint32_t i = 0; i < s.engine.Count(); ++i)
        EditMolecule(s.engine, i, [&](Molecule& m) { m.colour = colour; });
    s.engine.RefreshColours();
    s.surface.Lock();
    s.engine.PaintMolecules(false);
    s.engine.PaintMolecules(true);
    s.surface.Unlock();
}

TEST(EnginePaintOver, StrokeAcrossAFallingStreamStaysWholeOnceTheMoleculesMoveOn) {
    struct Case {
        const char* name;
        platform::Colour molecules;
        std::vector<platform::Colour> strokes;  // painted one after another, between two frames
        bool wallExpected;                      // the row ends all wall, or all empty
    };
    const Case cases[] = {
        {"wall", DefaultNormalMolCol, {WallCol}, true},
        // The paint has the molecules' own colour: still taken in.
        {"wall over white molecules", WallCol, {WallCol}, true},
        {"wall, then erased", DefaultNormalMolCol, {WallCol, EmptyCol}, false},
        // Invisible molecules (colour 0) show what erasing paints: still taken in.
        {"wall, then erased, under invisible molecules", 0, {WallCol, EmptyCol}, false},
        {"up pump", DefaultNormalMolCol, {UpPumpCol}, true},
    };
    for (const int bpp : {8, 16, 32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << c.name);
            EngineScene s(bpp, kW, kH);
            s.DrawFrame();
            PlaceStream(s, c.molecules);
            s.Frames(2);  // the stream now covers rows 4 to 15
            ASSERT_EQ(s.MolY(0), 15u);
            for (const platform::Colour colour : c.strokes)
                s.engine.PaintOver(PaintRow(s.surface, kLineRow, colour));
            // The molecules on the row are drawn on top of the paint, which lies under them.
            const std::uint32_t painted = s.surface.ColourToPixel(c.strokes.back());
            std::uint32_t onRow = 0;
            for (std::uint32_t i = 0; i < s.engine.Count(); ++i) {
                if (s.MolY(i) != kLineRow) continue;
                ++onRow;
                EXPECT_EQ(s.Pixel(s.MolX(i), kLineRow), s.Mol(i).pixel);
                EXPECT_EQ(s.Mol(i).under, painted);
            }
            EXPECT_EQ(onRow, 2u);

            s.Frames(60);
            const std::uint32_t expected = c.wallExpected ? painted : 0u;
            for (std::uint32_t i = 0; i < s.engine.Count(); ++i)
                ASSERT_NE(s.MolY(i), kLineRow) << "molecule " << i << " still on the row";
            for (std::uint32_t x = 1; x + 1 < kW; ++x)
                EXPECT_EQ(s.Pixel(x, kLineRow), expected) << "column " << x;
        }
    }
}

TEST(EnginePaintOver, WithoutPaintOnlyDrawsMoleculesThatAreNotDrawn) {
    EngineScene s(8, kW, kH);
    s.DrawFrame();
    PlaceStream(s, DefaultNormalMolCol);
    s.Frames(3);
    // Every molecule drawn: nothing changes.
    const std::vector<std::uint8_t> bytes = s.Bytes();
    const std::vector<Molecule> before(s.engine.Molecules().data(),
                                       s.engine.Molecules().data() + s.engine.Count());
    s.engine.PaintOver(nullptr);
    EXPECT_EQ(s.Bytes(), bytes);
    for (std::uint32_t i = 0; i < s.engine.Count(); ++i) EXPECT_EQ(s.Mol(i).under, before[i].under);

    // New molecules are not drawn until a frame; they all share row 1, column 1, where the
    // picture holds a wall pixel. Drawn now, each takes that pixel as under, and erasing them
    // gives the picture back.
    s.SetPixel(1, 1, s.wall);
    const std::uint32_t old = s.engine.Count();
    s.engine.SetMoleculeCount(old + 5, KindChoice::Mixed);
    s.engine.PaintOver(nullptr);
    EXPECT_EQ(s.Pixel(1, 1), s.Mol(old + 4).pixel);
    for (std::uint32_t i = old; i < old + 5; ++i) EXPECT_EQ(s.Mol(i).under, s.wall) << i;
    s.engine.SetMoleculeCount(old, KindChoice::Mixed);
    EXPECT_EQ(s.Pixel(1, 1), s.wall);
}

TEST(EnginePaintOver, PaintOverMoleculesSharingAPixelLiesUnderEachOfThem) {
    EngineScene s(8, kW, kH);
    s.DrawFrame();
    s.Place({{7, 1}, {7, 1, MoleculeKind::Light}, {7, 1}});
    s.engine.PaintOver([&] {
        platform::DrawingContext* dc = s.surface.GetDc();
        dc->SetPixel(7, 1, UpPumpCol);
        s.surface.ReleaseDc();
    });
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(s.Mol(i).under, s.engine.Specials().upPump) << i;
    s.engine.SetMoleculeCount(0, KindChoice::Mixed);
    EXPECT_EQ(s.Pixel(7, 1), s.engine.Specials().upPump);
}

TEST(EnginePaintOver, PaintThatFailsPartWayKeepsWhatItPaintedAndRethrows) {
    EngineScene s(8, kW, kH);
    s.DrawFrame();
    PlaceStream(s, DefaultNormalMolCol);
    s.Frames(2);
    EXPECT_THROW(s.engine.PaintOver([&] {
        PaintRow(s.surface, kLineRow, WallCol)();
        throw std::runtime_error("tool failed");
    }),
                 std::runtime_error);
    // No mark is left on the picture; every molecule shows, the paint lies under those on it.
    for (std::uint32_t i = 0; i < s.engine.Count(); ++i) {
        EXPECT_EQ(s.Pixel(s.MolX(i), s.MolY(i)), s.Mol(i).pixel) << i;
        if (s.MolY(i) == kLineRow) {
            EXPECT_EQ(s.Mol(i).under, s.wall) << i;
        }
    }
    s.Frames(60);
    for (std::uint32_t x = 1; x + 1 < kW; ++x) EXPECT_EQ(s.Pixel(x, kLineRow), s.wall) << x;
}

}  // namespace
}  // namespace kivo::test
