// What each tool paints, pixel by pixel, driven through the ToolDriver as the window drives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ToolTestSupport.h"

namespace kivo {
namespace {

using tooltest::kToolCount;
using tooltest::kToolNames;
using tooltest::Picture;
using tooltest::Playfield;
using tooltest::ToolSet;

// An empty picture of the fixture's size with the given pixels set.
Picture Blank() {
    return Picture(10, std::string(16, '.'));
}

class ToolMarks : public ::testing::Test {
  protected:
    Playfield field{16, 10};
};

TEST_F(ToolMarks, DefaultSizes) {
    ToolSet tools;
    const std::int32_t expected[] = {3, 10, 10, 10, 10, 3, 3, 3};
    for (int i = 0; i < kToolCount; ++i) EXPECT_EQ(tools[i].Size, expected[i]) << kToolNames[i];
}

// A size of 0 or less becomes 1 and the box shows it; cap and pumps stop at 4096; the line
// family keeps any width.
TEST_F(ToolMarks, SizeClampsAndWriteBack) {
    struct Case {
        std::int32_t box;
        std::int32_t lineSize;  // Size after Begin, line family
        std::int32_t dotSize;   // Size after Begin, cap and pumps
    };
    const Case cases[] = {
        {0, 1, 1},
        {-7, 1, 1},
        {1, 1, 1},
        {4096, 4096, 4096},
        {4097, 4097, 4096},
        {100000, 100000, 4096},
        {std::numeric_limits<std::int32_t>::min(), 1, 1},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < kToolCount; ++i) {
            Playfield f{16, 10};
            ToolSet tools;
            f.box = c.box;
            f.Press(tools[i], 6, 6);
            const std::int32_t want = tooltest::IsLineFamily(i) ? c.lineSize : c.dotSize;
            EXPECT_EQ(tools[i].Size, want) << kToolNames[i] << " box " << c.box;
            EXPECT_EQ(f.box, want) << kToolNames[i] << " box " << c.box;
            // Written back only when the tool changed the number.
            EXPECT_EQ(f.writeBacks.size(), want == c.box ? 0u : 1u) << kToolNames[i];
            f.Release(tools[i]);
        }
    }
}

TEST_F(ToolMarks, EmptyOrTextSizeBoxReadsZeroAndShowsOne) {
    for (const char* text : {"", "abc", "12abc"}) {
        Playfield f{16, 10};
        CapTool cap;
        f.box = ReadSizeText(text);
        f.Press(cap, 4, 4);
        EXPECT_EQ(f.writeBacks, std::vector<std::int32_t>{1}) << '"' << text << '"';
        // A later move with the box now showing 1 writes nothing back.
        f.Move(cap, 4, 6);
        EXPECT_EQ(f.writeBacks.size(), 1u);
        f.Release(cap);
    }
}

// A size typed into the box during a drag reaches Draw; cap and pumps keep it in bounds there
// too and the box shows the bound.
TEST_F(ToolMarks, OversizedBoxDuringDragIsClampedByDraw) {
    UpPumpTool up;
    field.box = 4;
    field.Press(up, 2, 1);
    field.box = std::numeric_limits<std::int32_t>::max();
    field.Move(up, 2, 3);
    EXPECT_EQ(up.Size, MaxDotToolSize);
    EXPECT_EQ(field.writeBacks, std::vector<std::int32_t>{MaxDotToolSize});
    field.Release(up);
    Picture want = Blank();
    want[1] = "..WUUW..........";
    want[2] = "..WUUUUUUUUUUUUU";  // the rest of the 4096 pixels is clipped
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, LineFamilyClickLeavesOneDotOfThePen) {
    struct Case {
        int tool;
        char letter;
    };
    for (const Case c : {Case{0, 'W'}, Case{5, 'F'}, Case{6, 'f'}, Case{7, 'n'}}) {
        Playfield f{16, 10};
        ToolSet tools;
        f.box = 1;
        f.Click(tools[c.tool], 5, 4);
        Picture want = Blank();
        want[4][5] = c.letter;
        EXPECT_EQ(f.Read(), want) << kToolNames[c.tool];
        EXPECT_EQ(f.driver.CursorX(), 5);
        EXPECT_EQ(f.driver.CursorY(), 4);
        EXPECT_EQ(tools[c.tool].Pen, nullptr);
    }
}

TEST_F(ToolMarks, WideLineDotIsCentredOnThePressPoint) {
    LineTool line;
    field.box = 3;
    field.Click(line, 5, 4);
    Picture want = Blank();
    for (int y = 3; y <= 5; ++y) want[y] = "....WWWW........";
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, LineFollowsTheCursorWithoutItsLastPoint) {
    LineTool line;
    field.box = 1;
    field.Press(line, 2, 2);
    field.Move(line, 6, 2);
    field.Move(line, 6, 5);
    field.Release(line);
    Picture want = Blank();
    want[2] = "..WWWWW.........";
    want[3][6] = 'W';
    want[4][6] = 'W';
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, ClickMarksOfCapAndPumps) {
    ToolSet tools;
    field.box = 3;
    field.Click(tools.cap, 4, 1);
    field.box = 5;
    field.Click(tools.up, 4, 3);
    field.box = 4;
    field.Click(tools.left, 10, 8);
    field.Click(tools.right, 12, 8);
    Picture want = Blank();
    want[1] = "....W.W.W.......";
    want[3] = "....WUUUW.......";
    want[5] = "..........W.W...";
    want[6] = "..........L.R...";
    want[7] = "..........L.R...";
    want[8] = "..........W.W...";
    EXPECT_EQ(field.Read(), want);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(tools[i].Pen, nullptr) << kToolNames[i];
        EXPECT_EQ(tools[i].InnerPen, nullptr) << kToolNames[i];
    }
}

TEST_F(ToolMarks, CapAndUpPumpStartAtTheEvenColumn) {
    CapTool cap;
    UpPumpTool up;
    field.box = 2;
    field.Press(cap, 5, 3);
    EXPECT_EQ(cap.X1, 4);  // the field itself is changed
    // The current point stays in the pressed column, one row down.
    EXPECT_EQ(field.driver.CursorX(), 5);
    EXPECT_EQ(field.driver.CursorY(), 4);
    field.Release(cap);
    field.box = 3;
    field.Click(up, 7, 6);
    Picture want = Blank();
    want[3] = "....W.W.........";
    want[6] = "......WUW.......";
    EXPECT_EQ(field.Read(), want);
}

// Size 1 and 2 segments: the inner line of a 1-pixel pump runs back over the next pixel.
TEST_F(ToolMarks, ShortestPumpSegments) {
    ToolSet tools;
    field.box = 1;
    field.Click(tools.up, 4, 2);
    field.Click(tools.left, 3, 6);
    field.Click(tools.right, 12, 6);
    field.box = 2;
    field.Click(tools.up, 8, 2);
    field.Click(tools.left, 6, 6);
    Picture want = Blank();
    want[2] = "....WU..WW......";
    want[5] = "...L..W.....R...";
    want[6] = "...W..W.....W...";
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, MarksAreClippedAtTheEdges) {
    ToolSet tools;
    field.box = 6;
    field.Click(tools.left, 3, 2);  // rises through the top edge
    field.box = 5;
    field.Click(tools.up, 14, 9);  // runs off the right edge
    field.box = 10;
    field.Click(tools.cap, 11, 5);  // dots from column 10 onwards
    field.box = 3;
    field.Click(tools.line, 0, 0);    // a wide dot in the corner
    field.Click(tools.right, 15, 0);  // size 3 at the top row: only the bottom end
    Picture want = Blank();
    want[0] = "WWWL...........W";
    want[1] = "WWWL............";
    want[2] = "...W............";
    want[5] = "..........W.W.W.";
    want[9] = "..............WU";
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, FarOutsideCoordinatesPaintOnlyWhatFallsOnTheSurface) {
    LineTool line;
    field.box = 1;
    field.Press(line, 3, 4);
    field.Move(line, 65535, 4);
    field.Release(line);
    Picture want = Blank();
    want[4] = "...WWWWWWWWWWWWW";
    EXPECT_EQ(field.Read(), want);
}

// Every tool pressed and dragged a little at the ends of the coordinate range, at the smallest
// and largest dot sizes: every computed end stays defined (the sanitizer build checks), nothing
// reaches the surface and the stroke ends with its pens released.
TEST_F(ToolMarks, CoordinatesAtTheEndsOfTheRange) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Stroke {
        std::int32_t x1, y1, x2, y2;
    };
    const Stroke strokes[] = {
        {kMax, kMax, kMax - 2, kMax - 2}, {kMin, kMin, kMin + 2, kMin + 2},
        {kMax, kMin, kMax - 1, kMin + 1}, {kMin, kMax, kMin + 1, kMax - 1},
        {kMax, 5, kMax - 3, 5},           {5, kMin, 5, kMin + 3},
        {kMin, 5, kMin + 3, 5},           {5, kMax, 5, kMax - 3},
    };
    for (const std::int32_t box : {1, MaxDotToolSize}) {
        for (int i = 0; i < kToolCount; ++i) {
            for (const Stroke& s : strokes) {
                for (const std::int32_t flags : {ToolLeftButton, ToolErase}) {
                    SCOPED_TRACE(testing::Message() << kToolNames[i] << " box " << box << " from "
                                                    << s.x1 << "," << s.y1 << " flags " << flags);
                    ToolSet tools;
                    field.box = box;
                    field.Press(tools[i], s.x1, s.y1, flags);
                    field.Move(tools[i], s.x2, s.y2, flags);
                    field.Release(tools[i]);
                    EXPECT_EQ(tools[i].Pen, nullptr);
                    EXPECT_EQ(field.Read(), Blank());
                }
            }
        }
    }
}

TEST_F(ToolMarks, CapDragStacksRowsInThePressedColumn) {
    CapTool cap;
    field.box = 2;
    field.Press(cap, 4, 2);
    field.Move(cap, 9, 5);  // the column stays locked
    field.Move(cap, 0, 6);
    field.Release(cap);
    Picture want = Blank();
    for (int y = 2; y <= 5; ++y) want[y] = "....W.W.........";
    EXPECT_EQ(field.Read(), want);
    EXPECT_EQ(field.driver.CursorX(), 4);
    EXPECT_EQ(field.driver.CursorY(), 6);
}

// Against the stacking direction the first Draw starts one row below (one column right of) the
// press point and repaints the pressed row (column).
TEST_F(ToolMarks, DragAgainstTheStackingDirection) {
    UpPumpTool up;
    field.box = 3;
    field.Press(up, 4, 5);
    field.Move(up, 9, 2);
    field.Release(up);
    RightPumpTool right;
    field.box = 2;
    field.Press(right, 12, 8);
    field.Move(right, 9, 1);
    field.Release(right);
    Picture want = Blank();
    for (int y = 3; y <= 6; ++y) want[y] = "....WUW.........";
    want[7] = "..........WWWW..";
    want[8] = "..........WWWW..";
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, VerticalPumpDragPlacesColumnsSideBySide) {
    LeftPumpTool left;
    field.box = 3;
    field.Press(left, 2, 7);
    field.Move(left, 6, 0);  // the row stays locked
    field.Release(left);
    Picture want = Blank();
    want[5] = "..WWWW..........";
    want[6] = "..LLLL..........";
    want[7] = "..WWWW..........";
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, ToolsSetAndClearTheirLocks) {
    ToolSet tools;
    struct Case {
        int tool;
        bool lockX, lockY;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, false},
                         Case{3, false, true}, Case{4, false, true}, Case{6, false, false}}) {
        field.box = 3;
        field.Press(tools[c.tool], 8, 8);
        EXPECT_EQ(field.driver.LockX(), c.lockX) << kToolNames[c.tool];
        EXPECT_EQ(field.driver.LockY(), c.lockY) << kToolNames[c.tool];
        field.Release(tools[c.tool]);
        EXPECT_FALSE(field.driver.LockX()) << kToolNames[c.tool];
        EXPECT_FALSE(field.driver.LockY()) << kToolNames[c.tool];
    }
}

// V and X hold the column or row for the line tools, whose End leaves the keys' locks alone.
TEST_F(ToolMarks, KeyLocksDrawStraightLines) {
    LineTool line;
    field.box = 1;
    field.Move(line, 3, 2);  // no button held: only the cursor moves
    field.driver.SetLockX(true);
    field.Press(line, 5, 2);
    field.Move(line, 7, 6);
    field.Release(line);
    EXPECT_TRUE(field.driver.LockX());
    field.driver.SetLockX(false);
    field.driver.SetLockY(true);
    field.Press(line, 8, 8);  // the row stays 6, where the cursor was
    field.Move(line, 12, 0);
    field.Release(line);
    EXPECT_TRUE(field.driver.LockY());
    Picture want = Blank();
    for (int y = 2; y <= 5; ++y) want[y][3] = 'W';
    want[6] = "........WWWW....";
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, ErasingLinesAreOnePixelWider) {
    struct Case {
        std::int32_t box;
        std::int32_t flags;
        int width;
    };
    const Case cases[] = {
        {3, ToolErase, 4},
        {1, ToolErase, 1},
        {3, ToolErase | ToolFine, 1},
        {3, ToolLeftButton, 3},
        {7, ToolLeftButton | ToolFine, 1},
        {std::numeric_limits<std::int32_t>::max(), ToolErase,
         std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        ToolSet tools;
        for (int i : {0, 5, 6, 7}) {
            Playfield f{16, 10};
            f.box = c.box;
            f.Press(tools[i], 7, 5, c.flags);
            ASSERT_NE(tools[i].Pen, nullptr);
            EXPECT_EQ(platform::ObjectOf(tools[i].Pen)->width, c.width)
                << kToolNames[i] << " box " << c.box;
            const platform::Colour colour =
                (c.flags & ToolErase) ? EmptyCol : static_cast<LineTool&>(tools[i]).Colour();
            EXPECT_EQ(platform::ObjectOf(tools[i].Pen)->colour, colour) << kToolNames[i];
            f.Release(tools[i]);
        }
    }
}

TEST_F(ToolMarks, ErasingPaintsBlack) {
    field.Fill('W');
    LineTool line;
    field.box = 3;
    field.Click(line, 7, 5, ToolErase);
    field.box = 3;
    field.Click(line, 1, 1, ToolErase | ToolFine);
    UpPumpTool up;
    field.box = 4;
    field.Click(up, 10, 1, ToolErase);
    CapTool cap;
    field.box = 2;
    field.Click(cap, 0, 8, ToolErase);
    LeftPumpTool left;
    field.box = 3;
    field.Click(left, 15, 9, ToolErase);
    Picture want(10, std::string(16, 'W'));
    want[1] = "W.WWWWWWWW....WW";
    want[3] = "WWWWWWW..WWWWWWW";
    want[4] = "WWWWWW....WWWWWW";
    want[5] = "WWWWW......WWWWW";
    want[6] = "WWWWWW....WWWWWW";
    want[7] = "WWWWWWW..WWWWWW.";
    want[8] = ".W.WWWWWWWWWWWW.";
    want[9] = "WWWWWWWWWWWWWWW.";
    EXPECT_EQ(field.Read(), want);
}

TEST_F(ToolMarks, ShiftChangesNothingForCapAndPumps) {
    for (int i = 1; i <= 4; ++i) {
        for (std::int32_t button : {ToolLeftButton, ToolErase}) {
            Playfield plain{16, 10};
            Playfield fine{16, 10};
            plain.Fill('F');
            fine.Fill('F');
            ToolSet a, b;
            plain.box = fine.box = 4;
            plain.Press(a[i], 6, 6, button);
            plain.Move(a[i], 8, 8, button);
            plain.Release(a[i]);
            fine.Press(b[i], 6, 6, button | ToolFine);
            fine.Move(b[i], 8, 8, button | ToolFine);
            fine.Release(b[i]);
            EXPECT_EQ(fine.Read(), plain.Read()) << kToolNames[i];
            EXPECT_NE(plain.Read(), Picture(10, std::string(16, 'F'))) << kToolNames[i];
        }
    }
}

// The other button pressed during a drag begins again over the held pens.
TEST_F(ToolMarks, SecondPressDuringADragReplacesThePens) {
    field.Fill('W');
    UpPumpTool up;
    field.box = 4;
    field.Press(up, 2, 2);
    const platform::GdiHandle older[] = {up.Pen, up.InnerPen};
    field.Press(up, 9, 5, ToolErase | ToolLeftButton);
    ASSERT_NE(up.Pen, nullptr);
    // The older pens are gone, and the new ones have handles of their own.
    for (platform::GdiHandle pen : older) {
        EXPECT_NE(pen, up.Pen);
        EXPECT_NE(pen, up.InnerPen);
        EXPECT_FALSE(platform::DeleteObject(pen));
    }
    EXPECT_EQ(platform::ObjectOf(up.Pen)->colour, EmptyCol);
    EXPECT_EQ(platform::ObjectOf(up.InnerPen)->colour, EmptyCol);
    field.Release(up);
    EXPECT_EQ(up.Pen, nullptr);
    EXPECT_EQ(up.InnerPen, nullptr);
    Picture want(10, std::string(16, 'W'));
    want[2] = "WWWUUWWWWWWWWWWW";
    // LockX from the first press keeps the column for the erasing press.
    want[5] = "WW....WWWWWWWWWW";
    EXPECT_EQ(field.Read(), want);
}

}  // namespace
}  // namespace kivo
