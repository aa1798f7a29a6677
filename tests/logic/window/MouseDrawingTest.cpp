// The mouse on a paused game's playfield drives the current tool: the picture shows exactly what
// the tool protocol paints, at single and double size, with the V and X locks, erasing with the
// right button, fine lines with Shift, and the size box read and written back.
#include "WindowSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

// The game's picture once it shows the expected white pixels (or the last one after waiting).
PixelSet WhiteOnceShown(WindowGame& w, const PixelSet& expected, int scale = 1) {
    PixelSet shown;
    PumpUntil([&] {
        shown = WhiteInside(w.Image(), scale);
        return shown == expected;
    });
    return shown;
}

TEST(MouseDrawing, ALeftDragWithLinePaintsWhatTheToolProtocolGives) {
    ReferencePlayfield reference;
    LineTool line;
    const std::int32_t left = ToolLeftButton;
    reference.driver.Press(&line, *reference.surface, 200, 200, left, 3);
    reference.driver.Move(&line, *reference.surface, 260, 230, left, 3);
    reference.driver.Move(&line, *reference.surface, 300, 300, left, 3);
    reference.driver.Release(&line, *reference.surface, 0, 3);
    const PixelSet expected = reference.WhiteInside();
    ASSERT_GT(expected.size(), 300u);

    WindowGame w;
    w.Drag({{200, 200}, {260, 230}, {300, 300}});
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(WhiteOnceShown(w, expected), expected);
    EXPECT_FALSE(w.game->Drawing);
    EXPECT_EQ(w.SizeText(), "3");
}

TEST(MouseDrawing, AtDoubleSizeAClickAt101x51IsSurfacePixel50x25) {
    ReferencePlayfield reference;
    LineTool line;
    reference.driver.Press(&line, *reference.surface, 50, 25, ToolLeftButton | ToolFine, 3);
    reference.driver.Release(&line, *reference.surface, ToolFine, 3);
    const PixelSet expected = reference.WhiteInside();
    ASSERT_FALSE(expected.empty());

    WindowGame w;
    w.Choose(2, "Double Size");
    ASSERT_TRUE(PumpUntil([&] { return w.ClientSize() == (PictureSize{1280, 960}); }));
    w.Mouse(MouseAct::Press, {101, 51}, LeftButton, LeftButton, Shift);
    EXPECT_TRUE(PumpUntil([&] { return w.game->CursorX == 50 && w.game->CursorY == 25; }));
    w.Mouse(MouseAct::Release, {101, 51}, LeftButton, NoButton, Shift);
    ASSERT_TRUE(w.Settle());
    ASSERT_TRUE(PumpUntil([&] { return w.Image().size() == (PictureSize{1280, 960}); }));
    EXPECT_EQ(WhiteOnceShown(w, expected, 2), expected);
}

TEST(MouseDrawing, VHoldsTheColumnAndXHoldsTheRow) {
    struct Case {
        int key;
        bool lockX;
    };
    for (const Case c : {Case{'V', true}, Case{'X', false}}) {
        SCOPED_TRACE(c.lockX ? "V" : "X");
        ReferencePlayfield reference;
        LineTool line;
        reference.driver.Move(nullptr, *reference.surface, 100, 100, 0, 3);
        if (c.lockX) {
            reference.driver.SetLockX(true);
        } else {
            reference.driver.SetLockY(true);
        }
        const std::int32_t left = ToolLeftButton;
        reference.driver.Press(&line, *reference.surface, 100, 100, left, 3);
        reference.driver.Move(&line, *reference.surface, 150, 180, left, 3);
        reference.driver.Move(&line, *reference.surface, 170, 260, left, 3);
        reference.driver.Release(&line, *reference.surface, 0, 3);
        const PixelSet expected = reference.WhiteInside();
        // A straight line on the held column or row.
        for (const auto& [x, y] : expected) {
            if (c.lockX) {
                EXPECT_LE(std::abs(x - 100), 2) << x;
            } else {
                EXPECT_LE(std::abs(y - 100), 2) << y;
            }
        }

        WindowGame w;
        w.Mouse(MouseAct::Move, {100, 100}, NoButton, NoButton);
        w.Key(KeyAct::Down, c.key);
        w.Key(KeyAct::Down, c.key, true);  // auto-repeat changes nothing
        w.Drag({{100, 100}, {150, 180}, {170, 260}});
        w.Key(KeyAct::Up, c.key);
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(WhiteOnceShown(w, expected), expected);
        EXPECT_FALSE(w.game->LockX);
        EXPECT_FALSE(w.game->LockY);
    }
}

// A wide white band, then an erasing stroke across it with the right button and the given
// keys: the picture matches the protocol and the erased stripe is as high as a white line of
// the given pen width.
void ExpectEraseAcrossBand(unsigned mods, std::int32_t flags, int penWidth) {
    // The height in one column of a white horizontal line of the given pen width.
    const auto lineHeight = [](std::int32_t width) {
        ReferencePlayfield plain;
        LineTool line;
        plain.driver.Press(&line, *plain.surface, 150, 200, ToolLeftButton, width);
        plain.driver.Move(&line, *plain.surface, 350, 200, ToolLeftButton, width);
        plain.driver.Release(&line, *plain.surface, 0, width);
        int height = 0;
        for (const auto& pixel : plain.WhiteInside()) height += pixel.first == 250 ? 1 : 0;
        return height;
    };
    const int stripeHeight = lineHeight(penWidth);
    if (penWidth > 1) {
        EXPECT_GT(stripeHeight, lineHeight(penWidth - 1));
    }
    ReferencePlayfield reference;
    LineTool line;
    auto& d = reference.driver;
    d.Press(&line, *reference.surface, 100, 200, ToolLeftButton, 30);
    d.Move(&line, *reference.surface, 400, 200, ToolLeftButton, 30);
    d.Release(&line, *reference.surface, 0, 30);
    d.Press(&line, *reference.surface, 150, 200, flags, 3);
    d.Move(&line, *reference.surface, 350, 200, flags, 3);
    d.Release(&line, *reference.surface, flags & ToolFine, 3);
    const PixelSet expected = reference.WhiteInside();

    WindowGame w;
    w.SizeBox()->setText("30");
    w.Drag({{100, 200}, {400, 200}});
    ASSERT_TRUE(w.Settle());
    w.SizeBox()->setText("3");
    w.Drag({{150, 200}, {350, 200}}, RightButton, mods);
    ASSERT_TRUE(w.Settle());
    const PixelSet shown = WhiteOnceShown(w, expected);
    EXPECT_EQ(shown, expected);
    int stripe = 0;
    for (int y = 186; y < 215; ++y) stripe += shown.count({250, y}) ? 0 : 1;
    EXPECT_EQ(stripe, stripeHeight);
    EXPECT_EQ(shown.count({250, 190}), 1u);  // the band is there around the stripe
}

TEST(MouseDrawing, ARightButtonDragErasesOnePixelWider) {
    ExpectEraseAcrossBand(NoMods, ToolErase, 4);
}

TEST(MouseDrawing, ShiftDrawsOnePixelWide) {
    ReferencePlayfield reference;
    LineTool line;
    reference.driver.Press(&line, *reference.surface, 100, 300, ToolLeftButton | ToolFine, 3);
    reference.driver.Move(&line, *reference.surface, 300, 300, ToolLeftButton | ToolFine, 3);
    reference.driver.Release(&line, *reference.surface, ToolFine, 3);
    const PixelSet expected = reference.WhiteInside();
    for (const auto& pixel : expected) EXPECT_EQ(pixel.second, 300);

    WindowGame w;
    w.Drag({{100, 300}, {300, 300}}, LeftButton, Shift);
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(WhiteOnceShown(w, expected), expected);
    EXPECT_EQ(w.SizeText(), "3");  // the box keeps the size
}

TEST(MouseDrawing, ShiftedRightDragErasesOnePixelHigh) {
    ExpectEraseAcrossBand(Shift, ToolErase | ToolFine, 1);
}

TEST(MouseDrawing, ZeroOrTextInTheSizeBoxBecomesOneAtTheNextPress) {
    for (const char* text : {"0", "abc", "", "-5"}) {
        SCOPED_TRACE(text);
        WindowGame w;
        ASSERT_TRUE(RunHost().SetDlgItemText(w.game->Toolbox, control::toolbox::kSizeBox, text));
        ASSERT_TRUE(GuiCatchUp());
        EXPECT_EQ(w.SizeText(), std::string(text));
        w.Drag({{300, 300}, {320, 300}});
        ASSERT_TRUE(w.Settle());
        EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "1"; }));
        EXPECT_EQ(w.game->Line.Size, 1);
    }
}

TEST(MouseDrawing, ACapSizeBeyondTheBoundIsClampedAndWrittenBack) {
    WindowGame w;
    w.Click(control::toolbox::kCap);  // Cap
    ASSERT_TRUE(PumpUntil([&] { return w.SizeText() == "10"; }));
    w.SizeBox()->setText("99999");
    // The cap moves the end point and holds the column itself: no drag helper here.
    w.Mouse(MouseAct::Press, {300, 100}, LeftButton, LeftButton);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "4096"; }));
    EXPECT_TRUE(PumpUntil([&] { return w.game->LockX; }));
    w.Mouse(MouseAct::Release, {300, 100}, LeftButton, NoButton);
    EXPECT_TRUE(PumpUntil([&] { return !w.game->LockX; }));
    EXPECT_EQ(w.game->Cap.Size, 4096);
}

TEST(MouseDrawing, ButtonsConfineThePointerToThePlayfieldUntilReleased) {
    WindowGame w;
    const platform::Point origin = RunHost().ClientToScreen(w.game->Window, {0, 0});
    w.Mouse(MouseAct::Press, {10, 10}, LeftButton, LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return CursorClip().has_value(); }));
    const platform::Rect clip = *CursorClip();
    EXPECT_EQ(clip.left, origin.x);
    EXPECT_EQ(clip.top, origin.y);
    EXPECT_EQ(clip.right, origin.x + 640);
    EXPECT_EQ(clip.bottom, origin.y + 480);
    w.Mouse(MouseAct::Release, {10, 10}, LeftButton, NoButton);
    EXPECT_TRUE(PumpUntil([&] { return !CursorClip().has_value(); }));
}

TEST(MouseDrawing, WhileRunningThePaintShowsInTheNextFrames) {
    WindowGame w;
    w.Choose(2, "Pause Game");
    ASSERT_TRUE(PumpUntil([&] { return !w.game->Paused; }));
    w.Drag({{320, 400}, {420, 400}});
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(PumpUntil([&] { return WhiteInside(w.Image()).count({370, 400}) > 0; }));
}

}  // namespace
}  // namespace kivo::test
