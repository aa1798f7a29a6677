// Pouring molecules onto a disc's empty pixels and draining those within a disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "EngineScene.h"

namespace kivo::test {
namespace {

TEST(EnginePour, DiscPositionsAreTheClippedDisc) {
    struct Case {
        std::int32_t x, y, diameter;
        std::vector<std::uint32_t> expected;  // positions on a 10 x 8 playfield
    };
    const Case cases[] = {
        {4, 4, 0, {}},
        {4, 4, -3, {}},
        {4, 4, 1, {44}},
        // Even diameters lie between pixels: the centre and the pixels left and above it.
        {4, 4, 2, {33, 34, 43, 44}},
        {4, 4, 3, {33, 34, 35, 43, 44, 45, 53, 54, 55}},
        // 5 x 5 without its corners.
        {4, 4, 5, {23, 24, 25, 32, 33, 34, 35, 36, 42, 43, 44,
                   45, 46, 52, 53, 54, 55, 56, 63, 64, 65}},
        {0, 0, 3, {0, 1, 10, 11}},    // clipped at the top left corner
        {9, 7, 3, {68, 69, 78, 79}},  // and at the bottom right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diameter);
        EngineScene s(8, 10, 8);
        std::vector<std::uint32_t> out{99};
        s.engine.DiscPositions(c.x, c.y, c.diameter, out);
        EXPECT_EQ(out, c.expected);
    }
    // A large disc is round: its corners are left out, the middle of every edge is in.
    EngineScene s(8, 40, 40);
    std::vector<std::uint32_t> out;
    s.engine.DiscPositions(20, 20, 11, out);
    const std::set<std::uint32_t> in(out.begin(), out.end());
    EXPECT_TRUE(in.count(s.At(15, 20)) && in.count(s.At(25, 20)) && in.count(s.At(20, 15)) &&
                in.count(s.At(20, 25)));
    EXPECT_FALSE(in.count(s.At(15, 15)) || in.count(s.At(25, 25)));
}

TEST(EnginePour, PourAndDrainOnARunningGameKeepTheOthersInOrder) {
    for (const int bpp : {8, 16, 32}) {
        SCOPED_TRACE(bpp);
        EngineScene s(bpp, 40, 30);
        s.DrawFrame();
        s.Row(10, 20, 20, s.engine.Specials().upPump);
        s.Place({{3, 3}, {30, 25}, {36, 5, MoleculeKind::Light}, {12, 12}});
        s.Frames(5);
        const std::vector<std::uint8_t> picture = s.PictureWithoutMolecules();
        std::vector<Molecule> before(s.engine.Molecules().data(),
                                     s.engine.Molecules().data() + s.engine.Count());

        // A wall pixel and a molecule in the disc are not empty: nothing is poured there.
        const std::int32_t cx = static_cast<std::int32_t>(s.MolX(3));
        const std::int32_t cy = static_cast<std::int32_t>(s.MolY(3));
        std::vector<std::uint32_t> positions;
        s.engine.DiscPositions(cx, cy, 5, positions);
        const std::uint32_t wallAt =
            s.Mol(3).position == positions.front() ? positions.back() : positions.front();
        s.SetPixel(s.X(wallAt), s.Y(wallAt), s.wall);
        std::vector<std::uint32_t> empty;
        for (const std::uint32_t p : positions)
            if (s.Pixel(s.X(p), s.Y(p)) == 0) empty.push_back(p);
        positions.push_back(positions.front());  // a repeated position is poured once
        s.engine.KeepEmptyPositions(positions);
        EXPECT_EQ(positions, empty);
        EXPECT_EQ(std::count(positions.begin(), positions.end(), s.Mol(3).position), 0);
        EXPECT_EQ(std::count(positions.begin(), positions.end(), wallAt), 0);

        const std::uint32_t added = s.engine.AddMolecules(positions, KindChoice::Mixed, 1);
        ASSERT_EQ(added, positions.size());
        ASSERT_EQ(s.engine.Count(), before.size() + added);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(
                std::memcmp(&s.Mol(static_cast<std::uint32_t>(i)), &before[i], sizeof(Molecule)), 0)
                << i;
        for (std::uint32_t k = 0; k < added; ++k) {
            const Molecule& m = s.Mol(static_cast<std::uint32_t>(before.size() + k));
            const bool light = (1 + k) % 2 == 1;  // Mixed alternates from the start index
            EXPECT_EQ(m.Kind(), light ? MoleculeKind::Light : MoleculeKind::Normal);
            EXPECT_EQ(m.colour, light ? s.prefs.LightMolCol : s.prefs.NormalMolCol);
            EXPECT_EQ(m.pixel, s.surface.ColourToPixel(m.colour));
            EXPECT_EQ(m.position, positions[k]);
            EXPECT_EQ(m.under, 0u);
            EXPECT_EQ(s.Pixel(s.X(m.position), s.Y(m.position)), m.pixel);  // drawn
        }
        s.Frames(20);

        // Draining a disc takes exactly the molecules in it; then draining everything brings
        // the picture back.
        const std::uint32_t total = s.engine.Count();
        std::uint32_t inside = 0;
        for (std::uint32_t i = 0; i < total; ++i)
            inside += MelveEngine::InDisc(s.MolX(i), s.MolY(i), cx, cy, 7) ? 1 : 0;
        EXPECT_EQ(s.engine.RemoveMoleculesIn(cx, cy, 7), inside);
        EXPECT_EQ(s.engine.Count(), total - inside);
        for (std::uint32_t i = 0; i < s.engine.Count(); ++i)
            EXPECT_FALSE(MelveEngine::InDisc(s.MolX(i), s.MolY(i), cx, cy, 7));
        s.engine.RemoveMoleculesIn(20, 15, 200);
        EXPECT_EQ(s.engine.Count(), 0u);
        s.SetPixel(s.X(wallAt), s.Y(wallAt), 0);
        EXPECT_EQ(s.Bytes(), picture);
    }
}

TEST(EnginePour, DrainKeepsTheOrderOfTheMoleculesOutside) {
    EngineScene s(8, 20, 10);
    s.Place({{2, 2}, {10, 5}, {3, 2}, {11, 5, MoleculeKind::Light}, {4, 2}, {18, 8}});
    EXPECT_EQ(s.engine.RemoveMoleculesIn(10, 5, 3), 2u);
    ASSERT_EQ(s.engine.Count(), 4u);
    const std::uint32_t xs[] = {2, 3, 4, 18};
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s.MolX(i), xs[i]) << i;
    EXPECT_EQ(s.engine.RemoveMoleculesIn(10, 5, 0), 0u);
    EXPECT_EQ(s.engine.Count(), 4u);
}

TEST(EnginePour, DrainRestoresThePictureUnderTheMolecules) {
    EngineScene s(8, 20, 10);
    s.Place({{5, 5}, {6, 5}, {7, 5}});
    // Paint taken under a molecule (a tool drew over it) comes back; molecules stacked on one
    // pixel give back the picture's own pixel whatever their order.
    EditMolecule(s.engine, 1, [&](Molecule& m) { m.under = s.engine.Specials().leftPump; });
    EditMolecule(s.engine, 2, [&](Molecule& m) {
        m.position = s.At(5, 5);
        m.under = s.engine.Molecules()[0].pixel;
    });
    s.SetPixel(5, 5, s.engine.Molecules()[2].pixel);
    s.engine.RemoveMoleculesIn(6, 5, 5);
    EXPECT_EQ(s.engine.Count(), 0u);
    EXPECT_EQ(s.Pixel(5, 5), 0u);
    EXPECT_EQ(s.Pixel(6, 5), s.engine.Specials().leftPump);

    // Molecules just added by a count change are not drawn yet: draining them leaves the wall
    // they lie on.
    s.SetPixel(1, 1, s.wall);
    s.engine.SetMoleculeCount(4, KindChoice::Mixed);
    EXPECT_EQ(s.engine.RemoveMoleculesIn(1, 1, 1), 4u);
    EXPECT_EQ(s.Pixel(1, 1), s.wall);
}

TEST(EnginePour, PourKindsFollowTheChoiceAndStopAtTheLimit) {
    struct Case {
        KindChoice choice;
        std::uint32_t startIndex;
        std::vector<MoleculeKind> kinds;
    };
    using K = MoleculeKind;
    const Case cases[] = {
        {KindChoice::Normal, 1, {K::Normal, K::Normal, K::Normal}},
        {KindChoice::Light, 0, {K::Light, K::Light, K::Light}},
        {KindChoice::Mixed, 0, {K::Normal, K::Light, K::Normal}},
        {KindChoice::Mixed, 7, {K::Light, K::Normal, K::Light}},
    };
    for (const Case& c : cases) {
        EngineScene s(8, 10, 10);
        // Positions off the playfield are skipped without taking a kind.
        EXPECT_EQ(s.engine.AddMolecules({11, 100, 12, 5000, 13}, c.choice, c.startIndex), 3u);
        ASSERT_EQ(s.engine.Count(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(s.Mol(i).Kind(), c.kinds[i]) << i;
    }

    EngineScene s(8, 400, 300);
    s.engine.SetMoleculeCount(kMaxMolecules - 2, KindChoice::Mixed);
    EXPECT_EQ(s.engine.AddMolecules({500, 501, 502, 503}, KindChoice::Light, 0), 2u);
    EXPECT_EQ(s.engine.Count(), kMaxMolecules);
    EXPECT_EQ(s.Mol(kMaxMolecules - 1).position, 501u);
    EXPECT_EQ(s.engine.AddMolecules({600}, KindChoice::Light, 0), 0u);
    EXPECT_EQ(s.engine.Count(), kMaxMolecules);
    EXPECT_EQ(s.Pixel(0, 2), 0u);  // position 600 stayed empty
}

}  // namespace
}  // namespace kivo::test
