// The hint that the window's picture shows over a frame: where its box lies at every size, that
// nothing outside it changes, and which copies get it.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "platform/Gdi.h"
#include "platform/qt/FrameConvert.h"
#include "platform/qt/WindowPicture.h"

namespace kivo {
namespace {

using platform::qt::DrawHint;
using platform::qt::HintBox;

constexpr const char* kText = "Paused - press P to start, F1 for help";

QImage Pattern(QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, 0x40));
    return frame;
}

TEST(HintDrawing, StaysInsideThePlayfieldsFrameAtItsBottomLeftAndTouchesNothingElse) {
    struct Case {
        QSize frame;
        int scale;
        bool shown;
    };
    const Case cases[] = {
        {{640, 480}, 1, true},   {{1280, 960}, 2, true},
        {{1600, 1200}, 1, true}, {{40, 20}, 1, true},  // cut to the inside of the frame
        {{80, 40}, 2, true},                           // the same, at double size
        {{3, 3}, 1, false},  // one pixel inside: no room beside the margin
        {{2, 2}, 1, false},  // nothing inside the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frame.width() << "x" << c.frame.height() << " at " << c.scale);
        const QImage before = Pattern(c.frame);
        QImage frame = before;
        DrawHint(&frame, c.scale, kText);
        const QRect box = HintBox(c.frame, c.scale, kText);
        ASSERT_EQ(!box.isEmpty(), c.shown);
        const QRect inside(c.scale, c.scale, c.frame.width() - 2 * c.scale,
                           c.frame.height() - 2 * c.scale);
        if (c.shown) {
            EXPECT_TRUE(inside.contains(box));
            EXPECT_EQ(box.left(), 3 * c.scale);  // two pixels inside the one-pixel frame
            EXPECT_EQ(box.bottom() + 1,
                      std::min(c.frame.height() - 3 * c.scale, inside.bottom() + 1));
        }
        int changed = 0;
        for (int y = 0; y < c.frame.height(); ++y)
            for (int x = 0; x < c.frame.width(); ++x) {
                if (frame.pixel(x, y) == before.pixel(x, y)) continue;
                ++changed;
                ASSERT_TRUE(box.contains(x, y)) << x << "," << y;
            }
        EXPECT_EQ(changed > 0, c.shown);
    }
}

TEST(HintDrawing, LooksTheSameAtDoubleSizeAndNotAtAllWithoutText) {
    QImage single = Pattern({640, 480});
    QImage twice = Pattern({1280, 960});
    DrawHint(&single, 1, kText);
    DrawHint(&twice, 2, kText);
    const QRect box = HintBox(single.size(), 1, kText);
    EXPECT_EQ(HintBox(twice.size(), 2, kText), QRect(box.topLeft() * 2, box.size() * 2));
    for (int y = 0; y < twice.height(); ++y) {
        for (int x = 0; x < twice.width(); ++x) {
            if (box.contains(x / 2, y / 2)) {
                ASSERT_EQ(twice.pixel(x, y), single.pixel(x / 2, y / 2)) << x << "," << y;
            }
        }
    }

    QImage plain = Pattern({640, 480});
    DrawHint(&plain, 1, "");
    EXPECT_EQ(plain, Pattern({640, 480}));
    EXPECT_TRUE(HintBox({640, 480}, 1, "").isEmpty());
}

TEST(HintDrawing, OnlyACopyOfTheWholePlayfieldGetsTheSinksHint) {
    std::vector<std::uint32_t> pixels(64 * 48, 0x00FFFFFFu);  // a white 32-bit playfield
    const platform::qt::PixelSource source{pixels.data(), 64, 48, 32, nullptr};
    platform::qt::FrameSink sink;
    sink.SetHint(kText);
    struct Case {
        int sx, sy, w, h;
        bool hinted;
    };
    for (const Case& c :
         {Case{0, 0, 64, 48, true}, Case{1, 0, 63, 48, false}, Case{0, 0, 64, 47, false}}) {
        SCOPED_TRACE(c.w);
        ASSERT_EQ(platform::qt::SubmitConverted(sink, source, c.sx, c.sy, c.w, c.h, 1, {}),
                  platform::qt::SubmitResult::Ok);
        const QImage frame = sink.LatestFrame();
        bool white = true;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                white = white && (frame.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
        EXPECT_EQ(!white, c.hinted);
    }
    sink.SetHint("");
    ASSERT_EQ(platform::qt::SubmitConverted(sink, source, 0, 0, 64, 48, 1, {}),
              platform::qt::SubmitResult::Ok);
    EXPECT_EQ(sink.LatestFrame().pixel(5, 40) & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
}  // namespace kivo
