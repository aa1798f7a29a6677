// The movement rules of a frame: falling, sideways choice, pumps, filters, wrap, density jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineScene.h"

namespace kivo::test {
namespace {

constexpr std::uint32_t kW = 16;
constexpr std::uint32_t kH = 12;

TEST(EngineStep, FallsOneRowPerFrameThenSidewaysByTheRegister) {
    EngineScene s(8, kW, kH);
    s.DrawFrame();
    s.Place({{8, 2}});
    const std::uint32_t pixel = s.Mol(0).pixel;
    for (std::uint32_t y = 3; y <= kH - 2; ++y) {
        s.Frame();
        ASSERT_EQ(s.MolX(0), 8u);
        ASSERT_EQ(s.MolY(0), y);
        EXPECT_EQ(s.Pixel(8, y), pixel);
        EXPECT_EQ(s.Pixel(8, y - 1), 0u);
    }

    // On the floor with both sides free: left, left, left, right from a fresh register.
    TieBreakReg.store(kTieBreakInitial);
    const std::uint32_t expectX[] = {7, 6, 5, 6};
    const std::uint32_t expectReg[] = {0x2468ACF0, 0x48D159E0, 0x91A2B3C0, 0x3EC24CC1};
    for (int i = 0; i < 4; ++i) {
        s.Frame();
        EXPECT_EQ(s.MolY(0), kH - 2);
        EXPECT_EQ(s.MolX(0), expectX[i]) << "decision " << i;
        EXPECT_EQ(TieBreakReg.load(), expectReg[i]) << "decision " << i;
    }
    EXPECT_EQ(kTieBreakInitial, 0x12345678u);
}

enum class Dir { Down, Left, Right, Up };

// Which target pixels a molecule may enter in each direction, kind and filter state.
TEST(EngineStep, PassabilityOfEveryTargetInEveryDirection) {
    EngineScene probe(8, kW, kH);
    MelveEngine& e = probe.engine;
    const std::uint32_t normalPixel = probe.surface.ColourToPixel(DefaultNormalMolCol);
    const std::vector<std::uint32_t> specials = {e.Specials().upPump,
                                                 e.Specials().leftPump,
                                                 e.Specials().rightPump,
                                                 e.Specials().filter,
                                                 e.Specials().lightFilter,
                                                 e.Specials().normalFilter,
                                                 probe.wall,
                                                 normalPixel};
    for (std::size_t i = 0; i < specials.size(); ++i) {
        ASSERT_NE(specials[i], 0u);
        for (std::size_t j = i + 1; j < specials.size(); ++j) {
            ASSERT_NE(specials[i], specials[j]) << i << " " << j;
        }
    }

    struct Target {
        const char* name;
        std::uint32_t value;
        // Allowed for Normal molecules with the filter closed, per direction Down Left Right Up;
        // 'f' means only while filterOpen, 'n'/'l' only for Normal / Light molecules.
        const char* rule;
    };
    const Target targets[] = {
        {"empty", 0, "yyyy"},
        {"up pump", e.Specials().upPump, "-yyy"},
        {"left pump", e.Specials().leftPump, "yy-y"},
        {"right pump", e.Specials().rightPump, "y-yy"},
        {"filter", e.Specials().filter, "ffff"},
        {"light filter", e.Specials().lightFilter, "nnnn"},
        {"normal filter", e.Specials().normalFilter, "llll"},
        {"wall", probe.wall, "----"},
        {"molecule", normalPixel, "----"},
    };
    const Dir dirs[] = {Dir::Down, Dir::Left, Dir::Right, Dir::Up};
    for (const Target& t : targets) {
        for (int d = 0; d < 4; ++d) {
            for (const MoleculeKind kind : {MoleculeKind::Normal, MoleculeKind::Light}) {
                for (const bool open : {false, true}) {
                    EngineScene s(8, kW, kH);
                    s.DrawFrame();
                    s.engine.SetFilterOpen(open);
                    // A molecule boxed in by walls, one neighbour replaced by the target.
                    const std::uint32_t x = 8, y = 5;
                    s.SetPixel(x, y + 1, s.wall);
                    s.SetPixel(x - 1, y, s.wall);
                    s.SetPixel(x + 1, y, s.wall);
                    s.SetPixel(x, y - 1, s.wall);
                    std::uint32_t tx = x, ty = y;
                    switch (dirs[d]) {
                        case Dir::Down:
                            ty = y + 1;
                            break;
                        case Dir::Left:
                            tx = x - 1;
                            break;
                        case Dir::Right:
                            tx = x + 1;
                            break;
                        case Dir::Up:
                            ty = y - 1;
                            break;
                    }
                    s.SetPixel(tx, ty, t.value);
                    s.Place({{x, y, kind}});
                    s.Frame();
                    const char r = t.rule[d];
                    const bool expect = r == 'y' || (r == 'f' && open) ||
                                        (r == 'n' && kind == MoleculeKind::Normal) ||
                                        (r == 'l' && kind == MoleculeKind::Light);
                    const bool moved = s.Mol(0).position == s.At(tx, ty);
                    EXPECT_EQ(moved, expect) << t.name << " dir " << d << " light "
                                             << (kind == MoleculeKind::Light) << " open " << open;
                    if (moved) {
                        EXPECT_EQ(s.Mol(0).under, t.value) << t.name;
                        EXPECT_EQ(s.Pixel(x, y), 0u);
                    } else {
                        EXPECT_EQ(s.Mol(0).position, s.At(x, y)) << t.name;
                        EXPECT_EQ(s.Pixel(tx, ty), t.value);
                    }
                }
            }
        }
    }
}

// A molecule on a floor with one side free, standing on nothing or on a horizontal pump.
TEST(EngineStep, HorizontalPumpsForbidTheirReverseDirection) {
    struct Case {
        const char* stand;  // "none", "left", "right"
        bool rightFree;
        std::uint32_t expectX;
    };
    const Case cases[] = {
        {"none", true, 9},  {"left", true, 8},   {"right", true, 9},
        {"none", false, 7}, {"right", false, 8}, {"left", false, 7},
    };
    for (const Case& c : cases) {
        EngineScene s(8, kW, kH);
        s.DrawFrame();
        const std::uint32_t standValue =
            std::string(c.stand) == "left"    ? s.engine.Specials().leftPump
            : std::string(c.stand) == "right" ? s.engine.Specials().rightPump
                                              : 0u;
        s.SetPixel(8, 4, s.wall);
        s.SetPixel(8, 6, s.wall);
        s.SetPixel(c.rightFree ? 7 : 9, 5, s.wall);
        s.SetPixel(8, 5, standValue);
        s.Place({{8, 5}});
        s.Frame();
        EXPECT_EQ(s.MolX(0), c.expectX) << c.stand << " rightFree " << c.rightFree;
        EXPECT_EQ(s.MolY(0), 5u);
        if (c.expectX != 8) {
            EXPECT_EQ(s.Pixel(8, 5), standValue) << "the pixel left behind is restored";
        }
    }
}

// A horizontal line of a filter colour across the playfield, a molecule dropped on it.
TEST(EngineStep, FiltersHoldOrPassByKindAndState) {
    enum Filter { Light, Normal, Both };
    struct Case {
        Filter filter;
        MoleculeKind kind;
        bool open;
        bool passes;
    };
    const Case cases[] = {
        {Light, MoleculeKind::Normal, false, true},   {Light, MoleculeKind::Light, false, false},
        {Normal, MoleculeKind::Normal, false, false}, {Normal, MoleculeKind::Light, false, true},
        {Both, MoleculeKind::Normal, false, false},   {Both, MoleculeKind::Light, false, false},
        {Both, MoleculeKind::Normal, true, true},     {Both, MoleculeKind::Light, true, true},
        {Light, MoleculeKind::Light, true, false},    {Normal, MoleculeKind::Normal, true, false},
    };
    for (const Case& c : cases) {
        EngineScene s(8, kW, kH);
        s.DrawFrame();
        const std::uint32_t value = c.filter == Light    ? s.engine.Specials().lightFilter
                                    : c.filter == Normal ? s.engine.Specials().normalFilter
                                                         : s.engine.Specials().filter;
        s.Row(1, kW - 2, 6, value);
        s.engine.SetFilterOpen(c.open);
        s.Place({{8, 2, c.kind}});
        s.Frames(30);
        const std::uint32_t expectY = c.passes ? kH - 2 : 5;
        EXPECT_EQ(s.MolY(0), expectY) << "filter " << c.filter << " light "
                                      << (c.kind == MoleculeKind::Light) << " open " << c.open;
        for (std::uint32_t x = 1; x <= kW - 2; ++x) {
            EXPECT_EQ(s.Pixel(x, 6), value) << "filter line intact at " << x;
        }
    }
}

// A one-wide up pump as the tool paints it (Size 3: white, pump, white) in a shaft.
TEST(EngineStep, UpPumpTakesFromBelowAndLiftsOneRowPerFrame) {
    EngineScene s(8, kW, kH);
    s.DrawFrame();
    const std::uint32_t up = s.engine.Specials().upPump;
    for (std::uint32_t y = 3; y <= 8; ++y) {
        s.SetPixel(7, y, s.wall);
        s.SetPixel(8, y, up);
        s.SetPixel(9, y, s.wall);
    }
    // Enters from below: boxed in below and at the sides.
    s.SetPixel(7, 9, s.wall);
    s.SetPixel(9, 9, s.wall);
    s.SetPixel(8, 10, s.wall);
    s.Place({{8, 9}});
    for (std::uint32_t y = 8; y >= 2; --y) {
        s.Frame();
        ASSERT_EQ(s.MolX(0), 8u);
        ASSERT_EQ(s.MolY(0), y);
    }
    for (std::uint32_t y = 3; y <= 8; ++y) {
        EXPECT_EQ(s.Pixel(8, y), up) << "pump restored at row " << y;
    }
    // Out at the top: it does not fall back into the pump but spreads sideways on it.
    s.Frame();
    EXPECT_EQ(s.MolY(0), 2u);
    EXPECT_NE(s.MolX(0), 8u);
}

// An up pump block as dragged with the tool (rows of white, pump, pump, white) in a pool.
TEST(EngineStep, UpPumpInAPoolLetsMoleculesOutAtItsTop) {
    const std::uint32_t w = 24, h = 20;
    EngineScene s(8, w, h);
    s.DrawFrame();
    const std::uint32_t up = s.engine.Specials().upPump;
    for (std::uint32_t y = 6; y <= 14; ++y) {
        s.SetPixel(10, y, s.wall);
        s.Row(11, 12, y, up);
        s.SetPixel(13, y, s.wall);
    }
    const std::vector<std::uint8_t> picture = s.Bytes();
    std::vector<Placed> pool = {{11, 15}};  // tracked: index 0
    for (std::uint32_t y = 12; y <= h - 2; ++y) {
        for (std::uint32_t x = 1; x <= w - 2; ++x) {
            if (s.Pixel(x, y) == 0 && !(x == 11 && y == 15)) {
                pool.push_back({x, y});
            }
        }
    }
    s.Place(pool);
    for (std::uint32_t y = 14; y >= 5; --y) {
        s.Frame();
        ASSERT_EQ(s.MolY(0), y);
        ASSERT_EQ(s.MolX(0), 11u);
    }
    s.Frame();
    EXPECT_EQ(s.MolY(0), 5u) << "stays on the pump's top";
    s.Frames(200);
    // Nothing lost or duplicated; the picture under the liquid is intact.
    std::vector<std::uint32_t> positions;
    for (std::uint32_t i = 0; i < s.engine.Count(); ++i) {
        positions.push_back(s.Mol(i).position);
    }
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end());
    EXPECT_EQ(s.PictureWithoutMolecules(), picture);
}

// A horizontal pump band as the vertical pump tools paint it: a white top row, two pump rows,
// a white bottom row. The molecule is carried through and falls out at the far end.
TEST(EngineStep, PumpBandsCarryMoleculesToTheirOutlet) {
    const std::uint32_t w = 24, h = 14;
    for (const bool leftPump : {true, false}) {
        EngineScene s(8, w, h);
        s.DrawFrame();
        const std::uint32_t pump =
            leftPump ? s.engine.Specials().leftPump : s.engine.Specials().rightPump;
        // Mirror the scene for the right pump.
        const auto mx = [&](std::uint32_t x) { return leftPump ? x : w - 1 - x; };
        for (std::uint32_t x = 6; x <= 15; ++x) {
            s.SetPixel(mx(x), 5, s.wall);
            s.SetPixel(mx(x), 6, pump);
            s.SetPixel(mx(x), 7, pump);
            s.SetPixel(mx(x), 8, s.wall);
        }
        // The inlet: two molecules in a channel beside the band, the tracked one first; the
        // second one follows it in and keeps it from turning back.
        for (const std::uint32_t x : {16u, 17u}) {
            s.SetPixel(mx(x), 6, s.wall);
            s.SetPixel(mx(x), 8, s.wall);
        }
        s.SetPixel(mx(18), 7, s.wall);
        const std::vector<std::uint8_t> picture = s.Bytes();
        s.Place({{mx(16), 7}, {mx(17), 7}});
        for (std::uint32_t x = 15; x >= 5; --x) {
            s.Frame();
            ASSERT_EQ(s.MolY(0), 7u) << "pump " << leftPump;
            ASSERT_EQ(s.MolX(0), mx(x)) << "pump " << leftPump;
        }
        s.Frame();
        EXPECT_EQ(s.MolY(0), 8u) << "falls out of the outlet";
        EXPECT_EQ(s.PictureWithoutMolecules(), picture) << "the band is intact behind them";
    }
}

TEST(EngineStep, ErasedBottomRowWrapsToRowOneExceptAtColumnZero) {
    const std::uint32_t w = 12, h = 10;
    EngineScene s(8, w, h);
    s.DrawFrame();
    s.Row(0, w - 1, h - 1, 0);  // bottom row erased
    s.Column(0, 1, h - 1, 0);   // and the left column
    s.Place({{5, h - 3}, {0, h - 3}});
    s.Frame();
    EXPECT_EQ(s.MolY(0), h - 2);
    EXPECT_EQ(s.MolY(1), h - 2);
    s.Frame();
    EXPECT_EQ(s.Mol(0).position, s.At(5, 1)) << "reappears in row 1 in the same frame";
    EXPECT_EQ(s.Mol(1).position, s.At(0, h - 1)) << "column 0 enters the bottom row";
    EXPECT_EQ(s.Pixel(5, h - 1), 0u);
    EXPECT_EQ(s.Pixel(5, h - 2), 0u);
    EXPECT_EQ(s.Pixel(5, 1), s.Mol(0).pixel);
    s.Frame();
    EXPECT_EQ(s.Mol(0).position, s.At(5, 2));
}

// A Light molecule at the bottom of a walled column; the column above it is described from
// the pixel directly above upwards: N a Normal molecule's pixel, L its own pixel, W raw 255.
TEST(EngineStep, DensityJump) {
    const std::uint32_t w = 12, h = 14;
    struct Case {
        const char* column;
        bool densities;
        MoleculeKind kind;
        int expectY;  // -1: stays
    };
    const Case cases[] = {
        {"NNN", true, MoleculeKind::Light, 8},
        {"NLN", true, MoleculeKind::Light, 8},
        {"LLL", true, MoleculeKind::Light, -1},
        {"NLL", true, MoleculeKind::Light, -1},  // the pixel directly above is not examined
        {"N", true, MoleculeKind::Light, -1},    // nothing passed over differs
        {"NWN", true, MoleculeKind::Light, -1},
        {"NNW", true, MoleculeKind::Light, -1},
        {"NNNNNNNNNNN", true, MoleculeKind::Light, -1},  // liquid up to row 1: no landing
        {"NNNNNNNNNN", true, MoleculeKind::Light, 1},    // lands in row 1
        {"NNN", false, MoleculeKind::Light, -1},
        {"NNN", true, MoleculeKind::Normal, -1},
    };
    for (const Case& c : cases) {
        EngineScene s(8, w, h);
        s.DrawFrame();
        ASSERT_EQ(s.wall, 255u);
        const std::uint32_t x = 5, y = h - 2;
        s.Column(x - 1, 1, h - 2, s.wall);
        s.Column(x + 1, 1, h - 2, s.wall);
        s.Place({{x, y, c.kind}});
        const std::uint32_t own = s.Mol(0).pixel;
        const std::uint32_t normal = s.surface.ColourToPixel(s.prefs.NormalMolCol);
        const std::string column = c.column;
        for (std::size_t i = 0; i < column.size(); ++i) {
            const std::uint32_t v = column[i] == 'N' ? normal : column[i] == 'L' ? own : 255u;
            s.SetPixel(x, y - 1 - static_cast<std::uint32_t>(i), v);
        }
        const std::vector<std::uint8_t> before = s.PictureWithoutMolecules();
        s.engine.SetDensities(c.densities);
        s.Frame();
        const std::uint32_t expectY = c.expectY < 0 ? y : static_cast<std::uint32_t>(c.expectY);
        EXPECT_EQ(s.Mol(0).position, s.At(x, expectY)) << c.column << " densities " << c.densities;
        EXPECT_EQ(s.PictureWithoutMolecules(), before) << c.column;
    }
}

TEST(EngineStep, DensityJumpNeverStartsAboveRowOne) {
    const std::uint32_t w = 12, h = 10;
    struct Case {
        std::uint32_t y;                    // the Light molecule's row
        bool eraseTopRow;                   // row 0 empty instead of the frame
        std::vector<std::uint32_t> normal;  // rows above it holding Normal pixels
        std::uint32_t expectY;
    };
    const Case cases[] = {
        {1, false, {}, 1},    {2, false, {1}, 2},    {2, true, {1}, 2},
        {3, true, {2, 1}, 3}, {4, false, {3, 2}, 1},
    };
    for (const Case& c : cases) {
        EngineScene s(8, w, h);
        s.DrawFrame();
        if (c.eraseTopRow) {
            s.Row(0, w - 1, 0, 0);
        }
        const std::uint32_t x = 5;
        s.Column(x - 1, 1, h - 2, s.wall);
        s.Column(x + 1, 1, h - 2, s.wall);
        s.SetPixel(x, c.y + 1, s.wall);
        s.Place({{x, c.y, MoleculeKind::Light}});
        const std::uint32_t normal = s.surface.ColourToPixel(s.prefs.NormalMolCol);
        for (const std::uint32_t y : c.normal) {
            s.SetPixel(x, y, normal);
        }
        s.engine.SetDensities(true);
        s.Frame();
        EXPECT_EQ(s.MolY(0), c.expectY) << "row " << c.y << " erased top " << c.eraseTopRow;
        EXPECT_EQ(s.MolX(0), x);
    }
}

}  // namespace
}  // namespace kivo::test
