// The molecule set: construction, count changes, colours, painting and resizing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "EngineScene.h"
#include "core/Error.h"

namespace kivo::test {
namespace {

TEST(EngineSet, ConstructorStoresDefaultColoursOnlyWhereUnset) {
    struct Case {
        platform::Colour normalIn, lightIn, normalOut, lightOut;
    };
    const Case cases[] = {
        {0, 0, 0xFF0000, 0x0000FF},
        {0x123456, 0, 0x123456, 0x0000FF},
        {0, 0x00FF00, 0xFF0000, 0x00FF00},
        {0x010101, 0x020202, 0x010101, 0x020202},
    };
    for (const Case& c : cases) {
        auto surface = MakeSurface(32, 64, 48);
        Preferences prefs;
        prefs.NormalMolCol = c.normalIn;
        prefs.LightMolCol = c.lightIn;
        MelveEngine engine(100, *surface, prefs);
        EXPECT_EQ(prefs.NormalMolCol, c.normalOut);
        EXPECT_EQ(prefs.LightMolCol, c.lightOut);
        ASSERT_EQ(engine.Count(), 100u);
        EXPECT_FALSE(engine.Densities());
        EXPECT_FALSE(engine.FilterOpen());
        for (std::uint32_t i = 0; i < engine.Count(); ++i) {
            const Molecule& m = engine.Molecules()[i];
            EXPECT_EQ(m.position, 65u);
            EXPECT_EQ(m.flags, i % 2);
            EXPECT_EQ(m.colour, (i % 2) ? c.lightOut : c.normalOut);
            EXPECT_EQ(m.pixel, surface->ColourToPixel(m.colour));
            EXPECT_EQ(m.under, 0u);
        }
        EXPECT_EQ(engine.Specials().upPump, surface->ColourToPixel(UpPumpCol));
        EXPECT_EQ(engine.Specials().normalFilter, surface->ColourToPixel(NormalFilterCol));
    }
}

// A game that replaces its playfield hands its two options to the new engine: both go over,
// whatever the new engine had, and its molecules and picture stay as they are.
TEST(EngineSet, TakeOptionsTakesBothOptionsAndNothingElse) {
    for (const bool densities : {false, true}) {
        for (const bool open : {false, true}) {
            EngineScene from(8, 32, 24);
            from.engine.SetDensities(densities);
            from.engine.SetFilterOpen(open);
            EngineScene to(8, 32, 24);
            to.DrawFrame();
            to.Place({{5, 5}, {6, 5, MoleculeKind::Light}});
            to.engine.SetDensities(!densities);
            to.engine.SetFilterOpen(!open);
            const std::vector<std::uint8_t> picture = to.Bytes();
            const std::vector<Molecule> molecules(to.engine.Molecules().begin(),
                                                  to.engine.Molecules().end());
            to.engine.TakeOptions(from.engine);
            EXPECT_EQ(to.engine.Densities(), densities) << densities << open;
            EXPECT_EQ(to.engine.FilterOpen(), open) << densities << open;
            EXPECT_EQ(from.engine.Densities(), densities);
            EXPECT_EQ(from.engine.FilterOpen(), open);
            EXPECT_EQ(to.Bytes(), picture);
            ASSERT_EQ(to.engine.Count(), molecules.size());
            for (std::size_t i = 0; i < molecules.size(); ++i)
                EXPECT_EQ(std::memcmp(&to.engine.Molecules()[i], &molecules[i], sizeof(Molecule)),
                          0)
                    << i;
        }
    }
}

TEST(EngineSet, CountZeroErasesEveryMoleculeAndFreesTheArray) {
    EngineScene s(8, 32, 24);
    s.DrawFrame();
    s.SetPixel(7, 7, s.engine.Specials().filter);
    const std::vector<std::uint8_t> picture = s.Bytes();
    s.Place({{5, 5}, {6, 5}, {7, 7, MoleculeKind::Light}});
    ASSERT_NE(s.Bytes(), picture);
    s.engine.SetMoleculeCount(0, KindChoice::Mixed);
    EXPECT_EQ(s.engine.Count(), 0u);
    EXPECT_EQ(s.engine.Molecules().data(), nullptr);
    EXPECT_EQ(s.Bytes(), picture);
    s.Frame();  // stepping no molecules touches nothing
    EXPECT_EQ(s.Bytes(), picture);
}

TEST(EngineSet, RaisingTheCountKeepsOldRecordsAndAddsNewOnesAtRowOneColumnOne) {
    EngineScene s(8, 32, 24);
    s.DrawFrame();
    const std::vector<std::uint8_t> picture = s.Bytes();
    s.engine.SetMoleculeCount(100, KindChoice::Mixed);
    s.Frames(20);
    std::vector<Molecule> old(s.engine.Molecules().data(), s.engine.Molecules().data() + 100);

    s.prefs.LightMolCol = 0x00FF00;  // affects only molecules made from now on
    s.engine.SetMoleculeCount(150, KindChoice::Mixed);
    ASSERT_EQ(s.engine.Count(), 150u);
    for (std::uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(std::memcmp(&s.Mol(i), &old[i], sizeof(Molecule)), 0) << i;
    }
    for (std::uint32_t i = 100; i < 150; ++i) {
        const Molecule& m = s.Mol(i);
        EXPECT_EQ(m.position, 33u);
        EXPECT_EQ(m.flags, i % 2) << i;
        EXPECT_EQ(m.colour, (i % 2) ? 0x00FF00u : 0xFF0000u);
        EXPECT_EQ(m.pixel, s.surface.ColourToPixel(m.colour));
        EXPECT_EQ(m.under, 0u);
    }
    EXPECT_EQ(s.Bytes(), picture) << "after a count change no molecule is drawn";

    for (const KindChoice choice : {KindChoice::Normal, KindChoice::Light}) {
        s.engine.SetMoleculeCount(160, choice);
        for (std::uint32_t i = 150; i < 160; ++i) {
            EXPECT_EQ(s.Mol(i).flags, choice == KindChoice::Light ? 1u : 0u);
        }
        s.engine.SetMoleculeCount(150, KindChoice::Mixed);
    }

    s.engine.SetMoleculeCount(40, KindChoice::Mixed);
    ASSERT_EQ(s.engine.Count(), 40u);
    for (std::uint32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(s.Mol(i).position, old[i].position);
    }
}

TEST(EngineSet, CountThatCannotBeAllocatedChangesNothing) {
    const double memory =
        static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    if (memory >= 0xFFFFFFFFu * static_cast<double>(sizeof(Molecule))) {
        GTEST_SKIP() << "this machine could hold 2^32 molecules";
    }
    EngineScene s(8, 32, 24);
    s.DrawFrame();
    s.Place({{5, 5}, {6, 5}});
    const std::vector<std::uint8_t> picture = s.Bytes();
    const Molecule* array = s.engine.Molecules().data();
    try {
        s.engine.SetMoleculeCount(0xFFFFFFFFu, KindChoice::Mixed);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.Message, "Not enough memory for requested molecule number");
        EXPECT_STREQ(e.SourceFile, "MelveEngine");
        EXPECT_FALSE(e.External);
    }
    EXPECT_EQ(s.engine.Count(), 2u);
    EXPECT_EQ(s.engine.Molecules().data(), array);
    EXPECT_EQ(s.Mol(0).position, s.At(5, 5));
    EXPECT_EQ(s.Bytes(), picture);
}

// The named writes change exactly the record asked for and never the picture; an index past
// the set is refused without a change; a set taken over replaces the old one unerased.
TEST(EngineSet, NamedWritesChangeOneRecordOrTakeOverAWholeSet) {
    EngineScene s(8, 32, 24);
    s.DrawFrame();
    s.Place({{5, 5}, {6, 5}, {7, 5}});
    const std::vector<std::uint8_t> picture = s.Bytes();
    const Molecule first = s.Mol(0), last = s.Mol(2);

    s.engine.PlaceMolecule(1, s.At(9, 9));
    EXPECT_EQ(s.Mol(1).position, s.At(9, 9));
    const Molecule written{1u, s.At(3, 3), 0x00BB00u, 0x42u, 0x07u};
    s.engine.SetMolecule(1, written);
    EXPECT_EQ(std::memcmp(&s.Mol(1), &written, sizeof written), 0);
    EXPECT_EQ(std::memcmp(&s.Mol(0), &first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&s.Mol(2), &last, sizeof last), 0);
    EXPECT_EQ(s.Bytes(), picture);

    for (const std::uint32_t index : {3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        try {
            s.engine.PlaceMolecule(index, 0);
            FAIL() << "no error raised";
        } catch (const Error& e) {
            EXPECT_STREQ(e.Message, "No such molecule");
        }
        EXPECT_THROW(s.engine.SetMolecule(index, written), Error);
    }
    EXPECT_EQ(s.engine.Count(), 3u);
    EXPECT_EQ(std::memcmp(&s.Mol(1), &written, sizeof written), 0);

    auto fresh = std::make_unique<Molecule[]>(2);
    fresh[1] = written;
    const Molecule* array = fresh.get();
    s.engine.ReplaceMolecules(std::move(fresh), 2);
    EXPECT_EQ(s.engine.Count(), 2u);
    EXPECT_EQ(s.engine.Molecules().data(), array);
    EXPECT_EQ(s.Bytes(), picture);  // the old set is not erased
    s.engine.ReplaceMolecules(nullptr, 5);
    EXPECT_EQ(s.engine.Count(), 0u);
    EXPECT_TRUE(s.engine.Molecules().empty());
}

TEST(EngineSet, RefreshColoursMapsEveryColourWhateverTheOrder) {
    EngineScene s(32, 16, 16);
    const platform::Colour a = 0x102030, b = 0x405060, c = 0x708090;
    const platform::Colour colours[] = {a, b, a, c, b, a, 0, c, c, a, 0, 0, b};
    const std::uint32_t n = sizeof colours / sizeof colours[0];
    s.engine.SetMoleculeCount(n, KindChoice::Mixed);
    for (std::uint32_t i = 0; i < n; ++i) {
        EditMolecule(s.engine, i, [&](Molecule& m) { m.colour = colours[i]; });
    }
    s.engine.RefreshColours();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t expect = colours[i] == 0 ? 0u : s.surface.ColourToPixel(colours[i]);
        EXPECT_EQ(s.Mol(i).pixel, expect) << i;
    }
    EXPECT_NE(s.surface.ColourToPixel(a), s.surface.ColourToPixel(b));
}

TEST(EngineSet, ColourZeroIsInvisibleAndCountsAsEmpty) {
    for (const int bpp : {8, 32}) {
        EngineScene s(bpp, 16, 12);
        s.DrawFrame();
        s.SetPixel(7, 10, s.wall);
        s.SetPixel(9, 10, s.wall);
        s.Place({{8, 9}, {8, 10}});
        EditMolecule(s.engine, 1, [](Molecule& m) { m.colour = 0; });
        s.engine.RefreshColours();
        s.surface.Lock();
        s.engine.PaintMolecules(false);
        s.engine.PaintMolecules(true);
        s.surface.Unlock();
        EXPECT_EQ(s.Mol(1).pixel, 0u);
        EXPECT_EQ(s.Pixel(8, 10), 0u);
        s.Frame();
        EXPECT_EQ(s.Mol(0).position, s.At(8, 10)) << "falls onto the invisible molecule";
    }
}

TEST(EngineSet, MoleculesPaintedOnOnePixelEraseBackToThePicture) {
    EngineScene s(8, 16, 12);
    s.DrawFrame();
    const std::uint32_t picturePixel = s.engine.Specials().filter;
    s.SetPixel(5, 5, picturePixel);
    s.Place({{5, 5}, {5, 5, MoleculeKind::Light}, {5, 5}, {6, 6}});
    EXPECT_EQ(s.Pixel(5, 5), s.Mol(2).pixel) << "the last one painted shows";
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.Mol(i).under, picturePixel) << i;
    }
    EXPECT_EQ(s.Mol(3).under, 0u);
    s.surface.Lock();
    s.engine.PaintMolecules(false);
    s.surface.Unlock();
    EXPECT_EQ(s.Pixel(5, 5), picturePixel);
    EXPECT_EQ(s.Pixel(6, 6), 0u);
}

// New molecules share row 1, column 1 undrawn; saving erases and redraws them all there.
TEST(EngineSet, EraseAndRedrawOfANewPourLeavesNoStrayPixel) {
    EngineScene s(8, 16, 12);
    s.DrawFrame();
    s.engine.SetMoleculeCount(3, KindChoice::Mixed);
    s.surface.Lock();
    s.engine.PaintMolecules(false);
    s.engine.PaintMolecules(true);
    s.engine.PaintMolecules(false);
    s.surface.Unlock();
    EXPECT_EQ(s.Pixel(1, 1), 0u);
}

TEST(EngineSet, ResizeKeepsRowAndColumnAndRefusesToShrink) {
    EngineScene s(8, 640, 480);
    s.DrawFrame();
    s.Place({{20, 10}, {639, 479}, {0, 1}});
    ASSERT_EQ(s.Mol(0).position, 6420u);
    const std::uint32_t pixel = s.Mol(0).pixel;

    struct Size {
        std::uint32_t w, h;
    };
    for (const Size bad : {Size{639, 480}, Size{640, 479}, Size{800, 479}, Size{100, 100}}) {
        const std::vector<std::uint8_t> picture = s.Bytes();
        try {
            s.engine.Resize(bad.w, bad.h);
            FAIL() << bad.w << "x" << bad.h;
        } catch (const Error& e) {
            EXPECT_STREQ(e.Message, "Not implemented yet");
            EXPECT_STREQ(e.SourceFile, "MelveEngine");
        }
        EXPECT_EQ(s.W(), 640u);
        EXPECT_EQ(s.H(), 480u);
        EXPECT_EQ(s.Mol(0).position, 6420u);
        EXPECT_EQ(s.Bytes(), picture);
    }

    s.engine.Resize(800, 600);
    EXPECT_EQ(s.W(), 800u);
    EXPECT_EQ(s.H(), 600u);
    EXPECT_EQ(s.Mol(0).position, 8020u);
    EXPECT_EQ(s.Mol(1).position, 479u * 800u + 639u);
    EXPECT_EQ(s.Mol(2).position, 800u);
    EXPECT_EQ(s.Pixel(20, 10), pixel);
    s.engine.Resize(800, 600);  // the same size changes nothing
    EXPECT_EQ(s.Mol(0).position, 8020u);
    s.Frame();
    EXPECT_EQ(s.Mol(0).position, 8820u) << "falls one row of the new width";
}

TEST(EngineSet, DestructionLeavesThePixels) {
    auto surface = MakeSurface(8, 16, 12);
    Preferences prefs;
    auto engine = std::make_unique<MelveEngine>(1, *surface, prefs);
    surface->Lock();
    engine->Step();
    surface->Unlock();
    const std::uint32_t pixel = engine->Molecules()[0].pixel;
    const std::uint32_t position = engine->Molecules()[0].position;
    engine.reset();
    surface->Lock();
    EXPECT_EQ(surface->GetPixelValue(position), pixel);
    surface->Unlock();
}

}  // namespace
}  // namespace kivo::test
