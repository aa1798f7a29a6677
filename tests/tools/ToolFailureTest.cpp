// Failed drawing calls: each raises an Error from "Tools" with the system's error code, and
// the pens a tool already made stay with it until End or its destruction.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ToolTestSupport.h"
#include "core/Error.h"
#include "platform/Gdi.h"
#include "tools/Tools.h"

namespace kivo {
namespace {

// A context whose lines fail as a broken device would.
class FailingContext final : public platform::DrawingContext {
  public:
    bool LineTo(std::int32_t, std::int32_t) override {
        errno = EIO;
        return false;
    }
    platform::Colour GetPixel(std::int32_t, std::int32_t) override { return 0; }
    platform::Colour SetPixel(std::int32_t, std::int32_t, platform::Colour) override { return 0; }
    bool TextOutA(std::int32_t, std::int32_t, const char*, int) override { return false; }
    bool BitBlt(std::int32_t, std::int32_t, std::int32_t, std::int32_t, DrawingContext*,
                std::int32_t, std::int32_t, std::uint32_t) override {
        return false;
    }
    bool StretchBlt(std::int32_t, std::int32_t, std::int32_t, std::int32_t, DrawingContext*,
                    std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::uint32_t) override {
        return false;
    }
    int GetDeviceCaps(int) override { return 8; }
};

void ExpectSystemError(const Error& error, int code) {
    EXPECT_STREQ(error.SourceFile, "Tools");
    EXPECT_TRUE(error.External);
    EXPECT_EQ(error.Code, static_cast<std::uint32_t>(code));
    EXPECT_EQ(std::string(error.Message), std::string(std::strerror(code)) + "\n");
}

TEST(ToolFailure, FailedLineRaisesAndKeepsThePens) {
    for (int i = 0; i < tooltest::kToolCount; ++i) {
        const char* name = tooltest::kToolNames[i];
        tooltest::ToolSet tools;
        FailingContext dc;
        Tool& tool = tools[i];
        tool.Dc = &dc;
        tool.X1 = 4;
        tool.Y1 = 4;
        try {
            tool.Begin();
            ADD_FAILURE() << name << ": Begin did not raise";
        } catch (const Error& error) {
            ExpectSystemError(error, EIO);
        }
        EXPECT_NE(tool.Pen, nullptr) << name;
        EXPECT_EQ(tool.InnerPen != nullptr, tooltest::IsPump(i)) << name;
        tool.End();
        EXPECT_EQ(tool.Pen, nullptr) << name;
        EXPECT_EQ(tool.InnerPen, nullptr) << name;
    }
}

TEST(ToolFailure, ContextThatCannotDrawFailsTheMove) {
    // A raster context without pixels refuses MoveToEx.
    platform::RasterContext dc(nullptr, 0, 0, 8, nullptr);
    CapTool cap;
    cap.Dc = &dc;
    cap.Size = 3;
    try {
        cap.Begin();
        ADD_FAILURE() << "Begin did not raise";
    } catch (const Error& error) {
        ExpectSystemError(error, EINVAL);
    }
    EXPECT_TRUE(cap.LockX);  // set before the first mark; End clears it
    cap.End();
    EXPECT_FALSE(cap.LockX);
}

TEST(ToolFailure, NoContextRaisesAsAnInvalidHandle) {
    LineTool line;
    try {
        line.Begin();
        ADD_FAILURE() << "Begin did not raise";
    } catch (const Error& error) {
        ExpectSystemError(error, EBADF);
    }
    EXPECT_NE(line.Pen, nullptr);
}

// The destructor releases what a failed Begin left: the pen is no longer a live object.
TEST(ToolFailure, DestructionReleasesHeldPens) {
    platform::GdiHandle pen = nullptr;
    platform::GdiHandle inner = nullptr;
    {
        FailingContext dc;
        UpPumpTool up;
        up.Dc = &dc;
        EXPECT_THROW(up.Begin(), Error);
        pen = up.Pen;
        inner = up.InnerPen;
        ASSERT_NE(pen, nullptr);
        ASSERT_NE(inner, nullptr);
    }
    EXPECT_FALSE(platform::DeleteObject(pen));
    EXPECT_FALSE(platform::DeleteObject(inner));
}

// A pen that will not delete raises from End and stays in its field; the destructor leaves it
// quietly.
TEST(ToolFailure, PenThatFailsToDeleteIsLeft) {
    platform::GdiHandle stale = platform::CreatePen(platform::PS_SOLID, 1, 0);
    ASSERT_TRUE(platform::DeleteObject(stale));
    RightPumpTool right;
    right.LockY = true;
    right.Pen = stale;
    right.InnerPen = platform::CreatePen(platform::PS_SOLID, 1, 0);
    try {
        right.End();
        ADD_FAILURE() << "End did not raise";
    } catch (const Error& error) {
        ExpectSystemError(error, EINVAL);
    }
    EXPECT_EQ(right.Pen, stale);
    EXPECT_NE(right.InnerPen, nullptr);  // deleted after Pen, so not reached
    EXPECT_TRUE(right.LockY);
    // The next Begin releases the older pens first, and fails on the same one.
    EXPECT_THROW(right.Begin(), Error);
    EXPECT_EQ(right.Pen, stale);
}

}  // namespace
}  // namespace kivo
