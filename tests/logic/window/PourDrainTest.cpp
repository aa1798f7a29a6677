// Pour and Drain driven by real mouse messages: the toolbox buttons and their sizes, the kind of
// the count dialog, the molecule limit, the end of a calibration, and the picture given back.
#include "WindowSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

constexpr int kPour = control::toolbox::kPour, kDrain = control::toolbox::kDrain;

// Confirms a molecule count and kind (a radio button id) in the count dialog.
void ConfirmCount(WindowGame& w, const char* number, int kindRadio) {
    w.Tap('M', Ctrl);
    ASSERT_TRUE(PumpUntil([&] { return WindowShown(w.game->CountDialog); }));
    const platform::WindowHandle dialog = w.game->CountDialog;
    const auto button = [&](int id) { return ControlView(dialog, id); };
    ASSERT_TRUE(button(control::count::kCalibrateBox));
    if (button(control::count::kCalibrateBox)->isChecked())
        button(control::count::kCalibrateBox)->click();
    const ControlView edit(dialog, control::count::kNumberEdit);
    ASSERT_TRUE(edit);
    // The kind's radio buttons are offered once the calibration's check has gone.
    ASSERT_TRUE(PumpUntil([&] { return button(kindRadio)->isEnabled(); }));
    edit->setText(number);
    button(kindRadio)->click();
    button(control::count::kOk)->click();
    ASSERT_TRUE(PumpUntil([&] { return w.game->CountDialog == platform::kNoWindow; }));
}

// The picture's pixels in a square about a client position.
std::vector<std::uint32_t> Around(const Picture& image, Spot at, int half) {
    std::vector<std::uint32_t> pixels;
    for (int y = at.y() - half; y <= at.y() + half; ++y)
        for (int x = at.x() - half; x <= at.x() + half; ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
}

TEST(PourDrain, EachKeepsItsSizeAndAPourEndsTheCalibrationAndADrainGivesThePictureBack) {
    WindowGame w;
    ASSERT_TRUE(w.game->Paused && w.game->Rate.Calibrating);
    const std::uint32_t start = w.game->Engine->Count();
    w.Click(kPour);
    EXPECT_TRUE(PumpUntil([&] { return w.game->CurrentLiquid == &w.game->Pour; }));
    EXPECT_EQ(w.game->CurrentTool, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "9"; }));
    w.Click(kDrain);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "15"; }));
    EXPECT_EQ(w.game->CurrentLiquid, &w.game->Drain);
    w.Click(control::toolbox::kLine);  // back to a drawing tool
    EXPECT_TRUE(PumpUntil([&] { return w.game->CurrentTool == &w.game->Line; }));
    EXPECT_EQ(w.game->CurrentLiquid, nullptr);

    ASSERT_TRUE(w.Settle());
    const Picture before = w.Image();
    const Spot a{200, 200}, b{240, 200};
    w.Click(kPour);
    ASSERT_TRUE(PumpUntil([&] { return w.SizeText() == "9"; }));
    w.SizeBox()->setText("5");
    w.Drag({a, b});
    ASSERT_TRUE(w.Settle());
    EXPECT_FALSE(w.game->Rate.Calibrating);
    EXPECT_TRUE(w.game->Changed.load());
    EXPECT_EQ(w.game->Pour.Size, 5);
    // Two discs of 21 pixels, the mixed kinds alternating from the first.
    ASSERT_EQ(w.game->Engine->Count(), start + 42);
    for (std::uint32_t i = 0; i < 42; ++i)
        EXPECT_EQ(w.game->Engine->Molecules()[start + i].Kind(),
                  i % 2 ? MoleculeKind::Light : MoleculeKind::Normal);
    EXPECT_TRUE(PumpUntil([&] { return Around(w.Image(), a, 2) != Around(before, a, 2); }));

    w.Click(kDrain);
    ASSERT_TRUE(PumpUntil([&] { return w.game->CurrentLiquid == &w.game->Drain; }));
    w.Drag({a, b});
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.game->Engine->Count(), start);
    EXPECT_TRUE(PumpUntil([&] {
        const Picture now = w.Image();
        return Around(now, a, 3) == Around(before, a, 3) &&
               Around(now, b, 3) == Around(before, b, 3);
    }));

    // Each stroke is one undo step: the drain, then the pour, go back; redo pours again.
    w.Tap('Z', Ctrl);
    EXPECT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == start + 42; }));
    w.Tap('Z', Ctrl);
    EXPECT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == start; }));
    w.Tap('Y', Ctrl);
    EXPECT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == start + 42; }));
}

TEST(PourDrain, OnARunningGameThePourTakesTheDialogsKindAndStopsAtTheLimit) {
    WindowGame w;
    const std::uint32_t start = w.game->Engine->Count();
    ConfirmCount(w, "99990", control::count::kLightRadio);  // Light
    ASSERT_EQ(w.game->CountKind, KindChoice::Light);
    w.Choose(2, "Pause Game");  // runs
    ASSERT_TRUE(PumpUntil([&] { return !w.game->Paused; }));
    w.Click(kPour);
    ASSERT_TRUE(PumpUntil([&] { return w.game->CurrentLiquid == &w.game->Pour; }));
    w.Drag({{300, 300}, {320, 300}, {340, 300}});
    ASSERT_TRUE(w.Settle());
    w.Choose(2, "Pause Game");
    ASSERT_TRUE(PumpUntil([&] { return w.game->Paused; }));
    ASSERT_TRUE(w.Settle());
    const MelveEngine& engine = *w.game->Engine;
    ASSERT_EQ(engine.Count(), kMaxMolecules);
    // The first molecules keep their mixed kinds in order, the rest are Light.
    for (std::uint32_t i = 0; i < engine.Count(); ++i) {
        const bool light = i < start ? i % 2 == 1 : true;
        ASSERT_EQ(engine.Molecules()[i].Kind(), light ? MoleculeKind::Light : MoleculeKind::Normal)
            << i;
    }

    // Draining while it runs takes molecules away, and the game goes on.
    w.Choose(2, "Pause Game");
    ASSERT_TRUE(PumpUntil([&] { return !w.game->Paused; }));
    w.Click(kDrain);
    ASSERT_TRUE(PumpUntil([&] { return w.SizeText() == "15"; }));
    w.SizeBox()->setText("900");  // clamped to the largest disc
    w.Drag({{4, 4}});             // where the molecules of the count change start
    ASSERT_TRUE(w.Settle());
    w.Choose(2, "Pause Game");
    ASSERT_TRUE(PumpUntil([&] { return w.game->Paused; }));
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "256"; }));
    EXPECT_LT(w.game->Engine->Count(), kMaxMolecules);
    EXPECT_TRUE(w.Alive());
}

}  // namespace
}  // namespace kivo::test
