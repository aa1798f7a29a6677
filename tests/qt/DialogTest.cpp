// Dialogs from templates: procedures on the game thread, modal loops, controls.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "HostTestSupport.h"
#include "platform/qt/DialogUnits.h"
#include "resources/Ids.h"

namespace kivo::platform::qt::test {
namespace {

using resources::ControlKind;

constexpr resources::ControlTemplate kControls[] = {
    {1, ControlKind::DefPushButton, "OK", 60, 5, 40, 14, resources::kTabStop},
    {2, ControlKind::PushButton, "Cancel", 60, 22, 40, 14, resources::kTabStop},
    {1010, ControlKind::Edit, "", 5, 5, 40, 12,
     resources::kDigitsOnly | resources::kBorder | resources::kTabStop},
    {1011, ControlKind::AutoCheckBox, "Check", 5, 20, 50, 10, resources::kTabStop},
    {1012, ControlKind::AutoRadioButton, "A", 5, 32, 20, 10, resources::kGroupStart},
    {1013, ControlKind::AutoRadioButton, "B", 28, 32, 20, 10, 0},
    {1014, ControlKind::StaticText, "Label", 5, 45, 40, 8, 0},
    {1015, ControlKind::StaticFrame, "", 50, 45, 20, 10, resources::kNotify},
};
constexpr resources::DialogTemplate kTemplate{
    9001,
    "Test dialog",
    110,
    60,
    resources::kDlgCaption | resources::kDlgSysMenu | resources::kDlgModalFrame,
    "MS Sans Serif",
    8,
    kControls};

class Dialogs : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        host_->AddDialogTemplate(&kTemplate);
    }

    // The dialog's procedure: records every call; OK ends (modal) with 1000 + the number.
    DialogProc Proc() {
        return [this](WindowHandle d, std::uint32_t id, std::uintptr_t wp,
                      std::intptr_t lp) -> std::intptr_t {
            {
                std::lock_guard lock(callsMutex_);
                dialogCalls_.push_back({d, id, wp, lp, CurrentThreadId()});
            }
            if (id == WM_INITDIALOG) {
                host_->SetDlgItemInt(d, 1010, 7, false);
                return 1;
            }
            if (id == WM_COMMAND && LoWord(wp) == 1) {
                bool ok = false;
                const std::int32_t n = host_->GetDlgItemInt(d, 1010, &ok, false);
                host_->EndDialog(d, ok ? 1000 + n : -5);
                return 1;
            }
            if (id == WM_COMMAND && LoWord(wp) == 2) {
                host_->EndDialog(d, 2);
                return 1;
            }
            return 0;
        };
    }
    std::vector<Call> DialogCalls(std::uint32_t id) {
        std::lock_guard lock(callsMutex_);
        std::vector<Call> out;
        for (const Call& c : dialogCalls_)
            if (c.id == id) out.push_back(c);
        return out;
    }
    QWidget* ShownDialog() {
        QWidget* found = nullptr;
        SpinUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowTitle() == "Test dialog" && w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    T* Control(WindowHandle dialog, int id) {
        return qobject_cast<T*>(host_->WidgetOf(host_->GetDlgItem(dialog, id)));
    }

    std::vector<Call> dialogCalls_;
};

TEST_F(Dialogs, ModalDialogRunsItsProcedureOnTheGameThreadUntilEndDialog) {
    GameThread game(*host_);
    const WindowHandle owner = MakeWindow(game);
    std::atomic<std::intptr_t> result{-100};
    game.Start([&] { result = host_->DialogBoxParam(9001, owner, Proc(), 55); });
    QWidget* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    const WindowHandle d = host_->HandleOf(dialog);
    const WindowHandle okButton = host_->GetDlgItem(d, 1);
    auto* edit = Control<QLineEdit>(d, 1010);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return edit->text() == "7"; }));
    EXPECT_FALSE(host_->IsWindowEnabled(owner));  // the owner waits for the dialog

    edit->selectAll();
    QTest::keyClicks(edit, "4x2");  // letters do not get into a digits-only box
    EXPECT_EQ(edit->text(), "42");
    QTest::keyClick(edit, Qt::Key_Return);  // Enter presses the default button
    ASSERT_TRUE(SpinUntil([&] { return result != -100; }));
    EXPECT_EQ(result.load(), 1042);

    const auto init = DialogCalls(WM_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].lParam, 55);
    EXPECT_EQ(init[0].thread, game.Id());
    EXPECT_EQ(static_cast<WindowHandle>(init[0].wParam), okButton);  // the first tab stop
    for (const Call& c : DialogCalls(WM_COMMAND)) EXPECT_EQ(c.thread, game.Id());
    EXPECT_FALSE(host_->IsWindow(d));
    EXPECT_TRUE(host_->IsWindowEnabled(owner));
}

TEST_F(Dialogs, EscapeAndTheCloseBoxBothCancel) {
    GameThread game(*host_);
    for (int way = 0; way < 2; ++way) {
        std::atomic<std::intptr_t> result{-100};
        game.Start([&] { result = host_->DialogBoxParam(9001, kNoWindow, Proc(), 0); });
        QPointer<QWidget> dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        if (way == 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        ASSERT_TRUE(SpinUntil([&] { return result != -100; })) << way;
        EXPECT_EQ(result.load(), 2) << way;
        EXPECT_TRUE(SpinUntil([&] { return dialog.isNull(); }));
    }
}

TEST_F(Dialogs, ThreadMessagesDuringAModalDialogAreKeptForTheGameLoop) {
    GameThread game(*host_);
    std::atomic<std::intptr_t> result{-100};
    game.Start([&] { result = host_->DialogBoxParam(9001, kNoWindow, Proc(), 0); });
    QWidget* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    PostThreadMessage(game.Id(), WM_COMMAND, command::kLoadGame, 0);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(game.WaitTaken([](const Message& m) {
        return m.window == kNoWindow && m.id == WM_COMMAND && m.wParam == command::kLoadGame;
    }));
    EXPECT_EQ(result.load(), 2);
}

TEST_F(Dialogs, ModelessControlsRoundTripFromTheGameThread) {
    GameThread game(*host_);
    const WindowHandle owner = MakeWindow(game);
    const WindowHandle d =
        game.Run([&] { return host_->CreateDialogParam(9001, owner, Proc(), 0); });
    ASSERT_NE(d, kNoWindow);
    game.AddDialog(d);
    EXPECT_EQ(game.Run([&] { return host_->CreateDialogParam(4242, owner, Proc(), 0); }),
              kNoWindow);

    struct Numbers {
        std::int32_t initial, negative, unsignedRead, empty;
        bool initialOk, negativeOk, unsignedOk, emptyOk;
    };
    const Numbers n = game.Run([&] {
        Numbers r{};
        r.initial = host_->GetDlgItemInt(d, 1010, &r.initialOk, false);
        host_->SetDlgItemInt(d, 1010, -5, true);
        r.negative = host_->GetDlgItemInt(d, 1010, &r.negativeOk, true);
        r.unsignedRead = host_->GetDlgItemInt(d, 1010, &r.unsignedOk, false);
        host_->SetDlgItemText(d, 1010, "");
        r.empty = host_->GetDlgItemInt(d, 1010, &r.emptyOk, true);
        return r;
    });
    EXPECT_EQ(n.initial, 7);
    EXPECT_TRUE(n.initialOk);
    EXPECT_EQ(n.negative, -5);
    EXPECT_TRUE(n.negativeOk);
    EXPECT_EQ(n.unsignedRead, 0);
    EXPECT_FALSE(n.unsignedOk);
    EXPECT_EQ(n.empty, 0);
    EXPECT_FALSE(n.emptyOk);

    const auto checks = game.Run([&] {
        std::vector<std::uint32_t> r;
        host_->CheckDlgButton(d, 1011, BST_CHECKED);
        r.push_back(host_->IsDlgButtonChecked(d, 1011));
        host_->CheckDlgButton(d, 1011, BST_UNCHECKED);
        r.push_back(host_->IsDlgButtonChecked(d, 1011));
        host_->CheckRadioButton(d, 1012, 1013, 1013);
        r.push_back(host_->IsDlgButtonChecked(d, 1012));
        r.push_back(host_->IsDlgButtonChecked(d, 1013));
        host_->CheckRadioButton(d, 1012, 1013, 1012);
        r.push_back(host_->IsDlgButtonChecked(d, 1012));
        r.push_back(host_->IsDlgButtonChecked(d, 1013));
        r.push_back(
            static_cast<std::uint32_t>(host_->SendDlgItemMessage(d, 1012, BM_GETCHECK, 0, 0)));
        return r;
    });
    EXPECT_EQ(checks, (std::vector<std::uint32_t>{1, 0, 0, 1, 1, 0, 1}));

    std::string text;
    EXPECT_TRUE(game.Run([&] {
        host_->SetDlgItemText(d, 1014, "New label");
        return host_->GetDlgItemText(d, 1014, &text);
    }));
    EXPECT_EQ(text, "New label");
    EXPECT_FALSE(game.Run([&] { return host_->SetDlgItemInt(d, 9999, 1, true); }));
    EXPECT_FALSE(
        game.Run([&] { return host_->CheckDlgButton(d, 1, BST_CHECKED); }));  // a push button

    // Disabling a control greys it on the GUI side.
    const WindowHandle edit = host_->GetDlgItem(d, 1010);
    game.Run([&] { return host_->EnableWindow(edit, false); });
    EXPECT_FALSE(host_->IsWindowEnabled(edit));
    EXPECT_TRUE(SpinUntil([&] { return !Control<QLineEdit>(d, 1010)->isEnabled(); }));

    // What the user changes is what the game reads; clicks arrive as commands of the dialog.
    game.Run([&] { return host_->ShowWindow(d, SW_SHOW); });
    auto* check = Control<QCheckBox>(d, 1011);
    ASSERT_TRUE(SpinUntil([&] { return check->isVisible(); }));
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] {
        for (const Call& c : DialogCalls(WM_COMMAND))
            if (LoWord(c.wParam) == 1011) return true;
        return false;
    }));
    for (const Call& c : DialogCalls(WM_COMMAND)) {
        if (LoWord(c.wParam) != 1011) continue;
        EXPECT_EQ(HiWord(c.wParam), BN_CLICKED);
        EXPECT_EQ(static_cast<WindowHandle>(c.lParam), host_->GetDlgItem(d, 1011));
        EXPECT_EQ(c.thread, game.Id());
    }
    EXPECT_EQ(game.Run([&] { return host_->IsDlgButtonChecked(d, 1011); }), BST_CHECKED);

    // A frame that reports clicks sends its id with STN_CLICKED.
    QTest::mouseClick(Control<QWidget>(d, 1015), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] {
        for (const Call& c : DialogCalls(WM_COMMAND))
            if (LoWord(c.wParam) == 1015) return true;
        return false;
    }));

    // Destroying the owner takes the dialog with it; its procedure sees WM_DESTROY.
    game.Run([&] { return host_->DestroyWindow(owner); });
    EXPECT_FALSE(host_->IsWindow(d));
    EXPECT_FALSE(host_->IsWindow(edit));
    EXPECT_EQ(DialogCalls(WM_DESTROY).size(), 1u);
}

TEST_F(Dialogs, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    GameThread game(*host_);
    const WindowHandle d =
        game.Run([&] { return host_->CreateDialogParam(9001, kNoWindow, Proc(), 0); });
    QWidget* dialog = host_->WidgetOf(d);
    ASSERT_NE(dialog, nullptr);
    QFont font = QApplication::font();
    font.setPointSize(8);
    const DialogBaseUnits base = BaseUnitsOf(font);
    EXPECT_EQ(BaseUnitsOf(dialog->font()).x, base.x);
    const Rect size = DialogUnitsToPixels(base, 0, 0, 110, 60);
    EXPECT_EQ(dialog->size(), QSize(size.right, size.bottom));
    const Rect edit = DialogUnitsToPixels(base, 5, 5, 40, 12);
    EXPECT_EQ(Control<QLineEdit>(d, 1010)->geometry(),
              QRect(edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top));
    // The child at a point is the control there, else the dialog itself.
    EXPECT_EQ(game.Run([&] {
        return host_->ChildWindowFromPoint(d, Point{edit.left + 1, edit.top + 1});
    }),
              host_->GetDlgItem(d, 1010));
    EXPECT_EQ(game.Run([&] {
        return host_->ChildWindowFromPoint(d, Point{1, size.bottom - 1});
    }),
              d);
    // Over a hidden control (its widget hidden too) the point is the dialog's.
    game.Run([&] { return host_->ShowWindow(host_->GetDlgItem(d, 1010), SW_HIDE); });
    EXPECT_EQ(game.Run([&] {
        return host_->ChildWindowFromPoint(d, Point{edit.left + 1, edit.top + 1});
    }),
              d);
    EXPECT_TRUE(Control<QLineEdit>(d, 1010)->isHidden());
    game.Run([&] { return host_->DestroyWindow(d); });
}

TEST_F(Dialogs, AutoAnswerClicksAControlOfAModalDialog) {
    GameThread game(*host_);
    host_->Answers().PushDialogClick(9001, 1);
    EXPECT_EQ(game.Run([&] { return host_->DialogBoxParam(9001, kNoWindow, Proc(), 0); }), 1007);
    const auto asked = host_->Answers().History();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, AutoAnswers::Asked::Kind::Dialog);
    EXPECT_EQ(asked[0].caption, "9001");
}

}  // namespace
}  // namespace kivo::platform::qt::test
