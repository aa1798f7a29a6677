// The game file: Save and Load of the engine, the image-only form, stored counts, kinds from
// the record index, and what a damaged or unreadable file leaves behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/SpecialColours.h"
#include "engine/MelveEngine.h"
#include "platform/File.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace kivo {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutText(Bytes& b, const char* text) {
    b.insert(b.end(), text, text + std::strlen(text));
}

// An 8-bit image chunk of w x h pixels: all `fill` but pixel 0, which is 255 (white).
Bytes Picture(std::uint32_t w, std::uint32_t h, std::uint8_t fill = 0) {
    Bytes b;
    PutText(b, "BMAP");
    PutU32(b, 90);
    PutU32(b, w);
    PutU32(b, h);
    PutU32(b, 8);
    std::vector<std::uint8_t> runs{1, 255};
    std::uint64_t left = static_cast<std::uint64_t>(w) * h - 1;
    while (left > 0) {
        const auto n = static_cast<std::uint8_t>(left < 255 ? left : 255);
        runs.push_back(n);
        runs.push_back(fill);
        left -= n;
    }
    PutU32(b, static_cast<std::uint32_t>(runs.size() / 2));
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
}

struct Record {
    std::uint32_t position;
    std::uint32_t colour;
};

// "Kivo", the picture, then "MOLS", the count and the records.
Bytes GameFile(const Bytes& picture, std::uint32_t count, const std::vector<Record>& records) {
    Bytes b;
    PutText(b, "Kivo");
    b.insert(b.end(), picture.begin(), picture.end());
    PutText(b, "MOLS");
    PutU32(b, count);
    for (const Record& r : records) {
        PutU32(b, r.position);
        PutU32(b, r.colour);
    }
    return b;
}

class GameFileTest : public ::testing::Test {
  protected:
    // A 40 x 30 playfield with a white floor on row 20 and 50 molecules.
    GameFileTest() : surface(platform::kNoWindow, 40, 30), engine(50, surface, prefs) {
        surface.Lock();
        for (std::uint32_t x = 0; x < 40; ++x) surface.SetPixelValue(20 * 40 + x, 255);
        surface.Unlock();
    }

    bool LoadBytes(const Bytes& bytes) {
        platform::MemoryFile file(bytes);
        return engine.Load(file);
    }
    // The message of the Error that Load raises ("" when it raises none).
    std::string LoadError(const Bytes& bytes) {
        try {
            LoadBytes(bytes);
        } catch (const Error& e) {
            return e.Message;
        }
        return "";
    }
    Bytes SaveBytes(bool imageOnly = false) {
        platform::MemoryFile file;
        engine.Save(file, imageOnly);
        return file.Bytes();
    }
    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> v(static_cast<std::size_t>(surface.Width) * surface.Height);
        surface.Lock();
        for (std::uint32_t i = 0; i < v.size(); ++i) v[i] = surface.GetPixelValue(i);
        surface.Unlock();
        return v;
    }
    std::vector<std::uint32_t> Positions() const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = 0; i < engine.Count(); ++i)
            v.push_back(engine.Molecules()[i].position);
        return v;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            surface.Lock();
            engine.Step();
            surface.Unlock();
        }
    }

    Preferences prefs;
    PixelSurface8 surface;
    MelveEngine engine;
};

TEST_F(GameFileTest, SavedGameIsMagicPictureAndMoleculeRecords) {
    Frames(30);
    const Bytes b = SaveBytes();
    ASSERT_GE(b.size(), 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "KivoBMAP");
    const std::size_t tail = 8 + 8 * engine.Count();
    ASSERT_GT(b.size(), tail);
    const std::size_t mols = b.size() - tail;
    EXPECT_EQ(std::string(b.begin() + mols, b.begin() + mols + 4), "MOLS");
    EXPECT_EQ(b[mols + 4], 50);
    for (std::uint32_t i = 0; i < engine.Count(); ++i) {
        const std::uint8_t* r = b.data() + mols + 8 + 8 * i;
        std::uint32_t position, colour;
        std::memcpy(&position, r, 4);
        std::memcpy(&colour, r + 4, 4);
        EXPECT_EQ(position, engine.Molecules()[i].position);
        EXPECT_EQ(colour, engine.Molecules()[i].colour);
    }
}

TEST_F(GameFileTest, SavingLeavesTheGameAsItWas) {
    Frames(40);
    const auto pixels = Pixels();
    const auto positions = Positions();
    const Bytes first = SaveBytes();
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(Positions(), positions);
    EXPECT_EQ(surface.Pixels, nullptr);
    EXPECT_EQ(SaveBytes(), first);
}

TEST_F(GameFileTest, PictureInTheFileHoldsNoMolecules) {
    Frames(40);
    const Bytes withMolecules = SaveBytes(true);
    engine.SetMoleculeCount(0, KindChoice::Mixed);
    EXPECT_EQ(SaveBytes(true), withMolecules);
}

TEST_F(GameFileTest, SaveLoadSaveIsByteIdentical) {
    Frames(60);
    engine.SetDensities(true);
    Frames(20);
    const Bytes first = SaveBytes();

    Preferences otherPrefs;
    PixelSurface8 otherSurface(platform::kNoWindow, 640, 480);
    MelveEngine other(100, otherSurface, otherPrefs);
    platform::MemoryFile in(first);
    EXPECT_FALSE(other.Load(in));
    EXPECT_EQ(in.Position(), first.size());
    platform::MemoryFile out;
    other.Save(out, false);
    EXPECT_EQ(out.Bytes(), first);
}

TEST_F(GameFileTest, SixteenAndThirtyTwoBitGamesRoundTrip) {
    for (int bpp : {16, 32}) {
        Preferences p;
        std::unique_ptr<PixelSurface> s;
        if (bpp == 16) {
            s = std::make_unique<PixelSurface16>(platform::kNoWindow, 30, 20);
        } else {
            s = std::make_unique<PixelSurface32>(platform::kNoWindow, 30, 20);
        }
        MelveEngine e(40, *s, p);
        const std::uint32_t wall = s->ColourToPixel(WallCol);
        s->Lock();
        for (std::uint32_t x = 0; x < 30; ++x) s->SetPixelValue(15 * 30 + x, wall);
        for (int f = 0; f < 25; ++f) e.Step();
        s->Unlock();
        platform::MemoryFile saved;
        e.Save(saved, false);

        ASSERT_FALSE(LoadBytes(saved.Bytes())) << bpp;
        EXPECT_EQ(surface.Bpp, bpp);
        EXPECT_EQ(engine.Count(), 40u);
        platform::MemoryFile again;
        engine.Save(again, false);
        EXPECT_EQ(again.Bytes(), saved.Bytes()) << bpp;
    }
}

TEST_F(GameFileTest, ZeroMoleculesSaveACountOfZeroAndLoadAsAHundred) {
    engine.SetMoleculeCount(0, KindChoice::Mixed);
    const Bytes b = SaveBytes();
    ASSERT_GE(b.size(), 8u);
    EXPECT_EQ(Bytes(b.end() - 8, b.end()), (Bytes{'M', 'O', 'L', 'S', 0, 0, 0, 0}));

    EXPECT_TRUE(LoadBytes(b));
    ASSERT_EQ(engine.Count(), 100u);
    for (std::uint32_t i = 0; i < 100; ++i) {
        const Molecule& m = engine.Molecules()[i];
        EXPECT_EQ(m.position, 41u) << i;  // row 1, column 1
        EXPECT_EQ(m.Kind(), i % 2 ? MoleculeKind::Light : MoleculeKind::Normal) << i;
        EXPECT_EQ(m.colour, i % 2 ? DefaultLightMolCol : DefaultNormalMolCol) << i;
    }
}

TEST_F(GameFileTest, ACountOfZeroStillReadsUpToAHundredRecords) {
    EXPECT_TRUE(LoadBytes(GameFile(Picture(20, 10), 0, {{150, 0x00AA00}, {151, 0x00BB00}})));
    ASSERT_EQ(engine.Count(), 100u);
    EXPECT_EQ(engine.Molecules()[0].position, 150u);
    EXPECT_EQ(engine.Molecules()[1].colour, 0x00BB00u);
    EXPECT_EQ(engine.Molecules()[2].position, 21u);
    EXPECT_EQ(engine.Molecules()[99].position, 21u);
}

TEST_F(GameFileTest, ThreeRecordsGetKindsFromTheirIndexAndKeepTheirColours) {
    const Bytes b =
        GameFile(Picture(20, 10), 3, {{100, 0xFF0000}, {101, 0x0000FF}, {102, 0xFF0000}});
    EXPECT_FALSE(LoadBytes(b));
    ASSERT_EQ(engine.Count(), 3u);
    EXPECT_EQ(surface.Width, 20u);
    const MoleculeKind kinds[] = {MoleculeKind::Normal, MoleculeKind::Light, MoleculeKind::Normal};
    const std::uint32_t colours[] = {0xFF0000, 0x0000FF, 0xFF0000};
    surface.Lock();
    for (std::uint32_t i = 0; i < 3; ++i) {
        const Molecule& m = engine.Molecules()[i];
        EXPECT_EQ(m.position, 100 + i);
        EXPECT_EQ(m.Kind(), kinds[i]);
        EXPECT_EQ(m.colour, colours[i]);
        EXPECT_NE(m.pixel, 0u);
        EXPECT_EQ(surface.GetPixelValue(m.position), m.pixel) << "drawn";
        EXPECT_EQ(m.under, 0u);
    }
    surface.Unlock();
}

TEST_F(GameFileTest, AGameOfNormalMoleculesComesBackMixedInTheNormalColour) {
    engine.SetMoleculeCount(0, KindChoice::Mixed);
    engine.SetMoleculeCount(6, KindChoice::Normal);
    Frames(5);
    ASSERT_FALSE(LoadBytes(SaveBytes()));
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(engine.Molecules()[i].Kind(), i % 2 ? MoleculeKind::Light : MoleculeKind::Normal);
        EXPECT_EQ(engine.Molecules()[i].colour, DefaultNormalMolCol);
    }
}

TEST_F(GameFileTest, WrongMagicChangesNothing) {
    Frames(30);
    const auto pixels = Pixels();
    const auto positions = Positions();
    const Bytes good = GameFile(Picture(20, 10), 1, {{50, 0xFF0000}});
    for (const char* magic : {"kivo", "KIVO", "Kiv!", "BMAP"}) {
        Bytes bad = good;
        std::memcpy(bad.data(), magic, 4);
        EXPECT_EQ(LoadError(bad), "This file is not a valid Kivo game file") << magic;
    }
    for (std::size_t n : {0, 1, 3}) {
        EXPECT_EQ(LoadError(Bytes(good.begin(), good.begin() + static_cast<long>(n))),
                  "This file is not a valid Kivo game file")
            << n << " bytes";
    }
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(Positions(), positions);
    EXPECT_EQ(engine.Count(), 50u);
}

TEST_F(GameFileTest, UnreadableMagicCarriesTheSystemError) {
    platform::MemoryFile file(GameFile(Picture(20, 10), 0, {}));
    file.FailAfter(0, EACCES);
    try {
        engine.Load(file);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.External);
        EXPECT_EQ(e.Code, static_cast<std::uint32_t>(EACCES));
        EXPECT_STREQ(e.SourceFile, "MelveEngine");
    }
    EXPECT_EQ(engine.Count(), 50u);
}

TEST_F(GameFileTest, ImageOnlyFilesLoadThePictureWithoutMolecules) {
    Frames(30);
    const Bytes imageOnly = SaveBytes(true);
    const auto picture = [&] {
        engine.SetMoleculeCount(0, KindChoice::Mixed);
        return Pixels();
    }();
    ASSERT_EQ(std::string(imageOnly.begin(), imageOnly.begin() + 4), "Kivo");

    struct Case {
        const char* name;
        Bytes tail;
    };
    const Case cases[] = {
        {"nothing after the picture", {}},
        {"another tag", {'S', 'L', 'O', 'M', 3, 0, 0, 0}},
        {"a cut tag", {'M', 'O', 'L'}},
    };
    for (const Case& c : cases) {
        engine.SetMoleculeCount(7, KindChoice::Mixed);
        Bytes b = imageOnly;
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        EXPECT_TRUE(LoadBytes(b)) << c.name;
        EXPECT_EQ(engine.Count(), 0u) << c.name;
        EXPECT_EQ(Pixels(), picture) << c.name;
    }
}

TEST_F(GameFileTest, DamagedCountsAreRefusedWithThePictureLoaded) {
    struct Case {
        const char* name;
        Bytes tail;  // after "MOLS"
        const char* text;
    };
    const Case cases[] = {
        {"no count", {}, "This file is damaged: the molecule count is incomplete"},
        {"three bytes of count",
         {5, 0, 0},
         "This file is damaged: the molecule count is incomplete"},
        {"100,000 without records",
         {0xA0, 0x86, 0x01, 0},
         "This file is damaged: it lists more molecules than it holds"},
        {"count all ones",
         {0xFF, 0xFF, 0xFF, 0xFF},
         "This file is damaged: it lists more molecules than it holds"},
    };
    for (const Case& c : cases) {
        Bytes b = GameFile(Picture(20, 10, 9), 0, {});
        b.erase(b.end() - 4, b.end());  // drop the count
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(LoadError(b), c.text) << c.name;
        EXPECT_EQ(engine.Count(), 0u) << c.name;
        EXPECT_EQ(surface.Width, 20u) << c.name;
        surface.Lock();
        EXPECT_EQ(surface.GetPixelValue(0), 255u) << c.name;
        EXPECT_EQ(surface.GetPixelValue(199), 9u) << c.name;
        surface.Unlock();
    }
}

TEST_F(GameFileTest, CountsUpTo99999OrUpToTheRecordsHeldAreAccepted) {
    struct Case {
        std::uint32_t count;
        std::uint32_t records;
        bool refused;
    };
    const Case cases[] = {
        {201, 0, false},  // more than the 200 pixels: the missing ones start stacked
        {99999, 0, false},       {100000, 0, true},      {100000, 99999, true},
        {100000, 100000, false}, {100001, 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " with " << c.records << " records");
        std::vector<Record> records(c.records, Record{7, 0x00FF00});
        const std::string error = LoadError(GameFile(Picture(20, 10), c.count, records));
        if (c.refused) {
            EXPECT_EQ(error, "This file is damaged: it lists more molecules than it holds");
            EXPECT_EQ(engine.Count(), 0u);
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(engine.Count(), c.count);
        }
    }
    Frames(2);
}

TEST_F(GameFileTest, EveryGameSavedLoadsAgainStackedMoleculesToo) {
    // 5,000 molecules on the start pixel of a 64 x 48 picture, and the same after frames.
    Preferences p;
    PixelSurface8 small(platform::kNoWindow, 64, 48);
    MelveEngine stacked(5000, small, p);
    for (int frames : {0, 5}) {
        for (int i = 0; i < frames; ++i) {
            small.Lock();
            stacked.Step();
            small.Unlock();
        }
        platform::MemoryFile out;
        stacked.Save(out, false);
        EXPECT_EQ(LoadError(out.Bytes()), "") << frames;
        EXPECT_EQ(engine.Count(), 5000u);
        EXPECT_EQ(SaveBytes(), out.Bytes());
        Frames(2);
    }
}

TEST_F(GameFileTest, ALargePictureTheFileCannotHoldIsRefusedBeforeTheGameChanges) {
    Frames(10);
    const auto pixels = Pixels();
    const auto positions = Positions();
    // 36 bytes: a 16384 x 4096 picture with a molecule count as large as its pixels, and no
    // records at all; its run count is 0, or nearly enough runs (which would then take the
    // "MOLS" tag and the count as runs).
    for (std::uint32_t runs : {0u, 16384u * 4096u / 255}) {
        SCOPED_TRACE(runs);
        Bytes b;
        PutText(b, "KivoBMAP");
        for (std::uint32_t v : {90u, 16384u, 4096u, 8u, runs}) PutU32(b, v);
        PutText(b, "MOLS");
        PutU32(b, 16384u * 4096u);
        ASSERT_EQ(b.size(), 36u);
        EXPECT_EQ(LoadError(b), "This file is damaged: its picture is incomplete");
        EXPECT_EQ(Pixels(), pixels);
        EXPECT_EQ(Positions(), positions);
        EXPECT_EQ(engine.Count(), 50u);
    }
}

TEST_F(GameFileTest, ABigHonestGameLoads) {
    // 4096 x 4096 with a floor and a dotted wall drawn, and molecules that have run a while.
    Preferences p;
    PixelSurface8 big(platform::kNoWindow, 4096, 4096);
    big.Lock();
    for (std::uint32_t x = 0; x < 4096; ++x) big.SetPixelValue(4000 * 4096 + x, 255);
    for (std::uint32_t y = 0; y < 4096; ++y) big.SetPixelValue(y * 4096 + 2048, (y & 1) ? 255 : 7);
    big.Unlock();
    MelveEngine game(1000, big, p);
    for (int i = 0; i < 20; ++i) {
        big.Lock();
        game.Step();
        big.Unlock();
    }
    platform::MemoryFile out;
    game.Save(out, false);
    EXPECT_EQ(LoadError(out.Bytes()), "");
    EXPECT_EQ(surface.Width, 4096u);
    EXPECT_EQ(surface.Height, 4096u);
    EXPECT_EQ(engine.Count(), 1000u);
    EXPECT_EQ(SaveBytes(), out.Bytes());
}

TEST_F(GameFileTest, ACountAsLargeAsThePictureIsAccepted) {
    std::vector<Record> records;
    for (std::uint32_t i = 0; i < 200; ++i) records.push_back({199 - i, 0xFF0000});
    EXPECT_FALSE(LoadBytes(GameFile(Picture(20, 10), 200, records)));
    EXPECT_EQ(engine.Count(), 200u);
}

TEST_F(GameFileTest, MoleculesOutsideThePictureAreDropped) {
    // 20 x 10 = 200 pixels; records 1 and 3 point outside.
    const Bytes b = GameFile(
        Picture(20, 10), 5,
        {{5, 0x000011}, {200, 0x000022}, {7, 0x000033}, {0xFFFFFFFF, 0x000044}, {199, 0x000055}});
    EXPECT_FALSE(LoadBytes(b));
    ASSERT_EQ(engine.Count(), 3u);
    EXPECT_EQ(Positions(), (std::vector<std::uint32_t>{5, 7, 199}));
    // Each keeps the kind of its record's index: 0, 2 and 4 are even.
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(engine.Molecules()[i].Kind(), MoleculeKind::Normal);
    }
    EXPECT_EQ(engine.Molecules()[1].colour, 0x000033u);
    Frames(3);  // and the game goes on
}

TEST_F(GameFileTest, RecordsMissingAtTheEndKeepTheirNewMoleculeValues) {
    Bytes b = GameFile(Picture(20, 10), 4, {{150, 0x00AA00}, {151, 0x00BB00}});
    PutU32(b, 152);  // a third record cut after its position
    PutU32(b, 0);
    b.pop_back();
    EXPECT_FALSE(LoadBytes(b));
    ASSERT_EQ(engine.Count(), 4u);
    EXPECT_EQ(Positions(), (std::vector<std::uint32_t>{150, 151, 152, 21}));
    EXPECT_EQ(engine.Molecules()[1].colour, 0x00BB00u);
    EXPECT_EQ(engine.Molecules()[2].colour, DefaultNormalMolCol);
    EXPECT_EQ(engine.Molecules()[3].colour, DefaultLightMolCol);
}

TEST_F(GameFileTest, CountZeroOnAPictureTooSmallForTheStartPixelLeavesNoMolecules) {
    // On 1 x 1 the start pixel (row 1, column 1) is outside the picture.
    EXPECT_TRUE(LoadBytes(GameFile(Picture(1, 1), 0, {})));
    EXPECT_EQ(engine.Count(), 0u);
    Frames(2);
}

TEST_F(GameFileTest, AFailedRecordReadKeepsTheRecordsReadSoFar) {
    const Bytes b =
        GameFile(Picture(20, 10), 3, {{60, 0x0000AA}, {5000, 0x0000BB}, {62, 0x0000CC}});
    platform::MemoryFile file(b);
    file.FailAfter(b.size() - 8, EIO);  // the third record fails
    try {
        engine.Load(file);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.External);
        EXPECT_EQ(e.Code, static_cast<std::uint32_t>(EIO));
    }
    // The first record stands, the second pointed outside and is gone, the third kept its
    // new-molecule values.
    ASSERT_EQ(engine.Count(), 2u);
    EXPECT_EQ(Positions(), (std::vector<std::uint32_t>{60, 21}));
    EXPECT_EQ(engine.Molecules()[0].colour, 0x0000AAu);
    EXPECT_EQ(surface.Pixels, nullptr);
    Frames(2);
}

TEST_F(GameFileTest, MoleculesLeftByAFailedLoadAreMappedAndDrawnOnTheNewPicture) {
    // A record on the white pixel 0, then a read failure.
    const Bytes failing = GameFile(Picture(20, 10), 3, {{0, 0x0000AA}, {62, 0x0000CC}});
    // A 16-bit picture (every pixel 0x1234) loaded into this 8-bit game, then a count cut short.
    Bytes picture16;
    PutText(picture16, "KivoBMAP");
    for (std::uint32_t v : {90u, 20u, 10u, 16u, 1u}) PutU32(picture16, v);
    picture16.insert(picture16.end(), {200, 0x34, 0x12});
    PutText(picture16, "MOLS");
    picture16.push_back(1);
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t allowed;   // bytes read before reads fail
        std::uint32_t atZero;  // pixel 0 of the picture loaded
    };
    const Case cases[] = {
        {"a failed record read", failing, failing.size() - 4, 255},
        {"an incomplete count after a new depth", picture16, picture16.size(), 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryFile file(c.bytes);
        file.FailAfter(c.allowed, EIO);
        EXPECT_THROW(engine.Load(file), Error);
        // The special colours and every molecule are mapped for the picture now shown.
        const std::uint32_t upPump = engine.Specials().upPump;
        for (std::uint32_t i = 0; i < engine.Count(); ++i) {
            EXPECT_EQ(engine.Molecules()[i].pixel,
                      surface.ColourToPixel(engine.Molecules()[i].colour));
        }
        engine.RefreshColours();
        EXPECT_EQ(engine.Specials().upPump, upPump);
        // The molecule on pixel 0 is drawn there, and taking it away gives back the picture.
        if (engine.Count() > 0 && engine.Molecules()[0].position == 0) {
            EXPECT_EQ(Pixels()[0], engine.Molecules()[0].pixel);
        }
        engine.SetMoleculeCount(0, KindChoice::Mixed);
        EXPECT_EQ(Pixels()[0], c.atZero);
    }
}

TEST_F(GameFileTest, ABadPictureLeavesNoMoleculesAndTheOldPicture) {
    Frames(20);
    engine.SetMoleculeCount(0, KindChoice::Mixed);
    const auto picture = Pixels();
    engine.SetMoleculeCount(50, KindChoice::Mixed);
    Frames(20);
    Bytes b = GameFile(Picture(20, 10), 0, {});
    b[8] = 89;  // the chunk's version
    EXPECT_EQ(LoadError(b), "This file is in an incompatible version");
    EXPECT_EQ(engine.Count(), 0u);
    EXPECT_EQ(Pixels(), picture);
}

TEST_F(GameFileTest, FailedSavesRaiseAndLeaveTheGameAsItWas) {
    Frames(20);
    const Bytes full = SaveBytes();
    const auto pixels = Pixels();
    const auto positions = Positions();
    // In the magic, in the picture's header, in its runs, in "MOLS" and in the records.
    for (std::size_t allowed : {std::size_t{0}, std::size_t{6}, std::size_t{30},
                                full.size() - 8 * 50 - 6, full.size() - 1}) {
        platform::MemoryFile file;
        file.FailAfter(allowed, ENOSPC);
        try {
            engine.Save(file, false);
            ADD_FAILURE() << "no error after " << allowed << " bytes";
        } catch (const Error& e) {
            EXPECT_TRUE(e.External) << allowed;
            EXPECT_EQ(e.Code, static_cast<std::uint32_t>(ENOSPC)) << allowed;
        }
        EXPECT_EQ(surface.Pixels, nullptr) << allowed;
        EXPECT_EQ(file.Bytes(), Bytes(full.begin(), full.begin() + static_cast<long>(allowed)))
            << allowed;
        EXPECT_EQ(Pixels(), pixels) << allowed;
        EXPECT_EQ(Positions(), positions) << allowed;
    }
}

}  // namespace
}  // namespace kivo
