// The toolbox beside a running game on the screen: docking when it or the game window is moved
// by the player, and at the screen's edge.
#include "WindowSupport.h"

namespace kivo::test {
namespace {

// The game window's client area and the toolbox's outer rectangle, on the screen.
QRect ClientOnScreen(WindowGame& w) {
    const platform::Point origin = GuiHost().ClientToScreen(w.game->Window, {0, 0});
    return QRect(QPoint(origin.x, origin.y), w.ClientSize());
}
QRect ToolboxOnScreen(WindowGame& w) {
    return w.ToolboxWidget()->frameGeometry();
}

// Moves a top-level widget as the player would and lets the game answer.
void MoveTo(QWidget* widget, QPoint at) {
    widget->move(at);
    PumpFor(50);
    GuiCatchUp();
}

TEST(Toolbox, DraggedNearAnEdgeItSnapsAndFollowsTheWindow) {
    WindowGame w;
    ASSERT_TRUE(
        PumpUntil([&] { return ToolboxOnScreen(w).right() + 1 == ClientOnScreen(w).left(); }));
    QWidget* box = w.ToolboxWidget();
    QWidget* window = w.TopWidget();
    MoveTo(window, QPoint(300, 200));
    QRect client = ClientOnScreen(w);
    ASSERT_TRUE(
        PumpUntil([&] { return ToolboxOnScreen(w).right() + 1 == ClientOnScreen(w).left(); }));

    // Within 24 pixels of the right edge, 40 pixels down: docked right at that offset.
    MoveTo(box, QPoint(client.right() + 1 + 20, client.top() + 40));
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).topLeft() == QPoint(client.right() + 1, client.top() + 40);
    })) << ToolboxOnScreen(w).x()
        << "," << ToolboxOnScreen(w).y();
    EXPECT_EQ(w.game->ToolboxDockSide, 2);
    EXPECT_EQ(w.game->ToolboxDockOffset, 40);

    // The window moves: the toolbox goes with it.
    MoveTo(window, QPoint(350, 260));
    client = ClientOnScreen(w);
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).topLeft() == QPoint(client.right() + 1, client.top() + 40);
    }));

    // Exactly 25 pixels away it floats, and stays where it was put when the window moves.
    const QPoint floating(client.right() + 1 + 25, client.top() + 10);
    MoveTo(box, floating);
    EXPECT_TRUE(PumpUntil([&] { return w.game->ToolboxDockSide == 0; }));
    EXPECT_EQ(ToolboxOnScreen(w).topLeft(), floating);
    MoveTo(window, QPoint(320, 240));
    EXPECT_EQ(ToolboxOnScreen(w).topLeft(), floating);

    // Near the left edge it docks left again, its right edge flush with the client area.
    client = ClientOnScreen(w);
    MoveTo(box, QPoint(client.left() - box->frameGeometry().width() - 24, client.top() + 5));
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).right() + 1 == client.left() &&
               ToolboxOnScreen(w).top() == client.top() + 5;
    }));
    EXPECT_EQ(w.game->ToolboxDockSide, 1);

    // Far above the window the side stays, and the toolbox is kept at the client area's top.
    MoveTo(box, QPoint(client.left() + 400, client.top() - 120));
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).right() + 1 == client.left() &&
               ToolboxOnScreen(w).top() == client.top();
    }));
    EXPECT_EQ(w.game->ToolboxDockSide, 1);
    EXPECT_EQ(w.game->ToolboxDockOffset, 0);
}

TEST(Toolbox, AtTheScreensLeftEdgeItStaysDockedAndFollowsTheWindowAgain) {
    WindowGame w;
    QWidget* window = w.TopWidget();
    MoveTo(window, QPoint(0, 100));
    // Clamped to column 0, over the window, and still docked.
    EXPECT_TRUE(PumpUntil([&] { return ToolboxOnScreen(w).left() == 0; }));
    EXPECT_EQ(w.game->ToolboxDockSide, 1);
    MoveTo(window, QPoint(400, 150));
    EXPECT_TRUE(PumpUntil([&] {
        const QRect client = ClientOnScreen(w);
        return ToolboxOnScreen(w).right() + 1 == client.left() &&
               ToolboxOnScreen(w).top() == client.top();
    }));
}

}  // namespace
}  // namespace kivo::test
