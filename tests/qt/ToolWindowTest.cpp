// A game's secondary windows: a tool dialog with its own caption, a notice that never takes the
// focus, and boxes placed over the asking game's window.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "HostTestSupport.h"
#include "platform/qt/HostRecord.h"
#include "platform/qt/ToolWindow.h"
#include "resources/Ids.h"

namespace kivo::platform::qt::test {
namespace {

using resources::ControlKind;

constexpr resources::ControlTemplate kToolControls[] = {
    {control::toolbox::kLine, ControlKind::PushLikeAutoRadioButton, "Line", 1, 1, 16, 16,
     resources::kGroupStart},
};
constexpr resources::DialogTemplate kToolTemplate{
    9101,
    "Tools",
    35,
    40,
    resources::kDlgVisible | resources::kDlgCaption | resources::kDlgToolWindow,
    "MS Sans Serif",
    8,
    kToolControls};

constexpr resources::ControlTemplate kNoticeControls[] = {
    {resources::kNoControlId, ControlKind::StaticText, "Please wait", 7, 7, 100, 10, 0},
};
constexpr resources::DialogTemplate kNoticeTemplate{
    9102,
    "",
    120,
    24,
    resources::kDlgVisible | resources::kDlgThinBorder | resources::kDlgCentred |
        resources::kDlgForeground,
    "Arial",
    12,
    kNoticeControls};

class SecondaryWindows : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        host_->AddDialogTemplate(&kToolTemplate);
        host_->AddDialogTemplate(&kNoticeTemplate);
    }
    // A modeless dialog whose procedure records WM_WINDOWPOSCHANGING and, while `snapX` is
    // set, moves every proposed position to that column.
    WindowHandle MakeDialog(GameThread& game, int templateId, WindowHandle owner) {
        const WindowHandle d = game.Run([&] {
            return host_->CreateDialogParam(
                templateId, owner,
                [this](WindowHandle, std::uint32_t id, std::uintptr_t,
                       std::intptr_t lp) -> std::intptr_t {
                    if (id != WM_WINDOWPOSCHANGING) return 0;
                    auto* pos = reinterpret_cast<WindowPos*>(lp);
                    proposed_.push_back(QPoint(pos->x, pos->y));
                    if (snapX_) pos->x = *snapX_;
                    return 1;
                },
                0);
        });
        game.AddDialog(d);
        return d;
    }
    std::vector<QPoint> proposed_;  // written on the game thread, read once it is idle
    std::optional<int> snapX_;
};

TEST_F(SecondaryWindows, AToolDialogDrawsItsCaptionAboveItsClientAreaAndIsDraggedByIt) {
    GameThread game(*host_);
    const WindowHandle owner = MakeWindow(game);
    const WindowHandle tool = MakeDialog(game, 9101, owner);
    QWidget* w = host_->WidgetOf(tool);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return w->isVisible(); }));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(w->parentWidget(), host_->WidgetOf(owner));  // transient for its owner
    auto* caption = w->findChild<ToolCaption*>();
    ASSERT_NE(caption, nullptr);
    const int top = caption->height();
    EXPECT_GT(top, 0);

    // The client area is the template's, below the caption; client points map past it.
    const Rect client = game.Run([&] { return host_->GetClientRect(tool); });
    EXPECT_EQ(client.bottom, w->height() - top);
    EXPECT_EQ(client.right, w->width());
    const Point origin = game.Run([&] { return host_->ClientToScreen(tool, Point{0, 0}); });
    const QPoint expected = w->mapToGlobal(QPoint(0, top));
    EXPECT_EQ(origin.x, expected.x());
    EXPECT_EQ(origin.y, expected.y());
    const QWidget* line = host_->WidgetOf(host_->GetDlgItem(tool, control::toolbox::kLine));
    ASSERT_NE(line, nullptr);
    EXPECT_GT(line->y(), top);  // one dialog unit below the caption
    EXPECT_LE(line->y(), top + 3);
    EXPECT_EQ(game.Run([&] {
        return host_->ChildWindowFromPoint(tool, Point{line->x() + 2, 3});
    }),
              host_->GetDlgItem(tool, control::toolbox::kLine));
    EXPECT_EQ(game.Run([&] {
                      return host_->ScreenToClient(tool, Point{expected.x(), expected.y()});
                  })
                  .y,
              0);

    // Dragging the caption proposes each position first; the procedure has the last word.
    const QPoint start = w->pos();
    snapX_ = 33;
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), caption->mapToGlobal(QPointF(45, 25)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caption, &move);
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(45, 25));
    ASSERT_TRUE(SpinUntil([&] { return w->pos() == QPoint(33, start.y() + 20); }))
        << w->pos().x() << "," << w->pos().y();
    game.Run([] { return 0; });
    ASSERT_FALSE(proposed_.empty());
    EXPECT_EQ(proposed_.back(), start + QPoint(40, 20));
}

TEST_F(SecondaryWindows, ADialogWithoutKeyboardControlsNeverTakesTheFocus) {
    GameThread game(*host_);
    const WindowHandle owner = MakeWindow(game);
    const WindowHandle notice = MakeDialog(game, 9102, owner);
    QWidget* w = host_->WidgetOf(notice);
    ASSERT_NE(w, nullptr);
    // Brought to the foreground as the template asks: raised and shown, not activated.
    game.Run([&] { return host_->SetForegroundWindow(notice); });
    ASSERT_TRUE(SpinUntil([&] { return w->isVisible(); }));
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // (Offscreen activates whatever it shows; the end-to-end suite checks the real focus.)

    // A dialog with a control that takes keys is activated as before.
    const WindowHandle tool = MakeDialog(game, 9101, owner);
    EXPECT_FALSE(host_->WidgetOf(tool)->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(SecondaryWindows, BoxesAndDialogsOpenOverTheAskingGamesWindow) {
    GameThread game(*host_);
    const WindowHandle window = MakeWindow(game, 200, 150);
    game.Run([&] { return host_->MoveWindow(window, 520, 480); });
    QWidget* top = host_->WidgetOf(window);
    ASSERT_TRUE(SpinUntil([&] { return top->pos() == QPoint(520, 480); }));
    const QPoint centre = top->frameGeometry().center();
    const auto expectOver = [&](const QWidget* w, const char* what) {
        ASSERT_NE(w, nullptr) << what;
        const QPoint c = w->frameGeometry().center();
        EXPECT_LE(std::abs(c.x() - centre.x()), 15) << what;
        EXPECT_LE(std::abs(c.y() - centre.y()), 15) << what;
    };

    // A box without an owner, from the game's thread.
    std::atomic<int> answer{-1};
    game.Start(
        [&] { answer = host_->MessageBox(kNoWindow, "Bad file", "Message from Kivo", MB_OK); });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        return box != nullptr;
    }));
    expectOver(box, "an unowned box");
    EXPECT_EQ(box->parentWidget(), nullptr);  // still without an owner
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(SpinUntil([&] { return answer != -1; }));

    // A dialog whose template centres it on the screen, owned by the game window.
    const WindowHandle notice = MakeDialog(game, 9102, window);
    expectOver(host_->WidgetOf(notice), "a centred dialog");
}

// A window manager reports our moves one after another, so a report of an older move can come
// after a newer one was asked for: it is still ours, not a drag by the user.
TEST(OwnMoves, LateReportsOfOurMovesAreOursAndOnlyOtherMovesChangeThePlace) {
    OwnMoves moves;
    EXPECT_FALSE(moves.Place().has_value());
    moves.Add(QPoint(689, 677));
    moves.Add(QPoint(539, 419));
    struct Case {
        QPoint reported;
        bool ours;
    };
    for (const Case& c : {Case{{689, 677}, true}, Case{{539, 419}, true}, Case{{689, 677}, true},
                          Case{{600, 400}, false}}) {
        EXPECT_EQ(moves.Take(c.reported), c.ours) << c.reported.x() << "," << c.reported.y();
    }
    EXPECT_EQ(moves.Place(), QPoint(539, 419));  // reports do not move the place
    moves.MovedElsewhere(QPoint(600, 400));
    EXPECT_EQ(moves.Place(), QPoint(600, 400));
    // Only the recent moves are kept.
    for (int i = 0; i < 20; ++i) moves.Add(QPoint(i, i));
    EXPECT_FALSE(moves.Take(QPoint(539, 419)));
    EXPECT_TRUE(moves.Take(QPoint(19, 19)));
    EXPECT_EQ(moves.Place(), QPoint(19, 19));
}

}  // namespace
}  // namespace kivo::platform::qt::test
