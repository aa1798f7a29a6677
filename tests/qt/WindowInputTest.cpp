// Input on a real game window reaches the owning thread's queue in order, as messages.
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "HostTestSupport.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::platform::qt::test {
namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

void SendKey(QWidget* w, QEvent::Type type, int key, bool repeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, key, mods, QString(), repeat);
    QCoreApplication::sendEvent(w, &e);
}

bool IsInput(const Message& m) {
    return m.id == WM_LBUTTONDOWN || m.id == WM_LBUTTONUP || m.id == WM_RBUTTONDOWN ||
           m.id == WM_RBUTTONUP || m.id == WM_MBUTTONDOWN || m.id == WM_MOUSEMOVE ||
           m.id == WM_KEYDOWN || m.id == WM_KEYUP || m.id == WM_COMMAND;
}

std::vector<Message> InputOf(GameThread& game) {
    std::vector<Message> out;
    for (const Message& m : game.Taken())
        if (IsInput(m)) out.push_back(m);
    return out;
}

class WindowInput : public HostTest {
  protected:
    PictureWidget* ShownPicture(WindowHandle w) {
        PictureWidget* p = PictureFor(w);
        EXPECT_TRUE(SpinUntil([&] { return p && p->isVisible(); }));
        return p;
    }
};

TEST_F(WindowInput, MouseAndKeysArriveOnTheOwningThreadInOrder) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    PictureWidget* picture = ShownPicture(w);
    ASSERT_NE(picture, nullptr);

    SendMouse(picture, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
    SendMouse(picture, QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::LeftButton,
              Qt::ShiftModifier);
    SendMouse(picture, QEvent::MouseButtonRelease, {31, 41}, Qt::LeftButton, Qt::NoButton);
    SendMouse(picture, QEvent::MouseButtonPress, {5, 6}, Qt::RightButton, Qt::RightButton,
              Qt::ControlModifier);
    SendMouse(picture, QEvent::MouseButtonRelease, {5, 6}, Qt::RightButton, Qt::NoButton);
    SendKey(picture, QEvent::KeyPress, Qt::Key_V);
    SendKey(picture, QEvent::KeyPress, Qt::Key_V, true);
    SendKey(picture, QEvent::KeyRelease, Qt::Key_V, true);  // a repeat's release: not a key-up
    SendKey(picture, QEvent::KeyRelease, Qt::Key_V);
    SendKey(picture, QEvent::KeyPress, Qt::Key_End);
    ASSERT_TRUE(
        game.WaitTaken([](const Message& m) { return m.id == WM_KEYDOWN && m.wParam == VK_END; }));

    struct Expected {
        std::uint32_t id;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    const Expected expected[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(10, 20)},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MakeLParam(30, 40)},
        {WM_LBUTTONUP, 0, MakeLParam(31, 41)},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MakeLParam(5, 6)},
        {WM_RBUTTONUP, 0, MakeLParam(5, 6)},
        {WM_KEYDOWN, 'V', 1},
        {WM_KEYDOWN, 'V', 1 | kKeyRepeatBit},
        {WM_KEYUP, 'V', 1 | kKeyRepeatBit | kKeyUpBit},
        {WM_KEYDOWN, VK_END, 1},
    };
    const std::vector<Message> got = InputOf(game);
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].window, w) << i;
        EXPECT_EQ(got[i].id, expected[i].id) << i;
        EXPECT_EQ(got[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(got[i].lParam, expected[i].lParam) << i;
    }
    // The window procedure ran on the game thread for each of them.
    for (const Call& c : Calls(WM_LBUTTONDOWN)) EXPECT_EQ(c.thread, game.Id());
    EXPECT_EQ(Calls(WM_KEYUP).size(), 1u);
}

TEST_F(WindowInput, FullScreenPositionsAreMappedBackToThePlayfield) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game, 200, 150);
    PictureWidget* picture = ShownPicture(w);
    picture->SetFullScreenMode(true, QSize(100, 75));  // shown at twice its size
    SendMouse(picture, QEvent::MouseButtonPress, {41, 21}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(game.WaitTaken([](const Message& m) { return m.id == WM_LBUTTONDOWN; }));
    EXPECT_EQ(InputOf(game).back().lParam, MakeLParam(20, 10));
    EXPECT_EQ(game.Run([&] { return host_->GetClientRect(w).right; }), 100);
}

TEST_F(WindowInput, ConfinedPointerPositionsStayInsideTheRectangle) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game, 200, 150);
    PictureWidget* picture = ShownPicture(w);
    game.Run([&] {
        const Point origin = host_->ClientToScreen(w, Point{0, 0});
        const Rect clip{origin.x + 10, origin.y + 10, origin.x + 50, origin.y + 40};
        return host_->ClipCursor(&clip);
    });
    // Each move is waited for, so that moves are not merged in the queue. (Putting the pointer
    // back may add moves of its own, without buttons.)
    auto taken = [&](std::uintptr_t keys, std::intptr_t pos) {
        return game.WaitTaken([&](const Message& m) {
            return m.id == WM_MOUSEMOVE && m.wParam == keys && m.lParam == pos;
        });
    };
    SendMouse(picture, QEvent::MouseMove, {100, 5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(taken(MK_LBUTTON, MakeLParam(49, 10)));  // right edge excluded, top clamped
    SendMouse(picture, QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(taken(MK_LBUTTON, MakeLParam(20, 20)));
    game.Run([&] { return host_->ClipCursor(nullptr); });
    SendMouse(picture, QEvent::MouseMove, {100, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(taken(0, MakeLParam(100, 5)));  // free again
    for (const Message& m : InputOf(game)) {
        if (m.wParam != MK_LBUTTON) continue;
        EXPECT_GE(LoSigned(m.lParam), 10);
        EXPECT_LT(LoSigned(m.lParam), 50);
        EXPECT_GE(HiSigned(m.lParam), 10);
        EXPECT_LT(HiSigned(m.lParam), 40);
    }
}

TEST_F(WindowInput, CloseBoxDestroysTheWindowThroughDefaultHandling) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    QPointer<QWidget> top = host_->WidgetOf(w);
    ASSERT_TRUE(top);
    ASSERT_TRUE(SpinUntil([&] { return top->isVisible(); }));
    top->close();
    ASSERT_TRUE(WaitCall(WM_DESTROY));
    EXPECT_EQ(Calls(WM_CLOSE).size(), 1u);
    EXPECT_EQ(Calls(WM_DESTROY)[0].thread, game.Id());
    EXPECT_FALSE(host_->IsWindow(w));
    EXPECT_TRUE(SpinUntil([&] { return top.isNull(); }));
}

TEST_F(WindowInput, ClientAreaIsExactlyTheSizeAskedForWithTheMenuBar) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game, 640, 480);
    ASSERT_TRUE(
        SpinUntil([&] { return PictureFor(w) && PictureFor(w)->size() == QSize(640, 480); }));
    const Rect client = game.Run([&] { return host_->GetClientRect(w); });
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // Client origin and window rectangle agree with the widgets.
    const Point origin = game.Run([&] { return host_->ClientToScreen(w, Point{0, 0}); });
    const QPoint expected = PictureFor(w)->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(origin.x, expected.x());
    EXPECT_EQ(origin.y, expected.y());
    const Rect outer = game.Run([&] { return host_->GetWindowRect(w); });
    EXPECT_GE(outer.bottom - outer.top, 480 + host_->QtMenuBarOf(w)->height());
    // Without its menu (full screen) the same client needs less height.
    const Rect bare = game.Run([&] {
        return host_->AdjustWindowRect(w, Rect{0, 0, 640, 480}, false);
    });
    const Rect menu = game.Run([&] {
        return host_->AdjustWindowRect(w, Rect{0, 0, 640, 480}, true);
    });
    EXPECT_GT(menu.bottom - menu.top, bare.bottom - bare.top);
}

TEST_F(WindowInput, DroppedFilesArriveWithTheirPaths) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    QWidget* top = host_->WidgetOf(w);
    ASSERT_TRUE(SpinUntil([&] { return top->isVisible(); }));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/one game.kivogame"),
                  QUrl::fromLocalFile("/tmp/two.kivogame"),
                  QUrl("https://example.com/not-a-file")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &drop);
    ASSERT_TRUE(game.WaitTaken([](const Message& m) { return m.id == WM_DROPFILES; }));
    DropHandle handle = 0;
    for (const Message& m : game.Taken())
        if (m.id == WM_DROPFILES) handle = m.wParam;
    const auto [count, first, second] = game.Run([&] {
        std::string a, b;
        host_->DragQueryFile(handle, 0, &a);
        host_->DragQueryFile(handle, 1, &b);
        return std::tuple(host_->DragQueryFileCount(handle), a, b);
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, "/tmp/one game.kivogame");
    EXPECT_EQ(second, "/tmp/two.kivogame");
    host_->DragFinish(handle);
    EXPECT_EQ(host_->DragQueryFileCount(handle), 0);
    std::string none;
    EXPECT_FALSE(host_->DragQueryFile(handle, 0, &none));
}

TEST_F(WindowInput, WindowsMadeByOneThreadPostToThatThreadOnly) {
    GameThread a(*host_), b(*host_);
    const WindowHandle wa = MakeWindow(a);
    const WindowHandle wb = MakeWindow(b);
    PictureWidget* pa = ShownPicture(wa);
    PictureWidget* pb = ShownPicture(wb);
    SendMouse(pb, QEvent::MouseButtonPress, {1, 2}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pa, QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(a.WaitTaken([](const Message& m) { return m.id == WM_LBUTTONDOWN; }));
    ASSERT_TRUE(b.WaitTaken([](const Message& m) { return m.id == WM_LBUTTONDOWN; }));
    EXPECT_EQ(InputOf(a).size(), 1u);
    EXPECT_EQ(InputOf(a)[0].window, wa);
    EXPECT_EQ(InputOf(b).size(), 1u);
    EXPECT_EQ(InputOf(b)[0].window, wb);
}

// A game asks for its client origin every frame: for a picture that answer needs nothing of
// the GUI thread, which may be busy painting other windows (here: not serving at all).
TEST_F(WindowInput, ClientToScreenOfAPictureNeedsNoGuiThread) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game, 200, 150);
    PictureWidget* picture = ShownPicture(w);
    ASSERT_NE(picture, nullptr);
    SpinUntil([] { return false; }, 50);  // the picture's geometry settles
    std::promise<std::pair<Point, Point>> answer;
    auto future = answer.get_future();
    std::thread other([&] {
        answer.set_value(
            {host_->ClientToScreen(w, Point{0, 0}), host_->ClientToScreen(w, Point{10, 20})});
    });
    const bool answered = future.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Served either way, so that a waiting call ends before the thread is joined.
    SpinUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    other.join();
    ASSERT_TRUE(answered) << "ClientToScreen waited for the GUI thread";
    const auto [origin, point] = future.get();
    const QPoint expected = picture->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(origin.x, expected.x());
    EXPECT_EQ(origin.y, expected.y());
    EXPECT_EQ(point.x, expected.x() + 10);
    EXPECT_EQ(point.y, expected.y() + 20);
}

// The thread that moved its window sees the move in the next ClientToScreen, although the
// move itself is carried out later on the GUI thread.
TEST_F(WindowInput, ClientToScreenAfterOwnMoveSeesTheMove) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game, 200, 150);
    PictureWidget* picture = ShownPicture(w);
    ASSERT_NE(picture, nullptr);
    const QPoint before = picture->mapToGlobal(QPoint(0, 0));
    const Point after = game.Run([&] {
        host_->MoveWindow(w, 137, 91);
        return host_->ClientToScreen(w, Point{0, 0});
    });
    const QPoint expected = picture->mapToGlobal(QPoint(0, 0));
    EXPECT_NE(expected, before);
    EXPECT_EQ(after.x, expected.x());
    EXPECT_EQ(after.y, expected.y());
}

// What the window manager does to a window comes back as messages: a move of its frame is
// WM_MOVE with the client's origin on the screen, a new client size WM_SIZE.
TEST_F(WindowInput, MovesAndResizesOfTheWindowBecomeWmMoveAndWmSize) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game, 200, 150);
    PictureWidget* picture = ShownPicture(w);
    ASSERT_NE(picture, nullptr);
    QWidget* top = host_->WidgetOf(w);
    game.ClearTaken();
    top->move(top->pos() + QPoint(30, 20));
    ASSERT_TRUE(game.WaitTaken([&](const Message& m) {
        const QPoint origin = picture->mapToGlobal(QPoint(0, 0));
        return m.id == WM_MOVE && m.window == w && m.lParam == MakeLParam(origin.x(), origin.y());
    }));
    // A client of 240 x 170 with its frame and menu bar around it.
    game.Run([&] {
        const Rect outer = host_->AdjustWindowRect(w, Rect{0, 0, 240, 170}, true);
        return host_->SetWindowPos(w, kNoWindow, 0, 0, outer.right - outer.left,
                                   outer.bottom - outer.top,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    EXPECT_TRUE(game.WaitTaken([&](const Message& m) {
        return m.id == WM_SIZE && m.window == w && m.lParam == MakeLParam(240, 170);
    }));
    EXPECT_EQ(picture->size(), QSize(240, 170));
}

}  // namespace
}  // namespace kivo::platform::qt::test
