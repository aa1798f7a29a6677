// The specialised step against the generic one in deep pools with densities on: long density
// scans over columns of other liquid, of one colour, through walls of raw value 255, with
// molecules stacked on one pixel and with the picture painted between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "EngineScene.h"
#include "platform/File.h"

namespace kivo::test {
namespace {

struct PoolOptions {
    const char* name;
    int bpp;
    std::uint32_t w, h;
    std::uint32_t count;  // molecules filling the pool from the bottom
    bool shuffled;        // numbered in no order rather than row by row from the bottom
    bool oneColour;       // both kinds drawn in one colour: every column is of one colour
    bool stacked;         // molecules added at row 1, column 1 now and then
    bool painted;         // lines painted over the picture between frames
    bool open;            // the white frame erased: columns 0 and w - 1 hold liquid, which
                          // falls through the bottom row to row 1 and crosses row ends sideways
    bool invisible;       // every seventh molecule of colour 0 (drawn as an empty pixel)
    bool lightColours = false;  // Light molecules in two colours, the first of them white
    bool rewritten = false;     // between frames: a pour, a drain, a save and load, a grown
                                // playfield and changed colours
    bool normalOnly = false;    // every molecule Normal at first (Light ones come with stacked)
};

// A pool at the bottom of a framed playfield, deep enough that Light molecules scan far:
// up pumps with walls of raw 255 standing in it, a ceiling of 255 over part of it, filters in
// it and a pump band above it. Built the same way on every scene given the same seed.
void BuildPool(EngineScene& s, const PoolOptions& o, std::uint32_t seed) {
    std::mt19937 rng(seed);
    MelveEngine& e = s.engine;
    if (o.oneColour) {
        s.prefs.LightMolCol = s.prefs.NormalMolCol;
    }
    const std::uint32_t w = o.w, h = o.h;
    if (!o.open) {
        s.DrawFrame();
    }
    for (const std::uint32_t x : {w / 5, w * 3 / 5}) {
        s.Column(x, h / 3, h - 8, 255);
        s.Column(x + 5, h / 3, h - 8, 255);
        for (std::uint32_t y = h / 3; y <= h - 8; ++y) {
            s.Row(x + 1, x + 4, y, e.Specials().upPump);
        }
    }
    s.Row(w / 5 + 8, w * 3 / 5 - 3, h / 2, 255);  // a ceiling inside the pool
    s.Row(2, w / 5 - 2, h * 3 / 4, e.Specials().lightFilter);
    s.Row(w * 3 / 5 + 8, w - 3, h * 2 / 3, e.Specials().normalFilter);
    s.Row(w / 2, w - 3, h * 4 / 5, e.Specials().filter);
    for (std::uint32_t x = w / 4; x < w / 2; ++x) {
        s.SetPixel(x, h / 5, s.wall);
        s.SetPixel(x, h / 5 - 1, e.Specials().leftPump);
        s.SetPixel(x, h / 5 - 2, s.wall);
    }

    e.SetMoleculeCount(o.count, KindChoice::Mixed);
    std::vector<std::uint32_t> free;
    for (std::uint32_t y = h - 2; y > 0 && free.size() < o.count; --y) {
        for (std::uint32_t x = 1; x + 1 < w && free.size() < o.count; ++x) {
            if (s.Pixel(x, y) == 0) {
                free.push_back(s.At(x, y));
            }
        }
    }
    if (o.shuffled) {
        std::shuffle(free.begin(), free.end(), rng);
    }
    // A block of columns held by Light molecules only.
    for (std::uint32_t i = 0; i < free.size(); ++i) {
        if (o.normalOnly) {
            EditMolecule(e, i, [&](Molecule& m) {
                m.flags = 0;
                m.colour = s.prefs.NormalMolCol;
            });
        } else if (s.X(free[i]) > w - 12 && s.X(free[i]) < w - 4) {
            EditMolecule(e, i, [&](Molecule& m) {
                m.flags = 1;
                m.colour = s.prefs.LightMolCol;
            });
        }
        e.PlaceMolecule(i, free[i]);
    }
    bool firstLight = true;
    for (std::uint32_t i = 0, k = 0; o.lightColours && i < o.count; ++i) {
        if ((e.Molecules()[i].flags & 1u) != 0) {
            const std::uint32_t colour =
                firstLight ? 0xFFFFFFu : (++k % 3 == 0 ? 0x00FF00u : 0x0000FFu);
            EditMolecule(e, i, [&](Molecule& m) { m.colour = colour; });
            firstLight = false;
        }
    }
    EditMolecule(e, o.count / 3, [](Molecule& m) { m.colour = 0; });  // an invisible molecule
    for (std::uint32_t i = 0; o.invisible && i < o.count; i += 7) {
        EditMolecule(e, i, [](Molecule& m) { m.colour = 0; });
    }
    e.RefreshColours();
    s.surface.Lock();
    e.PaintMolecules(true);
    s.surface.Unlock();
    e.SetDensities(true);
}

// The same random line on both pictures, as a tool would paint it between frames.
void PaintLine(EngineScene& a, EngineScene& b, std::mt19937& rng) {
    const auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    const std::uint32_t values[] = {0,
                                    255,
                                    a.wall,
                                    a.engine.Specials().upPump,
                                    a.engine.Specials().normalFilter,
                                    a.engine.Molecules()[0].pixel};
    const std::uint32_t v = values[pick(0, 5)];
    const std::uint32_t x = pick(1, a.W() - 2), y = pick(1, a.H() - 2);
    const bool vertical = pick(0, 1) != 0;
    for (std::uint32_t k = 0; k < 12; ++k) {
        const std::uint32_t px = vertical ? x : x + k, py = vertical ? y + k : y;
        if (px < a.W() && py < a.H()) {
            a.SetPixel(px, py, v);
            b.SetPixel(px, py, v);
        }
    }
}

// What the game does to the picture and the molecules between frames, the same on both scenes:
// the toolbox's pour and drain, a save loaded again, the playfield grown, new colours mapped.
void Rewrite(EngineScene& s, int frame) {
    MelveEngine& e = s.engine;
    const auto w = static_cast<std::int32_t>(s.W()), h = static_cast<std::int32_t>(s.H());
    switch (frame) {
        case 40: {
            std::vector<std::uint32_t> positions;
            e.DiscPositions(w / 2, h / 6, 9, positions);
            e.KeepEmptyPositions(positions);
            e.AddMolecules(positions, KindChoice::Mixed, 0);
            break;
        }
        case 70:
            e.RemoveMoleculesIn(w / 3, h * 5 / 6, 7);
            break;
        case 100: {
            platform::MemoryFile saved;
            e.Save(saved, false);
            platform::MemoryFile again(saved.Bytes());
            e.Load(again);
            break;
        }
        case 130:
            e.Resize(s.W() + 6, s.H() + 4);
            break;
        case 150:
            for (std::uint32_t i = 1; i < e.Count(); i += 5) {
                EditMolecule(e, i, [](Molecule& m) { m.colour = 0x00FF00; });
            }
            e.RefreshColours();
            break;
        default:
            break;
    }
}

TEST(EngineDensity, SpecialisedStepMatchesTheGenericStepInDeepPools) {
    const PoolOptions pools[] = {
        {"row order", 8, 120, 160, 9000, false, false, false, false, false, false},
        {"shuffled", 8, 120, 160, 9000, true, false, false, false, false, false},
        {"one colour", 8, 100, 120, 6000, true, true, false, false, false, false},
        {"stacked and painted", 8, 100, 120, 6000, false, false, true, true, false, false},
        {"16 bits, painted", 16, 90, 120, 5000, true, false, true, true, false, false},
        {"32 bits", 32, 90, 120, 5000, false, false, false, true, false, false},
        {"open edges, odd width", 8, 97, 131, 7000, true, false, false, false, true, false},
        {"open, one colour, invisible", 8, 61, 140, 4500, false, true, true, false, true, true},
        {"16 bits, odd width, invisible", 16, 103, 90, 4000, true, false, false, true, false, true},
        {"32 bits, open, stacked", 32, 77, 100, 3500, true, false, true, true, true, false},
        {"two Light colours", 8, 110, 150, 8000, true, false, false, false, false, false, true},
        {"16 bits, two Light colours", 16, 90, 120, 5000, false, false, true, false, false, false,
         true},
        {"rewritten", 8, 100, 130, 6000, true, false, false, true, false, false, false, true},
        {"32 bits, open, rewritten", 32, 80, 110, 4000, false, false, true, false, true, false,
         true, true},
        {"Normal first, Light later", 8, 100, 120, 6000, true, false, true, false, false, false,
         false, false, true},
    };
    std::uint32_t seed = 11;
    for (const PoolOptions& o : pools) {
        SCOPED_TRACE(o.name);
        EngineScene fast(o.bpp, o.w, o.h);
        EngineScene generic(o.bpp, o.w, o.h);
        BuildPool(fast, o, seed);
        BuildPool(generic, o, seed);
        ASSERT_EQ(fast.Bytes(), generic.Bytes());
        std::mt19937 rng(seed++);
        TieBreakReg.store(kTieBreakInitial);
        std::size_t jumps = 0;
        for (int f = 0; f < 240; ++f) {
            if (o.stacked && f % 60 == 5) {
                fast.engine.SetMoleculeCount(fast.engine.Count() + 300, KindChoice::Light);
                generic.engine.SetMoleculeCount(generic.engine.Count() + 300, KindChoice::Light);
            }
            if (o.rewritten) {
                Rewrite(fast, f);
                Rewrite(generic, f);
            }
            if (o.painted && f % 3 == 1) {
                PaintLine(fast, generic, rng);
            }
            if (f == 170) {  // off for a while, then on again over a changed picture
                fast.engine.SetDensities(false);
                generic.engine.SetDensities(false);
            } else if (f == 200) {
                fast.engine.SetDensities(true);
                generic.engine.SetDensities(true);
            }
            std::vector<std::uint32_t> before(fast.engine.Count());
            for (std::uint32_t i = 0; i < fast.engine.Count(); ++i) {
                before[i] = fast.Mol(i).position;
            }
            const std::uint32_t start = TieBreakReg.load();
            fast.Frame(false);
            const std::uint32_t fastReg = TieBreakReg.load();
            TieBreakReg.store(start);
            generic.Frame(true);
            ASSERT_EQ(fastReg, TieBreakReg.load()) << "frame " << f;
            ASSERT_EQ(fast.Bytes(), generic.Bytes()) << "frame " << f;
            ASSERT_EQ(fast.engine.Count(), generic.engine.Count());
            for (std::uint32_t i = 0; i < fast.engine.Count(); ++i) {
                const Molecule& a = fast.Mol(i);
                const Molecule& b = generic.Mol(i);
                ASSERT_TRUE(a.flags == b.flags && a.position == b.position &&
                            a.colour == b.colour && a.pixel == b.pixel && a.under == b.under)
                    << "frame " << f << " molecule " << i;
                jumps += fast.X(before[i]) == fast.MolX(i) && fast.MolY(i) + 2 <= fast.Y(before[i]);
            }
        }
        if (!o.oneColour) {
            EXPECT_GT(jumps, 100u) << "Light molecules jump through the pool";
        }
    }
}

}  // namespace
}  // namespace kivo::test
