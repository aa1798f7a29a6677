// Commands from menus and accelerators, the context menu, and check marks on the menus shown.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "HostTestSupport.h"
#include "platform/qt/WindowPicture.h"
#include "resources/Ids.h"

namespace kivo::platform::qt::test {
namespace {

using resources::ControlKind;

constexpr resources::ControlTemplate kToolControls[] = {
    {control::toolbox::kSizeBox, ControlKind::Edit, "", 1, 1, 32, 12,
     resources::kDigitsOnly | resources::kBorder | resources::kTabStop},
    {control::toolbox::kPauseBox, ControlKind::AutoCheckBox, "Pause", 1, 20, 33, 10,
     resources::kTabStop},
};
constexpr resources::DialogTemplate kToolTemplate{
    9002,
    "Tools",
    35,
    40,
    resources::kDlgVisible | resources::kDlgCaption | resources::kDlgToolWindow,
    "MS Sans Serif",
    8,
    kToolControls};

QAction* ActionWithText(QMenu* menu, const QString& prefix) {
    for (QAction* a : menu->actions())
        if (a->text().startsWith(prefix)) return a;
    return nullptr;
}

std::intptr_t ActionIndex(QMenu* menu, QAction* action) {
    return static_cast<std::intptr_t>(menu->actions().indexOf(action));
}

bool IsCommand(const Message& m, WindowHandle w, std::uint32_t id, std::uint32_t notification) {
    return m.window == w && m.id == WM_COMMAND && LoWord(m.wParam) == id &&
           HiWord(m.wParam) == notification;
}

class Commands : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        host_->AddDialogTemplate(&kToolTemplate);
    }
    std::vector<Call> CommandCalls(std::uint32_t id) {
        std::vector<Call> out;
        for (const Call& c : Calls(WM_COMMAND))
            if (LoWord(c.wParam) == id) out.push_back(c);
        return out;
    }
};

TEST_F(Commands, MenuItemsPostTheirCommandToTheWindow) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    QMenuBar* bar = host_->QtMenuBarOf(w);
    ASSERT_TRUE(SpinUntil([&] { return bar && bar->actions().size() == 5; }));
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar->actions()[0]->text(), "File");
    // Opening the menu tells the window first (WM_INITMENU), as the game refreshes its checks.
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(
        game.WaitTaken([&](const Message& m) { return m.id == WM_INITMENU && m.window == w; }));
    QAction* newGame = ActionWithText(file, "New Game");
    ASSERT_NE(newGame, nullptr);
    EXPECT_TRUE(newGame->text().endsWith("\tCtrl+N"));
    newGame->trigger();
    file->hide();
    ASSERT_TRUE(
        game.WaitTaken([&](const Message& m) { return IsCommand(m, w, command::kNewGame, 0); }));
    ASSERT_TRUE(WaitCall(WM_COMMAND));
    EXPECT_EQ(CommandCalls(command::kNewGame).at(0).thread, game.Id());
}

TEST_F(Commands, AcceleratorsBecomeCommandsOfTheWindowTheyWereTranslatedFor) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    const AcceleratorHandle table =
        game.Run([&] { return host_->LoadAccelerators(resources::kAccelerators); });
    ASSERT_NE(table, 0u);
    EXPECT_EQ(host_->LoadAccelerators(4711), 0u);
    // The toolbox-like dialog uses the table too, and has a focused control.
    const WindowHandle tools = game.Run([&] {
        host_->UseAccelerators(w, table);
        const WindowHandle d = host_->CreateDialogParam(9002, w, DialogProc(), 0);
        host_->UseAccelerators(d, table);
        return d;
    });
    game.SetAccelerators(w, table);
    PictureWidget* picture = PictureFor(w);
    ASSERT_TRUE(SpinUntil([&] { return picture->isVisible(); }));

    QTest::keyClick(picture, Qt::Key_P);
    QTest::keyClick(picture, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(picture, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(picture, Qt::Key_F1);
    QTest::keyClick(picture, Qt::Key_V);  // not in the table: a plain key
    ASSERT_TRUE(
        game.WaitTaken([](const Message& m) { return m.id == WM_KEYUP && m.wParam == 'V'; }));
    std::vector<std::uint32_t> commands;
    for (const Message& m : game.Taken())
        if (m.id == WM_COMMAND && m.window == w && HiWord(m.wParam) == 1)
            commands.push_back(LoWord(m.wParam));
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{command::kPauseGame, command::kLoadGame,
                                                    command::kFullScreen, command::kHelpContents}));
    for (const Message& m : game.Taken()) EXPECT_FALSE(m.id == WM_KEYDOWN && m.wParam == 'P');
    // The loop's TranslateAccelerator handed each to the window procedure.
    ASSERT_TRUE(SpinUntil([&] { return CommandCalls(command::kHelpContents).size() == 1; }));
    EXPECT_EQ(CommandCalls(command::kPauseGame).at(0).wParam, MakeWParam(command::kPauseGame, 1));

    // In the dialog the key is taken before the focused check box can toggle itself.
    auto* pause = qobject_cast<QCheckBox*>(
        host_->WidgetOf(host_->GetDlgItem(tools, control::toolbox::kPauseBox)));
    ASSERT_TRUE(SpinUntil([&] { return pause->isVisible(); }));
    pause->setFocus();
    QTest::keyClick(pause, Qt::Key_Space);
    EXPECT_FALSE(pause->isChecked());
    ASSERT_TRUE(
        game.WaitTaken([&](const Message& m) { return IsCommand(m, tools, command::kFilter, 1); }));
    // The same command is not one of the game window's: TranslateAccelerator for the window
    // leaves it, and one for the dialog takes it.
    const Message forTools{tools, WM_COMMAND, MakeWParam(command::kFilter, 1), 0};
    EXPECT_FALSE(game.Run([&] { return host_->TranslateAccelerator(w, table, forTools); }));
    const Message click{tools, WM_COMMAND, MakeWParam(control::toolbox::kPauseBox, 0), 0};
    EXPECT_FALSE(game.Run([&] { return host_->TranslateAccelerator(tools, table, click); }));
}

TEST_F(Commands, ContextMenuSharesTheBarsPopupsAndShowsCurrentChecks) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    const MenuHandle menu = host_->GetMenu(w);
    ASSERT_NE(menu, 0u);
    const MenuHandle context = game.Run([&] {
        const MenuHandle c = host_->CreatePopupMenu();
        for (int i = 0; i < host_->GetMenuItemCount(menu); ++i) {
            MenuItemInfo item;
            host_->GetMenuItemInfo(menu, i, &item);
            host_->InsertMenuItem(c, i, item);
        }
        host_->CheckMenuItem(menu, command::kPauseGame, MF_BYCOMMAND | MF_CHECKED);
        host_->TrackPopupMenu(c, TPM_CENTERALIGN, 100, 100, w);
        return c;
    });
    QMenu* popup = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        popup = host_->QtMenuOf(context);
        return popup && popup->isVisible();
    }));
    // Centred on the point it was asked for.
    EXPECT_EQ(popup->x(), 100 - popup->sizeHint().width() / 2);
    QMenuBar* bar = host_->QtMenuBarOf(w);
    ASSERT_EQ(popup->actions().size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(popup->actions()[i]->menu(), bar->actions()[i]->menu());
    ASSERT_TRUE(game.WaitTaken([&](const Message& m) {
        return m.id == WM_INITMENU && m.wParam == static_cast<std::uintptr_t>(context);
    }));
    QMenu* options = popup->actions()[2]->menu();
    QAction* pause = ActionWithText(options, "Pause Game");
    ASSERT_TRUE(SpinUntil([&] { return pause->isChecked(); }));
    // Clearing the check while the menu is open shows at once.
    game.Run([&] { return host_->CheckMenuItem(menu, command::kPauseGame, MF_UNCHECKED); });
    EXPECT_TRUE(SpinUntil([&] { return !pause->isChecked(); }));
    // A command chosen in the context menu goes to the window it was shown for.
    ActionWithText(options, "Double Size")->trigger();
    popup->hide();
    ASSERT_TRUE(
        game.WaitTaken([&](const Message& m) { return IsCommand(m, w, command::kDoubleSize, 0); }));
}

TEST_F(Commands, QuickLoadEntriesAppearInTheSharedFileMenu) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    const MenuHandle menu = host_->GetMenu(w);
    game.Run([&] {
        const MenuHandle quick = host_->CreatePopupMenu();
        host_->AppendMenu(quick, MF_STRING, command::kFirstQuickLoad, "first.kivogame");
        host_->AppendMenu(quick, MF_STRING, 39998, "second.kivogame");
        return host_->SetMenuItemSubMenu(menu, command::kQuickLoad, quick);
    });
    QMenu* file = host_->QtMenuBarOf(w)->actions()[0]->menu();
    QAction* quickItem = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        quickItem = ActionWithText(file, "Quick load");
        return quickItem && quickItem->menu() && quickItem->menu()->actions().size() == 2;
    }));
    EXPECT_EQ(quickItem->menu()->actions()[1]->text(), "second.kivogame");
    game.Run([&] { return host_->RemoveMenu(menu, command::kFirstQuickLoad, MF_BYCOMMAND); });
    ASSERT_TRUE(SpinUntil([&] { return quickItem->menu()->actions().size() == 1; }));
    std::string text;
    EXPECT_TRUE(game.Run([&] { return host_->GetMenuString(menu, 39998, MF_BYCOMMAND, &text); }));
    EXPECT_EQ(text, "second.kivogame");
    file->popup(QPoint(0, 0));
    quickItem->menu()->actions()[0]->trigger();
    ASSERT_TRUE(game.WaitTaken([&](const Message& m) { return IsCommand(m, w, 39998, 0); }));
    file->hide();
}

TEST_F(Commands, ASubmenuAboutToShowIsToldToItsWindowAndWhatItGetsShowsInPlace) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    const MenuHandle menu = host_->GetMenu(w);
    const MenuHandle quick = game.Run([&] {
        const MenuHandle q = host_->CreatePopupMenu();
        host_->SetMenuItemSubMenu(menu, command::kQuickLoad, q);
        return q;
    });
    QMenu* file = host_->QtMenuBarOf(w)->actions()[0]->menu();
    QAction* quickItem = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        quickItem = ActionWithText(file, "Quick load");
        return quickItem && quickItem->menu();
    }));
    const auto popupOf = [&](MenuHandle m) {
        return [&, m](const Message& taken) {
            return taken.id == WM_INITMENUPOPUP && taken.window == w &&
                   taken.wParam == static_cast<std::uintptr_t>(m);
        };
    };
    // The bar's popup (File, at position 0), then the submenu inside it (at its position).
    file->popup(QPoint(0, 0));
    const MenuHandle fileMenu = game.Run([&] { return host_->GetSubMenu(menu, 0); });
    ASSERT_TRUE(game.WaitTaken(popupOf(fileMenu)));
    quickItem->menu()->popup(QPoint(200, 0));
    ASSERT_TRUE(game.WaitTaken(popupOf(quick)));
    for (const Message& m : game.Taken()) {
        if (popupOf(quick)(m)) {
            EXPECT_EQ(m.lParam, ActionIndex(file, quickItem));
        }
    }
    // The window fills it while it shows: the open submenu shows the entry.
    game.Run([&] {
        return host_->AppendMenu(quick, MF_STRING, command::kFirstQuickLoad, "new.kivogame");
    });
    EXPECT_TRUE(SpinUntil([&] { return quickItem->menu()->actions().size() == 1; }));
    EXPECT_TRUE(quickItem->menu()->isVisible());
    quickItem->menu()->hide();
    file->hide();
}

TEST_F(Commands, NoMenuHidesTheBarAndItComesBack) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    const MenuHandle menu = host_->GetMenu(w);
    QMenuBar* bar = host_->QtMenuBarOf(w);
    ASSERT_TRUE(SpinUntil([&] { return bar->isVisible(); }));
    game.Run([&] { return host_->SetMenu(w, 0); });
    EXPECT_TRUE(SpinUntil([&] { return !bar->isVisible(); }));
    EXPECT_EQ(host_->GetMenu(w), 0u);
    game.Run([&] { return host_->SetMenu(w, menu); });
    EXPECT_TRUE(SpinUntil([&] { return bar->isVisible() && bar->actions().size() == 5; }));
    EXPECT_FALSE(game.Run([&] { return host_->SetMenu(w, 0x4444); }));
}

}  // namespace
}  // namespace kivo::platform::qt::test
