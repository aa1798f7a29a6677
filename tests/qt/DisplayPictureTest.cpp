// The window's picture on its own: what it paints, full-screen fitting with the pointer mapped
// back, the frame hand-off and the registry.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "DisplayTestSupport.h"
#include "platform/qt/WindowPicture.h"

namespace kivo {
namespace {

using platform::qt::FrameSink;
using platform::qt::PictureWidget;
using test::PictureWindow;

QRgb LogicalColour(int x, int y) {
    return qRgb((x * 5) & 0xFF, (y * 3) & 0xFF, ((x ^ y) * 11) & 0xFF);
}

QImage PatternFrame(QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) frame.setPixel(x, y, LogicalColour(x, y));
    return frame;
}

// Full screen: the playfield keeps its aspect inside black bars, every widget pixel shows the
// playfield pixel that MapToClient names for it, and MapFromClient goes back.
TEST(DisplayPictureTest, FullScreenScalesWithAspectAndMapsThePointerBack) {
    struct Case {
        QSize widget;
        QSize logical;
        QRect target;
    };
    const Case cases[] = {
        {{1000, 600}, {640, 480}, {100, 0, 800, 600}},  // bars left and right
        {{640, 800}, {640, 480}, {0, 160, 640, 480}},   // bars above and below
        {{1280, 960}, {640, 480}, {0, 0, 1280, 960}},   // exactly twice
        {{500, 300}, {640, 480}, {50, 0, 400, 300}},    // smaller than the playfield
        {{800, 640}, {160, 160}, {80, 0, 640, 640}},    // square dialog-sized playfield
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.widget.width()) + "x" + std::to_string(c.widget.height()));
        PictureWindow window(c.widget);
        PictureWidget* picture = window.Picture();
        picture->SetFullScreenMode(true, c.logical);
        EXPECT_EQ(picture->TargetRect(), c.target);
        EXPECT_EQ(picture->LogicalSize(), c.logical);
        picture->Submit(PatternFrame(c.logical), QPoint(0, 0));
        const QImage shot = window.Grab();

        long wrong = 0, wrongBars = 0;
        for (int y = 0; y < c.widget.height(); ++y) {
            for (int x = 0; x < c.widget.width(); ++x) {
                const QRgb got = shot.pixel(x, y) | 0xFF000000u;
                if (!c.target.contains(x, y)) {
                    wrongBars += got != qRgb(0, 0, 0);
                    const QPoint p = picture->MapToClient(QPoint(x, y));
                    const bool outside = p.x() < 0 || p.y() < 0 || p.x() >= c.logical.width() ||
                                         p.y() >= c.logical.height();
                    wrong += !outside;
                    continue;
                }
                const QPoint p = picture->MapToClient(QPoint(x, y));
                if (got != LogicalColour(p.x(), p.y()) && wrong < 5)
                    ADD_FAILURE() << x << "," << y << " -> " << p.x() << "," << p.y() << " got "
                                  << std::hex << got << " want " << LogicalColour(p.x(), p.y());
                wrong += got != LogicalColour(p.x(), p.y());
            }
        }
        EXPECT_EQ(wrongBars, 0);
        EXPECT_EQ(wrong, 0);
        // Corners of the playfield.
        EXPECT_EQ(picture->MapToClient(c.target.topLeft()), QPoint(0, 0));
        EXPECT_EQ(picture->MapToClient(c.target.bottomRight()),
                  QPoint(c.logical.width() - 1, c.logical.height() - 1));
        if (c.target.width() >= c.logical.width()) {
            for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(17, 29),
                             QPoint(c.logical.width() - 1, c.logical.height() - 1)})
                EXPECT_EQ(picture->MapToClient(picture->MapFromClient(p)), p);
        }

        picture->SetFullScreenMode(false, {});
        EXPECT_EQ(picture->MapToClient(QPoint(123, 45)), QPoint(123, 45));
        EXPECT_EQ(picture->TargetRect(), QRect(QPoint(0, 0), c.widget));
    }
}

// The picture paints the latest frame only, where it was submitted, and black around it.
TEST(DisplayPictureTest, PaintsTheLatestFrameAtItsClientPosition) {
    PictureWindow window(QSize(100, 80));
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QImage green(10, 10, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    window.Picture()->Submit(red, QPoint(5, 5));
    window.Picture()->Submit(green, QPoint(50, 40));
    test::ServeEvents();
    const QImage shot = window.Grab();
    EXPECT_EQ(shot.pixel(10, 10), qRgb(0, 0, 0));  // the older frame is gone
    EXPECT_EQ(shot.pixel(50, 40), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(59, 49), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(60, 49), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(49, 40), qRgb(0, 0, 0));
    EXPECT_EQ(window.Picture()->Sink()->FrameCount(), 2u);
}

// Buffers go round: a frame replaced by a newer one comes back for reuse when nobody holds it,
// and never while the picture (or anyone) still shares it.
TEST(DisplayPictureTest, ReusesReplacedFramesOnlyWhenUnshared) {
    FrameSink sink;
    EXPECT_TRUE(sink.TakeBuffer(QSize(0, 10)).isNull());
    QImage a = sink.TakeBuffer(QSize(64, 32));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.format(), QImage::Format_RGB32);
    const uchar* aBits = a.constBits();
    sink.Submit(std::move(a), QPoint());
    sink.Submit(sink.TakeBuffer(QSize(64, 32)), QPoint());  // a is now the spare
    QImage again = sink.TakeBuffer(QSize(64, 32));
    EXPECT_EQ(again.constBits(), aBits);

    // A spare still shared (as by a paint in progress) is not written into.
    sink.Submit(std::move(again), QPoint());
    QImage held = sink.LatestFrame();
    sink.Submit(sink.TakeBuffer(QSize(64, 32)), QPoint());
    QImage fresh = sink.TakeBuffer(QSize(64, 32));
    EXPECT_NE(fresh.constBits(), held.constBits());
    // A spare of another size is not reused.
    EXPECT_EQ(sink.TakeBuffer(QSize(16, 16)).size(), QSize(16, 16));
}

// The registry: lookups by handle, from any thread, and no dangling entry after the widget
// is destroyed without unregistering.
TEST(DisplayPictureTest, RegistryForgetsDestroyedPictures) {
    constexpr platform::WindowHandle kHandle = 0x7EEE;
    auto* picture = new PictureWidget();
    platform::qt::RegisterPicture(kHandle, picture);
    EXPECT_EQ(platform::qt::PictureFor(kHandle), picture);
    std::shared_ptr<FrameSink> fromThread;
    std::thread([&] { fromThread = platform::qt::SinkFor(kHandle); }).join();
    EXPECT_EQ(fromThread, picture->Sink());
    delete picture;
    EXPECT_EQ(platform::qt::PictureFor(kHandle), nullptr);
    EXPECT_EQ(platform::qt::SinkFor(kHandle), nullptr);
    // The sink a game thread kept still takes frames, into nothing.
    QImage frame(4, 4, QImage::Format_RGB32);
    frame.fill(0);
    fromThread->Submit(frame, QPoint());
    EXPECT_EQ(fromThread->FrameCount(), 1u);
    EXPECT_EQ(platform::qt::PictureFor(platform::kNoWindow), nullptr);
}

}  // namespace
}  // namespace kivo
