// The protocol between the window and the current tool: what the tool sees in its fields at
// each operation, and what the driver takes back.
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "core/Error.h"

namespace kivo {
namespace {

using tooltest::Playfield;

// Records the fields at each operation and answers with the changes it was told to make.
class ScriptedTool final : public Tool {
  public:
    ScriptedTool() : Tool(10) {}

    struct Seen {
        char op;
        std::int32_t x1, y1, x2, y2, flags, size;
        bool lockX, lockY;
        platform::DrawingContext* dc;
    };
    struct Answer {
        std::int32_t x2, y2, size;
        bool lockX, lockY;
    };

    void Begin() override { Run('B'); }
    void Draw() override { Run('D'); }
    void End() override { Run('E'); }

    std::vector<Seen> seen;
    std::vector<Answer> answers;  // one per operation, in order; none: change nothing
    bool failNext = false;        // raise after having changed the fields

  private:
    void Run(char op) {
        seen.push_back({op, X1, Y1, X2, Y2, Flags, Size, LockX, LockY, Dc});
        if (seen.size() <= answers.size()) {
            const Answer& a = answers[seen.size() - 1];
            X2 = a.x2;
            Y2 = a.y2;
            Size = a.size;
            LockX = a.lockX;
            LockY = a.lockY;
        }
        if (failNext) {
            failNext = false;
            errno = EIO;
            throw Error("Tools", 1, nullptr);
        }
    }
};

TEST(ReadSizeText, SignedNumbersOnly) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"12", 12},
        {"-3", -3},
        {"+7", 7},
        {" 42 ", 42},
        {"007", 7},
        {"abc", 0},
        {"12abc", 0},
        {"1 2", 0},
        {"--5", 0},
        {"+-5", 0},
        {"-", 0},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSizeText(c.text), c.value) << '"' << c.text << '"';
}

TEST(ToolFlagsFor, KeyBits) {
    EXPECT_EQ(ToolFlagsFor(false, false, false), 0);
    EXPECT_EQ(ToolFlagsFor(true, false, false), ToolLeftButton);
    EXPECT_EQ(ToolFlagsFor(false, true, false), ToolErase);
    EXPECT_EQ(ToolFlagsFor(true, true, true), ToolErase | ToolLeftButton | ToolFine);
    EXPECT_EQ(ToolErase, 1);
    EXPECT_EQ(ToolLeftButton, 4);
    EXPECT_EQ(ToolFine, 8);
}

class Protocol : public ::testing::Test {
  protected:
    Playfield field{32, 32};
    ScriptedTool tool;
};

TEST_F(Protocol, FieldsInAndOutOfEachOperation) {
    // Begin moves the end point, sets LockY and clamps the size; Draw answers plainly; End
    // clears the lock and changes the size (never written back after End).
    tool.answers = {{8, 9, 5, false, true}, {20, 9, 5, false, true}, {20, 9, 77, false, false}};
    auto& driver = field.driver;
    std::optional<std::int32_t> back =
        driver.Press(&tool, field.surface, 7, 3, ToolLeftButton | ToolFine, 0);
    EXPECT_EQ(back, std::optional<std::int32_t>{5});
    EXPECT_TRUE(driver.Drawing());
    EXPECT_TRUE(driver.LockY());
    EXPECT_EQ(driver.CursorX(), 8);
    EXPECT_EQ(driver.CursorY(), 9);
    EXPECT_EQ(field.surface.SurfaceDc, nullptr);
    EXPECT_EQ(tool.Dc, nullptr);

    // The row is locked now: the new position's row is not taken.
    back = driver.Move(&tool, field.surface, 20, 30, ToolErase, 5);
    EXPECT_EQ(back, std::nullopt);

    driver.Release(&tool, field.surface, 0, 5);
    EXPECT_FALSE(driver.Drawing());
    EXPECT_FALSE(driver.LockY());
    EXPECT_EQ(field.surface.SurfaceDc, nullptr);

    ASSERT_EQ(tool.seen.size(), 3u);
    const auto& b = tool.seen[0];
    EXPECT_EQ(b.op, 'B');
    EXPECT_EQ((std::vector<std::int32_t>{b.x1, b.y1, b.x2, b.y2, b.flags, b.size}),
              (std::vector<std::int32_t>{7, 3, 7, 3, ToolLeftButton | ToolFine, 0}));
    EXPECT_FALSE(b.lockX || b.lockY);
    EXPECT_NE(b.dc, nullptr);
    const auto& d = tool.seen[1];
    EXPECT_EQ(d.op, 'D');
    EXPECT_EQ((std::vector<std::int32_t>{d.x1, d.y1, d.x2, d.y2, d.flags, d.size}),
              (std::vector<std::int32_t>{8, 9, 20, 9, ToolErase, 5}));
    EXPECT_TRUE(d.lockY);
    EXPECT_NE(d.dc, nullptr);
    // The release takes no position: the end point is the current point.
    const auto& e = tool.seen[2];
    EXPECT_EQ(e.op, 'E');
    EXPECT_EQ((std::vector<std::int32_t>{e.x2, e.y2, e.flags, e.size}),
              (std::vector<std::int32_t>{20, 9, 0, 5}));
    EXPECT_TRUE(e.lockY);
}

TEST_F(Protocol, KeyFlagsOutsideTheThreeBitsAreDropped) {
    field.driver.Press(&tool, field.surface, 1, 1, -1, 10);
    ASSERT_EQ(tool.seen.size(), 1u);
    EXPECT_EQ(tool.seen[0].flags, ToolErase | ToolLeftButton | ToolFine);
}

TEST_F(Protocol, MovesWithoutAButtonOrToolOnlyTakeThePosition) {
    auto& driver = field.driver;
    EXPECT_EQ(driver.Move(&tool, field.surface, 4, 5, 0, 10), std::nullopt);
    EXPECT_TRUE(tool.seen.empty());
    EXPECT_EQ(driver.CursorX(), 4);
    EXPECT_EQ(driver.CursorY(), 5);
    // A press with no tool selected still starts a drag and moves the cursor.
    EXPECT_EQ(driver.Press(nullptr, field.surface, 6, 7, ToolLeftButton, 10), std::nullopt);
    EXPECT_TRUE(driver.Drawing());
    driver.SetLockX(true);
    driver.Move(nullptr, field.surface, 9, 9, ToolLeftButton, 10);
    EXPECT_EQ(driver.CursorX(), 6);
    EXPECT_EQ(driver.CursorY(), 9);
    driver.Release(nullptr, field.surface, 0, 10);
    EXPECT_FALSE(driver.Drawing());
    EXPECT_TRUE(tool.seen.empty());
}

// A failing tool: the context is given back, the error goes on, and neither the locks, the
// cursor nor the box take anything from the failed call.
TEST_F(Protocol, ToolErrorReleasesTheContextAndTakesNothingBack) {
    tool.answers = {{30, 31, 1, true, true}};
    tool.failNext = true;
    auto& driver = field.driver;
    try {
        driver.Press(&tool, field.surface, 7, 3, ToolLeftButton, 0);
        FAIL() << "the tool's error did not come through";
    } catch (const Error& error) {
        EXPECT_STREQ(error.SourceFile, "Tools");
        EXPECT_EQ(error.Code, static_cast<std::uint32_t>(EIO));
    }
    ASSERT_EQ(tool.seen.size(), 1u);
    EXPECT_NE(tool.seen[0].dc, nullptr);
    EXPECT_EQ(field.surface.SurfaceDc, nullptr);
    EXPECT_EQ(tool.Dc, nullptr);
    EXPECT_FALSE(driver.LockX());
    EXPECT_FALSE(driver.LockY());
    EXPECT_EQ(driver.CursorX(), 7);  // the press position was taken before the call
    EXPECT_EQ(driver.CursorY(), 3);
}

}  // namespace
}  // namespace kivo
