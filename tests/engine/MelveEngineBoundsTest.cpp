// The engine never touches memory outside the surface, and the step specialised for each
// depth leaves exactly what the generic step through the surface's operations leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "EngineScene.h"

namespace kivo::test {
namespace {

// Molecules on every edge pixel of a surface without a frame (run under AddressSanitizer:
// a read or write beyond the pixel buffer is reported).
TEST(EngineBounds, MoleculesOnEveryEdgeOfAnUnframedSurface) {
    for (const int bpp : {8, 16, 32}) {
        for (const bool densities : {false, true}) {
            EngineScene s(bpp, 9, 7);
            std::vector<Placed> edge;
            for (std::uint32_t y = 0; y < s.H(); ++y) {
                for (std::uint32_t x = 0; x < s.W(); ++x) {
                    if (x == 0 || y == 0 || x == s.W() - 1 || y == s.H() - 1) {
                        edge.push_back(
                            {x, y, edge.size() % 2 ? MoleculeKind::Light : MoleculeKind::Normal});
                    }
                }
            }
            s.Place(edge);
            s.engine.SetDensities(densities);
            const std::uint32_t n = s.W() * s.H();
            for (int f = 0; f < 60; ++f) {
                s.Frame();
                s.Frame(true);
                for (std::uint32_t i = 0; i < s.engine.Count(); ++i) {
                    ASSERT_LT(s.Mol(i).position, n) << "bpp " << bpp << " frame " << f;
                }
            }
        }
    }
}

TEST(EngineBounds, TinySurfacesAndPositionsOffThePicture) {
    struct Size {
        std::uint32_t w, h;
    };
    for (const int bpp : {8, 16, 32}) {
        for (const Size size : {Size{1, 1}, Size{1, 6}, Size{6, 1}, Size{2, 2}, Size{3, 3}}) {
            EngineScene s(bpp, size.w, size.h, 4);  // new molecules at w + 1, maybe off it
            const std::uint32_t n = size.w * size.h;
            s.engine.SetMoleculeCount(8, KindChoice::Mixed);
            s.engine.PlaceMolecule(4, n);
            s.engine.PlaceMolecule(5, n + size.w);
            s.engine.PlaceMolecule(6, 0xFFFFFFFFu);
            s.engine.PlaceMolecule(7, n - 1);
            s.engine.SetDensities(true);
            for (int f = 0; f < 20; ++f) {
                s.Frame();
                s.Frame(true);
            }
            EXPECT_EQ(s.Mol(4).position, n);
            EXPECT_EQ(s.Mol(5).position, n + size.w);
            EXPECT_EQ(s.Mol(6).position, 0xFFFFFFFFu);
            for (std::uint32_t i = 0; i < s.engine.Count(); ++i) {
                const std::uint32_t p = s.Mol(i).position;
                EXPECT_TRUE(p < n || i == 4 || i == 5 || i == 6 || (i < 4 && p == size.w + 1))
                    << "molecule " << i << " at " << p;
            }
            s.surface.Lock();
            s.engine.PaintMolecules(false);
            s.engine.PaintMolecules(true);
            s.surface.Unlock();
            s.engine.Resize(size.w + 3, size.h + 2);
            s.Frame();
            s.engine.SetMoleculeCount(0, KindChoice::Mixed);
        }
    }
}

// Builds a random scene on one engine and copies it to another of the same depth.
struct SceneOptions {
    int bpp;
    std::uint32_t w, h;
    enum Frame { Full, NoBottom, None } frame;
    bool pour;       // start from the new game's molecules at row 1, column 1 and add more
    bool densities;  // densities on (toggled now and then)
    std::uint32_t placed;
};

void BuildScene(EngineScene& s, const SceneOptions& o, std::mt19937& rng) {
    const auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    MelveEngine& e = s.engine;
    const std::uint32_t values[] = {s.wall,
                                    e.Specials().upPump,
                                    e.Specials().leftPump,
                                    e.Specials().rightPump,
                                    e.Specials().filter,
                                    e.Specials().lightFilter,
                                    e.Specials().normalFilter,
                                    255u,
                                    1u};
    // Lines of walls, pumps and filters.
    for (int k = 0; k < 14; ++k) {
        const std::uint32_t v = values[pick(0, 8)];
        const std::uint32_t x = pick(0, o.w - 1), y = pick(2, o.h - 1);
        const std::uint32_t len = pick(2, o.w / 2);
        for (std::uint32_t i = 0; i < len && x + i < o.w; ++i) {
            s.SetPixel(x + i, y, v);
        }
    }
    // Up pump blocks and pump bands as the tools paint them.
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t x = pick(1, o.w - 8) & ~1u, y = pick(o.h / 3, o.h - 3);
        for (std::uint32_t r = 0; r < 6 && y + r < o.h; ++r) {
            s.SetPixel(x, y + r, s.wall);
            s.Row(x + 1, x + 4, y + r, e.Specials().upPump);
            s.SetPixel(x + 5, y + r, s.wall);
        }
        const std::uint32_t bx = pick(1, o.w - 12), by = pick(o.h / 3, o.h - 2);
        const std::uint32_t pump = k % 2 ? e.Specials().leftPump : e.Specials().rightPump;
        for (std::uint32_t c = bx; c < bx + 10; ++c) {
            s.SetPixel(c, by, s.wall);
            s.SetPixel(c, by - 1, pump);
            s.SetPixel(c, by - 2, pump);
            s.SetPixel(c, by - 3, s.wall);
        }
    }
    if (o.frame != SceneOptions::None) {
        s.DrawFrame();
        if (o.frame == SceneOptions::NoBottom) {
            s.Row(0, o.w - 1, o.h - 1, 0);
            s.Column(0, o.h / 2, o.h - 1, 0);
        }
    }
    std::vector<Placed> placed;
    for (std::uint32_t i = 0; i < o.placed; ++i) {
        const std::uint32_t x = pick(0, o.w - 1), y = pick(0, o.h - 1);
        if (s.Pixel(x, y) == 0) {
            placed.push_back({x, y, pick(0, 1) ? MoleculeKind::Light : MoleculeKind::Normal});
        }
    }
    s.Place(placed);
    if (o.pour) {
        e.SetMoleculeCount(e.Count() + 100, KindChoice::Mixed);
    }
    if (e.Count() > 3) {
        EditMolecule(e, e.Count() / 2, [](Molecule& m) { m.colour = 0; });  // an invisible molecule
        e.RefreshColours();
    }
    e.SetDensities(o.densities);
}

void CloneScene(EngineScene& from, EngineScene& to) {
    const std::size_t bytes = static_cast<std::size_t>(from.W()) * from.H() *
                              static_cast<std::size_t>(from.surface.Bpp / 8);
    std::memcpy(to.surface.Lock(), from.surface.Lock(), bytes);
    from.surface.Unlock();
    to.surface.Unlock();
    to.engine.SetMoleculeCount(from.engine.Count(), KindChoice::Mixed);
    for (std::uint32_t i = 0; i < from.engine.Count(); ++i)
        to.engine.SetMolecule(i, from.engine.Molecules()[i]);
    to.engine.SetDensities(from.engine.Densities());
    to.engine.SetFilterOpen(from.engine.FilterOpen());
}

bool SameMolecules(const EngineScene& a, const EngineScene& b) {
    return a.engine.Count() == b.engine.Count() &&
           (a.engine.Count() == 0 ||
            std::memcmp(a.engine.Molecules().data(), b.engine.Molecules().data(),
                        a.engine.Count() * sizeof(Molecule)) == 0);
}

TEST(EngineBounds, SpecialisedStepMatchesTheGenericStep) {
    const SceneOptions scenes[] = {
        {8, 80, 60, SceneOptions::Full, true, false, 0},
        {8, 80, 60, SceneOptions::Full, false, true, 1500},
        {8, 64, 48, SceneOptions::NoBottom, true, true, 900},
        {8, 40, 30, SceneOptions::None, false, true, 500},
        {16, 80, 60, SceneOptions::Full, true, true, 1200},
        {16, 40, 30, SceneOptions::None, false, false, 500},
        {32, 80, 60, SceneOptions::NoBottom, true, true, 1200},
        {32, 40, 30, SceneOptions::None, true, true, 500},
    };
    std::uint32_t seed = 1;
    for (const SceneOptions& o : scenes) {
        std::mt19937 rng(seed++);
        EngineScene fast(o.bpp, o.w, o.h);
        EngineScene generic(o.bpp, o.w, o.h);
        BuildScene(fast, o, rng);
        CloneScene(fast, generic);
        ASSERT_EQ(fast.Bytes(), generic.Bytes());
        TieBreakReg.store(kTieBreakInitial);
        std::size_t moving = 0;
        for (int f = 0; f < 400; ++f) {
            if (f % 97 == 50) {
                fast.engine.SetFilterOpen(!fast.engine.FilterOpen());
                generic.engine.SetFilterOpen(fast.engine.FilterOpen());
            }
            if (f % 131 == 70) {
                fast.engine.SetDensities(!fast.engine.Densities());
                generic.engine.SetDensities(fast.engine.Densities());
            }
            if (o.pour && f % 40 == 39) {
                fast.engine.SetMoleculeCount(fast.engine.Count() + 50, KindChoice::Mixed);
                generic.engine.SetMoleculeCount(generic.engine.Count() + 50, KindChoice::Mixed);
            }
            const std::vector<std::uint8_t> before = fast.Bytes();
            const std::uint32_t start = TieBreakReg.load();
            fast.Frame(false);
            const std::uint32_t fastReg = TieBreakReg.load();
            TieBreakReg.store(start);
            generic.Frame(true);
            ASSERT_EQ(fastReg, TieBreakReg.load()) << "bpp " << o.bpp << " frame " << f;
            const std::vector<std::uint8_t> after = fast.Bytes();
            ASSERT_EQ(after, generic.Bytes()) << "bpp " << o.bpp << " frame " << f;
            ASSERT_TRUE(SameMolecules(fast, generic)) << "bpp " << o.bpp << " frame " << f;
            moving += before != after;
        }
        EXPECT_GT(moving, 300u) << "the scene stays alive";
        EXPECT_NE(TieBreakReg.load(), kTieBreakInitial);
    }
}

}  // namespace
}  // namespace kivo::test
