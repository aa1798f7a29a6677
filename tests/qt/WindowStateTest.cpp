// Window state: styles for full screen, stays-on-top, painting requests, user moves handed to
// the procedure, mouse over statics and the link cursor.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "HostTestSupport.h"
#include "platform/qt/WindowPicture.h"
#include "resources/Ids.h"

namespace kivo::platform::qt::test {
namespace {

using resources::ControlKind;

constexpr resources::ControlTemplate kControls[] = {
    {1030, ControlKind::StaticText, "Link", 5, 5, 40, 10, 0},
    {1031, ControlKind::StaticText, "Plain", 5, 20, 40, 10, 0},
};
constexpr resources::DialogTemplate kTemplate{
    9003, "Snap",   60, 40, resources::kDlgCaption | resources::kDlgToolWindow, "MS Sans Serif",
    8,    kControls};

class WindowState : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        host_->AddDialogTemplate(&kTemplate);
    }
};

TEST_F(WindowState, StyleZeroIsFramelessAndTheOldStyleComesBack) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    QWidget* top = host_->WidgetOf(w);
    ASSERT_TRUE(SpinUntil([&] { return top->isVisible(); }));
    EXPECT_FALSE(top->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
    const std::int32_t old = game.Run([&] { return host_->SetWindowStyle(w, GWL_STYLE, 0); });
    EXPECT_EQ(static_cast<std::uint32_t>(old), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_TRUE(SpinUntil([&] { return (top->windowFlags() & Qt::FramelessWindowHint) != 0; }));
    EXPECT_EQ(top->maximumWidth(), QWIDGETSIZE_MAX);  // may take the whole screen
    game.Run([&] { return host_->SetWindowStyle(w, GWL_STYLE, old); });
    EXPECT_TRUE(SpinUntil([&] { return !(top->windowFlags() & Qt::FramelessWindowHint); }));
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(host_->GetWindowStyle(w, GWL_STYLE), old);

    game.Run(
        [&] { return host_->SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); });
    EXPECT_TRUE(SpinUntil([&] { return (top->windowFlags() & Qt::WindowStaysOnTopHint) != 0; }));
    game.Run([&] {
        return host_->SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0,
                                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
    EXPECT_TRUE(SpinUntil([&] { return !(top->windowFlags() & Qt::WindowStaysOnTopHint); }));
}

TEST_F(WindowState, PaintRequestsAreMergedUntilHandled) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    ASSERT_TRUE(WaitCall(WM_PAINT));  // the first exposure
    SpinUntil([] { return false; }, 50);
    game.ClearTaken();
    const std::size_t before = Calls(WM_PAINT).size();
    // Invalidated three times before the loop gets to it: one paint.
    game.Run([&] {
        host_->InvalidateRect(w, nullptr, false);
        host_->InvalidateRect(w, nullptr, false);
        return host_->InvalidateRect(w, nullptr, false);
    });
    ASSERT_TRUE(WaitCall(WM_PAINT, before + 1));
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(Calls(WM_PAINT).size(), before + 1);
    // UpdateWindow paints at once, on the calling thread.
    game.Run([&] { return host_->UpdateWindow(w); });
    EXPECT_EQ(Calls(WM_PAINT).size(), before + 2);
    EXPECT_EQ(Calls(WM_PAINT).back().thread, game.Id());
}

TEST_F(WindowState, UserMovesGoThroughTheProcedureWhichMayMoveTheDialogElsewhere) {
    GameThread game(*host_);
    std::atomic<int> changing{0};
    auto proc = [&](WindowHandle, std::uint32_t id, std::uintptr_t,
                    std::intptr_t lp) -> std::intptr_t {
        if (id != WM_WINDOWPOSCHANGING) return 0;
        auto* pos = reinterpret_cast<WindowPos*>(lp);
        ++changing;
        if (!(pos->flags & SWP_NOMOVE)) {
            pos->x = 40;  // snaps to a fixed place
            pos->y = 30;
        }
        return 1;
    };
    const WindowHandle d =
        game.Run([&] { return host_->CreateDialogParam(9003, kNoWindow, proc, 0); });
    game.AddDialog(d);
    game.Run([&] { return host_->ShowWindow(d, SW_SHOW); });
    QWidget* dialog = host_->WidgetOf(d);
    ASSERT_TRUE(SpinUntil([&] { return dialog->isVisible(); }));
    dialog->move(300, 200);  // as the user would drag it
    ASSERT_TRUE(SpinUntil([&] { return dialog->pos() == QPoint(40, 30); }));
    const int afterUserMove = changing;
    EXPECT_GE(afterUserMove, 1);
    // Our own move asks the procedure before it happens, and does not come back as a user move.
    game.Run([&] {
        return host_->SetWindowPos(d, kNoWindow, 500, 500, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    EXPECT_EQ(changing.load(), afterUserMove + 1);
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(dialog->pos(), QPoint(40, 30));
    EXPECT_EQ(changing.load(), afterUserMove + 1);
    game.Run([&] { return host_->DestroyWindow(d); });
}

TEST_F(WindowState, StaticsPassTheMouseToTheDialogAndTheLinkCursorShowsOnTheOneUnderIt) {
    GameThread game(*host_);
    std::mutex m;
    std::vector<std::pair<std::uint32_t, WindowHandle>> seen;  // message, child at its point
    std::vector<WindowHandle> dialogs;
    auto proc = [&](WindowHandle d, std::uint32_t id, std::uintptr_t,
                    std::intptr_t lp) -> std::intptr_t {
        if (id != WM_MOUSEMOVE && id != WM_LBUTTONDOWN) return 0;
        const WindowHandle child =
            host_->ChildWindowFromPoint(d, Point{LoSigned(lp), HiSigned(lp)});
        {
            std::lock_guard lock(m);
            seen.emplace_back(id, child);
        }
        if (host_->GetDlgCtrlID(child) == 1030) {
            host_->SetCursor(host_->LoadCursor(resources::kLinkCursor));
            return 1;
        }
        return 0;
    };
    const WindowHandle d =
        game.Run([&] { return host_->CreateDialogParam(9003, kNoWindow, proc, 0); });
    game.AddDialog(d);
    game.Run([&] { return host_->ShowWindow(d, SW_SHOW); });
    auto* link = qobject_cast<QLabel*>(host_->WidgetOf(host_->GetDlgItem(d, 1030)));
    auto* plain = qobject_cast<QLabel*>(host_->WidgetOf(host_->GetDlgItem(d, 1031)));
    ASSERT_TRUE(SpinUntil([&] { return link->isVisible(); }));
    auto send = [](QWidget* w, QEvent::Type type, Qt::MouseButton b) {
        QMouseEvent e(type, QPointF(3, 3), QPointF(w->mapToGlobal(QPoint(3, 3))), b, b,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(link, QEvent::MouseMove, Qt::NoButton);
    ASSERT_TRUE(SpinUntil([&] { return link->cursor().shape() != Qt::ArrowCursor; }));
    send(plain, QEvent::MouseButtonPress, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] {
        std::lock_guard lock(m);
        return seen.size() == 2;
    }));
    EXPECT_EQ(seen[0].first, WM_MOUSEMOVE);
    EXPECT_EQ(seen[0].second, host_->GetDlgItem(d, 1030));
    EXPECT_EQ(seen[1].first, WM_LBUTTONDOWN);
    EXPECT_EQ(seen[1].second, host_->GetDlgItem(d, 1031));
    EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);
    game.Run([&] { return host_->DestroyWindow(d); });
}

TEST_F(WindowState, DisabledWindowGetsNoInput) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    PictureWidget* picture = PictureFor(w);
    ASSERT_TRUE(SpinUntil([&] { return picture->isVisible(); }));
    EXPECT_FALSE(game.Run([&] { return host_->EnableWindow(w, false); }));  // was enabled
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                      QPointF(picture->mapToGlobal(QPoint(5, 5))), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    EXPECT_TRUE(game.Run([&] { return host_->EnableWindow(w, true); }));  // was disabled
    QMouseEvent again(QEvent::MouseButtonPress, QPointF(6, 6),
                      QPointF(picture->mapToGlobal(QPoint(6, 6))), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &again);
    ASSERT_TRUE(game.WaitTaken([](const Message& m) { return m.id == WM_LBUTTONDOWN; }));
    std::vector<std::intptr_t> downs;
    for (const Message& m : game.Taken())
        if (m.id == WM_LBUTTONDOWN) downs.push_back(m.lParam);
    EXPECT_EQ(downs, (std::vector<std::intptr_t>{MakeLParam(6, 6)}));
}

}  // namespace
}  // namespace kivo::platform::qt::test
