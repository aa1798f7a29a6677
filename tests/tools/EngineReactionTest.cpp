// The liquid reacting to what the tools paint: the engine knows the pixels only by value, so
// these check that the tools' pixels are the ones the engine compares with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ToolTestSupport.h"
#include "engine/MelveEngine.h"
#include "prefs/Preferences.h"

namespace kivo {
namespace {

using tooltest::Picture;
using tooltest::Playfield;

struct Placed {
    std::uint32_t x, y;
    MoleculeKind kind;
};

class EngineReaction : public ::testing::Test {
  protected:
    static constexpr std::int32_t kW = 24;
    static constexpr std::int32_t kH = 20;

    EngineReaction() {
        // The white frame a new game draws, here with the line tool.
        LineTool line;
        field.box = 1;
        field.Press(line, 0, 0);
        field.Move(line, kW - 1, 0);
        field.Move(line, kW - 1, kH - 1);
        field.Move(line, 0, kH - 1);
        field.Move(line, 0, 0);
        field.Release(line);
    }

    // Replaces the molecules by the given ones, in index order, drawn on the surface.
    void Place(const std::vector<Placed>& placed) {
        engine.SetMoleculeCount(0, KindChoice::Mixed);
        for (std::uint32_t i = 0; i < placed.size(); ++i) {
            engine.SetMoleculeCount(i + 1, placed[i].kind == MoleculeKind::Light
                                               ? KindChoice::Light
                                               : KindChoice::Normal);
        }
        for (std::uint32_t i = 0; i < placed.size(); ++i) {
            engine.PlaceMolecule(i, placed[i].y * kW + placed[i].x);
        }
        field.surface.Lock();
        engine.PaintMolecules(true);
        field.surface.Unlock();
    }
    void Frame() {
        field.surface.Lock();
        engine.Step();
        field.surface.Unlock();
    }
    std::uint32_t X(std::uint32_t i) const { return engine.Molecules()[i].position % kW; }
    std::uint32_t Y(std::uint32_t i) const { return engine.Molecules()[i].position / kW; }
    // The painted picture, molecules left out.
    Picture Painted() {
        field.surface.Lock();
        engine.PaintMolecules(false);
        field.surface.Unlock();
        Picture picture = field.Read();
        field.surface.Lock();
        engine.PaintMolecules(true);
        field.surface.Unlock();
        return picture;
    }

    Playfield field{kW, kH};
    Preferences prefs;
    MelveEngine engine{0, field.surface, prefs};
};

TEST_F(EngineReaction, PaintedUpPumpLiftsMolecules) {
    UpPumpTool up;
    field.box = 4;
    field.Press(up, 11, 6);  // column 10: white, pump, pump, white
    field.Move(up, 11, 15);  // rows 6 to 14
    field.Release(up);
    // A cup under the pump's inlet: cap dots at its sides, a line as its floor.
    CapTool cap;
    field.box = 2;
    field.Click(cap, 10, 15);
    LineTool line;
    field.box = 1;
    field.Press(line, 9, 16);
    field.Move(line, 15, 16);
    field.Release(line);
    const Picture painted = field.Read();
    ASSERT_EQ(painted[14].substr(9, 6), ".WUUW.");
    ASSERT_EQ(painted[15].substr(9, 6), ".W.W..");
    ASSERT_EQ(painted[16].substr(9, 6), "WWWWWW");

    Place({{11, 15, MoleculeKind::Normal}});
    // Taken in from below and lifted one row per frame, out at the top.
    for (std::uint32_t y = 14; y >= 5; --y) {
        Frame();
        ASSERT_EQ(X(0), 11u);
        ASSERT_EQ(Y(0), y);
    }
    // On the pump's top it does not fall back in but spreads sideways.
    Frame();
    EXPECT_EQ(Y(0), 5u);
    EXPECT_NE(X(0), 11u);
    EXPECT_EQ(Painted(), painted);
}

TEST_F(EngineReaction, PaintedLightFilterPassesNormalAndHoldsLight) {
    LightFilterTool filter;
    field.box = 3;  // rows 7 to 9 across the inside of the frame
    field.Press(filter, 2, 8);
    field.Move(filter, kW - 3, 8);
    field.Release(filter);
    const Picture painted = field.Read();
    for (int y = 7; y <= 9; ++y) {
        ASSERT_EQ(painted[y], "W" + std::string(kW - 2, 'f') + "W") << "row " << y;
    }

    Place({{5, 2, MoleculeKind::Normal},
           {12, 2, MoleculeKind::Light},
           {18, 3, MoleculeKind::Normal}});
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_GT(Y(0), 9u) << "Normal falls through";
    EXPECT_GT(Y(2), 9u) << "Normal falls through";
    EXPECT_EQ(Y(1), 6u) << "Light rests on the filter";
    EXPECT_EQ(Painted(), painted);
}

}  // namespace
}  // namespace kivo
