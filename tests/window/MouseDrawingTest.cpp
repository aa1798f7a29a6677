// The mouse on the bars beside a full-screen playfield, as the Qt picture places it.
#include "WindowSupport.h"

namespace kivo::test {
namespace {

TEST(MouseDrawing, InFullScreenAPressOnABarStartsAtThePlayfieldsNearestEdge) {
    WindowGame w;
    // 1280 x 1024 on a 4:3 screen: bars left and right of the playfield.
    w.Choose(2, "Expand screen area to", "1280x1024");
    ASSERT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(1280, 1024); }));
    w.Choose(2, "Full Screen");
    ASSERT_TRUE(PumpUntil(
        [&] { return w.Picture()->FullScreenMode() && w.Picture()->TargetRect().left() > 10; }));
    const QRect target = w.Picture()->TargetRect();
    struct Case {
        QPoint at;  // on the widget
        int x;      // the surface column the press takes
    };
    const int middle = target.center().y();
    for (const Case c :
         {Case{QPoint(2, middle), 0}, Case{QPoint(target.right() + 5, middle), 1279}}) {
        SCOPED_TRACE(c.x);
        w.MouseAtWidget(QEvent::MouseButtonPress, c.at, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(PumpUntil([&] { return w.game->Drawing && w.game->CursorX == c.x; }))
            << w.game->CursorX;
        w.MouseAtWidget(QEvent::MouseButtonRelease, c.at, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(PumpUntil([&] { return !w.game->Drawing; }));
    }
    w.Tap(Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil([&] { return !w.Picture()->FullScreenMode(); }));
}

}  // namespace
}  // namespace kivo::test
