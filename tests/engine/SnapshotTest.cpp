// Playfield snapshots: a restore brings back the picture and every molecule's whole state.
#include <gtest/gtest.h>

#include <vector>

#include "EngineScene.h"
#include "core/Error.h"
#include "engine/Snapshot.h"

namespace kivo::test {
namespace {

std::vector<std::uint32_t> Picture(PixelSurface& surface) {
    std::vector<std::uint32_t> pixels(surface.Width * surface.Height);
    surface.Lock();
    for (std::uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = surface.GetPixelValue(i);
    surface.Unlock();
    return pixels;
}

// Every field of every molecule, in order.
std::vector<std::uint32_t> Molecules(const MelveEngine& engine) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < engine.Count(); ++i) {
        const Molecule& m = engine.Molecules()[i];
        words.insert(words.end(), {m.flags, m.position, m.colour, m.pixel, m.under});
    }
    return words;
}

// At every depth: a scene changed by frames, a count change and a resize comes back whole,
// with its size; the surface's lock state is kept by a capture.
TEST(Snapshot, RestoreBringsBackPictureMoleculesAndSize) {
    for (int bpp : {8, 16, 32}) {
        SCOPED_TRACE(bpp);
        EngineScene s(bpp, 40, 30, 0);
        s.DrawFrame();
        s.engine.SetMoleculeCount(50, KindChoice::Mixed);
        EditMolecule(s.engine, 3, [](Molecule& m) { m.under = 7; });  // an odd under survives too
        s.Frames(5);
        const std::vector<std::uint32_t> picture = Picture(s.surface);
        const std::vector<std::uint32_t> molecules = Molecules(s.engine);

        s.surface.Lock();
        const PlayfieldSnapshot snapshot = CaptureSnapshot(s.engine);
        EXPECT_NE(s.surface.Pixels, nullptr);  // still locked
        s.surface.Unlock();
        EXPECT_EQ(snapshot.width, 40u);
        EXPECT_EQ(snapshot.count, 50u);
        EXPECT_LT(snapshot.data.size(), 40u * 30u * (bpp / 8) + 50u * sizeof(Molecule));

        s.Frames(5);
        s.engine.SetMoleculeCount(80, KindChoice::Light);
        s.engine.Resize(60, 45);
        RestoreSnapshot(snapshot, s.engine);
        EXPECT_EQ(s.surface.Width, 40u);
        EXPECT_EQ(s.surface.Height, 30u);
        EXPECT_EQ(s.surface.Pixels, nullptr);
        EXPECT_EQ(Picture(s.surface), picture);
        EXPECT_EQ(Molecules(s.engine), molecules);
        // The restored game runs on as the original did.
        s.Frames(3);
        EXPECT_EQ(s.engine.Count(), 50u);
    }
}

TEST(Snapshot, EmptyMoleculeSetAndSmallerPlayfieldComeBack) {
    EngineScene s(8, 32, 24, 0);
    s.DrawFrame();
    s.engine.SetMoleculeCount(0, KindChoice::Mixed);
    const PlayfieldSnapshot empty = CaptureSnapshot(s.engine);
    s.engine.SetMoleculeCount(10, KindChoice::Normal);
    const PlayfieldSnapshot ten = CaptureSnapshot(s.engine);
    RestoreSnapshot(empty, s.engine);
    EXPECT_EQ(s.engine.Count(), 0u);
    EXPECT_EQ(s.engine.Molecules().data(), nullptr);
    RestoreSnapshot(ten, s.engine);
    EXPECT_EQ(s.engine.Count(), 10u);
}

// A damaged or foreign snapshot is refused and the game stays as it is.
TEST(Snapshot, BadSnapshotChangesNothing) {
    EngineScene s(8, 32, 24, 20);
    s.DrawFrame();
    PlayfieldSnapshot damaged = CaptureSnapshot(s.engine);
    damaged.data.resize(damaged.data.size() / 2);
    PlayfieldSnapshot deeper = CaptureSnapshot(s.engine);
    deeper.bpp = 32;
    PlayfieldSnapshot longer = CaptureSnapshot(s.engine);
    longer.count = 21;  // more molecules than the data holds
    const std::vector<std::uint32_t> picture = Picture(s.surface);
    const std::vector<std::uint32_t> molecules = Molecules(s.engine);
    for (const PlayfieldSnapshot* bad : {&damaged, &deeper, &longer}) {
        EXPECT_THROW(RestoreSnapshot(*bad, s.engine), Error);
        EXPECT_EQ(Picture(s.surface), picture);
        EXPECT_EQ(Molecules(s.engine), molecules);
    }
}

}  // namespace
}  // namespace kivo::test
