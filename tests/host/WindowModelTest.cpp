// The window model on the memory window host: message routing, the dialog manager, dialog keys,
// modal dialogs, menus, accelerators, boxes and file dialogs, and painting into memory.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "platform/Gdi.h"
#include "platform/memory/MemoryWindowHost.h"

namespace kivo::platform {
namespace {

constexpr int kCheckId = 10, kRadioA = 11, kRadioB = 12, kRadioC = 13, kEditId = 14, kLinkId = 15,
              kLabelId = 16, kAfterId = 17;
constexpr int kDialogId = 500, kMenuId = 600, kAccelId = 700;
constexpr int kCmdOpen = 100, kCmdGrey = 101, kCmdDeep = 102;

const ControlTemplate kControls[] = {
    {kLabelId, ControlKind::StaticText, "Label", 0, 0, 40, 8, 0},
    {kEditId, ControlKind::Edit, "12", 0, 10, 40, 12, kDigitsOnly | kTabStop},
    {kCheckId, ControlKind::AutoCheckBox, "Check", 0, 24, 40, 10, kTabStop},
    {kRadioA, ControlKind::AutoRadioButton, "A", 0, 36, 20, 10, kGroupStart | kTabStop},
    {kRadioB, ControlKind::AutoRadioButton, "B", 20, 36, 20, 10, 0},
    {kRadioC, ControlKind::AutoRadioButton, "C", 40, 36, 20, 10, 0},
    {kAfterId, ControlKind::AutoRadioButton, "Other group", 60, 36, 20, 10, kGroupStart},
    {kLinkId, ControlKind::StaticText, "link", 0, 50, 40, 8, kNotify},
    {IDOK, ControlKind::DefPushButton, "OK", 0, 60, 30, 12, kTabStop},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 40, 60, 30, 12, kTabStop},
};
const DialogTemplate kDialog{kDialogId, "Test dialog", 100, 80, kDlgCaption, "", 8, kControls};

const MenuItem kFileItems[] = {
    {"&Open", kCmdOpen, 0, {}},
    {"", 0, kMenuSeparator, {}},
    {"&Grey", kCmdGrey, kMenuGrayed, {}},
};
const MenuItem kDeepItems[] = {{"&Deep", kCmdDeep, 0, {}}};
const MenuItem kMoreItems[] = {{"&Sub", 0, 0, kDeepItems}};
const MenuItem kBarItems[] = {{"&File", 0, 0, kFileItems}, {"&More", 0, 0, kMoreItems}};
const MenuTemplate kMenu{kMenuId, kBarItems};

const Accelerator kAccelEntries[] = {
    {'O', kAccelControl, kCmdOpen},
    {VK_F1, 0, kCmdDeep},
};
const AcceleratorTable kAccel{kAccelId, kAccelEntries};

constexpr int kIconId = 7;
constexpr int kCursorId = 8;
const CursorImage kCursor{"pointer", 2, 3};

ResourceTables TestTables() {
    ResourceTables t;
    t.dialog = [](int id) { return id == kDialogId ? &kDialog : nullptr; };
    t.menu = [](int id) { return id == kMenuId ? &kMenu : nullptr; };
    t.accelerators = [](int id) { return id == kAccelId ? &kAccel : nullptr; };
    t.icon = [](int id) { return id == kIconId ? "badge" : nullptr; };
    t.cursor = [](int id) { return id == kCursorId ? &kCursor : nullptr; };
    t.programIcon = kIconId;
    return t;
}

// Every message a procedure saw, in order.
struct Seen {
    std::uint32_t id;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

class WindowModelTest : public ::testing::Test {
  protected:
    WindowModelTest() : host(TestTables(), 800, 600) {}
    ~WindowModelTest() override { host.Answers().Clear(); }

    WindowHandle MakeWindow(std::uint32_t exStyle = 0) {
        WindowHost::WindowClass cls;
        cls.name = "test";
        cls.menuResource = kMenuId;
        cls.proc = [this](WindowHandle w, std::uint32_t id, std::uintptr_t wp, std::intptr_t lp) {
            windowSeen.push_back({id, wp, lp});
            if (id == WM_WINDOWPOSCHANGING && snapTo) {
                auto* pos = reinterpret_cast<WindowPos*>(lp);
                pos->x = snapTo->x;
                pos->y = snapTo->y;
            }
            return host.DefWindowProc(w, id, wp, lp);
        };
        EXPECT_TRUE(host.RegisterClass(cls));
        WindowHost::CreateParams p;
        p.className = "test";
        p.title = "Main";
        p.exStyle = exStyle;
        p.x = 100;
        p.y = 50;
        p.width = 320;
        p.height = 200;
        return host.CreateWindowEx(p);
    }

    DialogProc Recorder() {
        return [this](WindowHandle d, std::uint32_t id, std::uintptr_t wp,
                      std::intptr_t lp) -> std::intptr_t {
            dialogSeen.push_back({id, wp, lp});
            if (id == WM_COMMAND && endOnCommand) host.EndDialog(d, LoWord(wp));
            return id == WM_INITDIALOG ? 1 : 0;
        };
    }

    // Delivers what is waiting on this (the main) thread.
    void Serve() {
        host.ServeUntil([] { return false; }, 20);
    }

    std::vector<std::uint32_t> Commands(const std::vector<Seen>& seen) {
        std::vector<std::uint32_t> out;
        for (const Seen& s : seen)
            if (s.id == WM_COMMAND) out.push_back(LoWord(s.wParam));
        return out;
    }

    MemoryWindowHost host;
    std::vector<Seen> windowSeen;
    std::vector<Seen> dialogSeen;
    std::optional<Point> snapTo;
    bool endOnCommand = false;
};

TEST_F(WindowModelTest, MessagesReachTheProcedureOnTheOwningThreadAndCloseDestroys) {
    const WindowHandle w = MakeWindow();
    ASSERT_NE(w, kNoWindow);
    EXPECT_EQ(host.GetWindowText(w), "Main");
    EXPECT_TRUE(host.PostMessage(w, WM_USER + 1, 7, 8));
    EXPECT_TRUE(windowSeen.empty());  // posted: nothing runs before the loop takes it
    Serve();
    ASSERT_EQ(windowSeen.size(), 1u);
    EXPECT_EQ(windowSeen[0].id, WM_USER + 1);
    EXPECT_EQ(windowSeen[0].wParam, 7u);

    // From another thread a send is posted and answers 0; from the owner it is a direct call.
    std::intptr_t fromOther = -1;
    std::thread([&] { fromOther = host.SendMessage(w, WM_USER + 2, 0, 0); }).join();
    EXPECT_EQ(fromOther, 0);
    EXPECT_EQ(windowSeen.size(), 1u);
    host.SendMessage(w, WM_USER + 3, 0, 0);
    EXPECT_EQ(windowSeen.back().id, WM_USER + 3);
    Serve();
    EXPECT_EQ(windowSeen.back().id, WM_USER + 2);

    // The close box: WM_CLOSE, whose default handling destroys the window (WM_DESTROY).
    ASSERT_TRUE(host.CloseWindow(w));
    Serve();
    EXPECT_FALSE(host.IsWindow(w));
    EXPECT_EQ(windowSeen[windowSeen.size() - 2].id, WM_CLOSE);
    EXPECT_EQ(windowSeen.back().id, WM_DESTROY);
    EXPECT_FALSE(host.PostMessage(w, WM_USER, 0, 0));
}

TEST_F(WindowModelTest, TheMainThreadServesThreadMessagesInOrderToItsHandler) {
    std::vector<std::uint32_t> handled;
    host.SetThreadMessageHandler([&](const Message& m) { handled.push_back(m.id); });
    std::thread game([&] {
        PostThreadMessage(host.MainThread(), OpenGameMsg, 1, 0);
        PostThreadMessage(host.MainThread(), GameEndedMsg, 1, 0);
    });
    game.join();
    EXPECT_TRUE(host.WaitWhileServing([&] { return handled.size() == 2; }, 5000));
    EXPECT_EQ(handled, (std::vector<std::uint32_t>{OpenGameMsg, GameEndedMsg}));
    host.PostQuitMessage(3);
    EXPECT_TRUE(host.ServeUntil([&] { return handled.size() == 3; }, 5000));
    EXPECT_EQ(handled.back(), WM_QUIT);
    EXPECT_FALSE(host.ServeUntil([] { return false; }, 10));  // bounded
    host.SetThreadMessageHandler(nullptr);
}

TEST_F(WindowModelTest, ThreadMessagesWaitInOrderForAHandlerWhileWindowMessagesGoOn) {
    const WindowHandle w = MakeWindow();
    PostThreadMessage(host.MainThread(), OpenGameMsg, 1, 0);
    host.PostMessage(w, WM_USER + 1, 0, 0);
    PostThreadMessage(host.MainThread(), GameEndedMsg, 2, 0);
    host.ServePending();
    ASSERT_EQ(windowSeen.size(), 1u);
    EXPECT_EQ(windowSeen[0].id, WM_USER + 1);

    std::vector<Message> handled;
    host.SetThreadMessageHandler([&](const Message& m) {
        handled.push_back(m);
        // Posted while serving: left for the next serving.
        if (m.wParam == 3) PostThreadMessage(host.MainThread(), OpenGameMsg, 4, 0);
    });
    PostThreadMessage(host.MainThread(), OpenGameMsg, 3, 0);
    host.ServePending();
    ASSERT_EQ(handled.size(), 3u);
    for (std::size_t i = 0; i < handled.size(); ++i) EXPECT_EQ(handled[i].wParam, i + 1);
    host.ServePending();
    ASSERT_EQ(handled.size(), 4u);
    EXPECT_EQ(handled.back().wParam, 4u);
    host.SetThreadMessageHandler(nullptr);
}

TEST_F(WindowModelTest, AServingWithABudgetTakesNoMoreAndWaitingMessagesCostNothing) {
    const WindowHandle w = MakeWindow();
    PostThreadMessage(host.MainThread(), OpenGameMsg, 1, 0);
    host.PostMessage(w, WM_USER + 1, 0, 0);
    host.PostMessage(w, WM_USER + 2, 0, 0);
    for (std::uint32_t expected : {WM_USER + 1, WM_USER + 2}) {
        std::size_t budget = 1;
        host.ServePending(&budget);
        EXPECT_EQ(budget, 0u);
        ASSERT_FALSE(windowSeen.empty());
        EXPECT_EQ(windowSeen.back().id, expected);
    }
    EXPECT_EQ(windowSeen.size(), 2u);
    std::vector<std::uintptr_t> handled;
    host.SetThreadMessageHandler([&](const Message& m) { handled.push_back(m.wParam); });
    host.ServePending();
    EXPECT_EQ(handled, (std::vector<std::uintptr_t>{1}));
    host.SetThreadMessageHandler(nullptr);
}

TEST_F(WindowModelTest, AQuitRequestEndsAModalDialogAndStaysForTheOuterLoop) {
    DialogProc proc = [&](WindowHandle, std::uint32_t id, std::uintptr_t, std::intptr_t) {
        if (id == WM_INITDIALOG) host.PostQuitMessage(9);
        return std::intptr_t{id == WM_INITDIALOG};
    };
    EXPECT_EQ(host.DialogBoxParam(kDialogId, kNoWindow, proc, 0), 0);
    EXPECT_EQ(host.FindDialog(kDialogId), kNoWindow);
    Message m;
    EXPECT_FALSE(MessageQueue::Current().Get(m));
    EXPECT_EQ(m.wParam, 9u);
}

TEST_F(WindowModelTest, AUserMoveGoesWhereTheProcedurePutsIt) {
    const WindowHandle w = MakeWindow();
    snapTo = Point{0, 0};
    ASSERT_TRUE(host.UserMove(w, 30, 40));
    Serve();
    const Rect r = host.GetWindowRect(w);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 320);
    const Point origin = host.ClientToScreen(w, Point{5, 6});
    EXPECT_EQ(origin.x, 5);
    EXPECT_EQ(origin.y, 6);
}

TEST_F(WindowModelTest, DialogControlsKeepTheirStateAndRadioGroups) {
    const WindowHandle d = host.CreateDialogParam(kDialogId, kNoWindow, Recorder(), 42);
    ASSERT_NE(d, kNoWindow);
    // WM_INITDIALOG: the first control the keyboard reaches, and the parameter.
    ASSERT_FALSE(dialogSeen.empty());
    EXPECT_EQ(dialogSeen[0].id, WM_INITDIALOG);
    EXPECT_EQ(dialogSeen[0].wParam, host.GetDlgItem(d, kEditId));
    EXPECT_EQ(dialogSeen[0].lParam, 42);
    EXPECT_EQ(host.Focus(), host.GetDlgItem(d, kEditId));

    std::string text;
    ASSERT_TRUE(host.GetDlgItemText(d, kLabelId, &text));
    EXPECT_EQ(text, "Label");
    bool ok = false;
    EXPECT_EQ(host.GetDlgItemInt(d, kEditId, &ok, false), 12);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(host.SetDlgItemInt(d, kEditId, -5, true));
    EXPECT_EQ(host.GetDlgItemInt(d, kEditId, &ok, true), -5);
    EXPECT_EQ(host.GetDlgItemInt(d, kEditId, &ok, false), 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(host.GetDlgItemText(d, 999, &text));

    // One radio button of a group at a time; the next group is separate.
    EXPECT_TRUE(host.CheckDlgButton(d, kAfterId, BST_CHECKED));
    EXPECT_TRUE(host.CheckRadioButton(d, kRadioA, kRadioC, kRadioB));
    EXPECT_TRUE(host.ClickControl(d, kRadioC));
    EXPECT_TRUE(host.CheckDlgButton(d, kRadioA, BST_CHECKED));
    EXPECT_EQ(host.IsDlgButtonChecked(d, kRadioA), BST_CHECKED);
    EXPECT_EQ(host.IsDlgButtonChecked(d, kRadioB), BST_UNCHECKED);
    EXPECT_EQ(host.IsDlgButtonChecked(d, kRadioC), BST_UNCHECKED);
    EXPECT_EQ(host.IsDlgButtonChecked(d, kAfterId), BST_CHECKED);
    EXPECT_FALSE(host.CheckDlgButton(d, IDOK, BST_CHECKED));  // a push button has no check

    // A check box toggles with each click; BM_GETCHECK reads the same state.
    EXPECT_TRUE(host.ClickControl(d, kCheckId));
    EXPECT_EQ(host.SendDlgItemMessage(d, kCheckId, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(host.ClickControl(d, kCheckId));
    EXPECT_EQ(host.IsDlgButtonChecked(d, kCheckId), BST_UNCHECKED);

    // What the user types: a digits-only edit keeps the digits, and EN_CHANGE follows.
    Serve();
    dialogSeen.clear();
    EXPECT_TRUE(host.TypeInto(d, kEditId, "4a2"));
    host.GetDlgItemText(d, kEditId, &text);
    EXPECT_EQ(text, "42");
    Serve();
    ASSERT_EQ(dialogSeen.size(), 1u);
    EXPECT_EQ(HiWord(dialogSeen[0].wParam), EN_CHANGE);
    EXPECT_EQ(LoWord(dialogSeen[0].wParam), kEditId);
    EXPECT_EQ(static_cast<WindowHandle>(dialogSeen[0].lParam), host.GetDlgItem(d, kEditId));

    // Statics: one that reports clicks sends STN_CLICKED, a label nothing.
    dialogSeen.clear();
    EXPECT_TRUE(host.ClickControl(d, kLinkId));
    EXPECT_FALSE(host.ClickControl(d, kLabelId));
    Serve();
    EXPECT_EQ(Commands(dialogSeen), (std::vector<std::uint32_t>{kLinkId}));

    // A disabled dialog takes no clicks.
    host.EnableWindow(d, false);
    EXPECT_FALSE(host.ClickControl(d, IDOK));
    host.EnableWindow(d, true);

    // Hit testing in client coordinates (dialog units of 8 x 16 pixels: x/4*8, y/8*16).
    EXPECT_EQ(host.ChildWindowFromPoint(d, Point{2, 2}), host.GetDlgItem(d, kLabelId));
    EXPECT_EQ(host.ChildWindowFromPoint(d, Point{190, 2}), d);
    EXPECT_EQ(host.ChildWindowFromPoint(d, Point{-1, 2}), kNoWindow);
    host.DestroyWindow(d);
    EXPECT_FALSE(host.IsWindow(d));
}

TEST_F(WindowModelTest, HitTestingAnswersTheShownControlUnderAClientPoint) {
    const WindowHandle d = host.CreateDialogParam(kDialogId, kNoWindow, Recorder(), 0);
    ASSERT_NE(d, kNoWindow);
    const Rect edit = host.ControlRect(host.GetDlgItem(d, kEditId));
    const Rect client = host.GetClientRect(d);
    struct Case {
        const char* what;
        Point at;
        int expectedId;  // a control's id, 0 for the dialog itself, -1 for none
    };
    const Case cases[] = {
        {"a control's top-left corner", Point{edit.left, edit.top}, kEditId},
        {"a control's last pixel", Point{edit.right - 1, edit.bottom - 1}, kEditId},
        {"just right of every control", Point{edit.right, edit.top}, 0},
        {"the last pixel of the client", Point{client.right - 1, client.bottom - 1}, 0},
        {"left of the client", Point{-1, edit.top}, -1},
        {"below the client", Point{edit.left, client.bottom}, -1},
    };
    for (const Case& c : cases) {
        const WindowHandle expected = c.expectedId > 0    ? host.GetDlgItem(d, c.expectedId)
                                      : c.expectedId == 0 ? d
                                                          : kNoWindow;
        EXPECT_EQ(host.ChildWindowFromPoint(d, c.at), expected) << c.what;
    }
    // A hidden control is passed over, and found again once it is shown.
    host.ShowWindow(host.GetDlgItem(d, kEditId), SW_HIDE);
    EXPECT_EQ(host.ChildWindowFromPoint(d, Point{edit.left, edit.top}), d);
    host.ShowWindow(host.GetDlgItem(d, kEditId), SW_SHOW);
    EXPECT_EQ(host.ChildWindowFromPoint(d, Point{edit.left, edit.top}),
              host.GetDlgItem(d, kEditId));
    host.DestroyWindow(d);
}

TEST_F(WindowModelTest, DialogKeysPressButtonsAndMoveTheFocus) {
    struct Case {
        const char* name;
        int focusId;  // 0: as the dialog starts
        std::uint32_t vk;
        std::uint32_t modifiers;
        std::vector<std::uint32_t> commands;
    };
    const Case cases[] = {
        {"Enter presses the default button", 0, VK_RETURN, 0, {IDOK}},
        {"Enter presses the focused push button", IDCANCEL, VK_RETURN, 0, {IDCANCEL}},
        {"Enter on a check box presses the default", kCheckId, VK_RETURN, 0, {IDOK}},
        {"Escape is Cancel", 0, VK_ESCAPE, 0, {IDCANCEL}},
        {"Space clicks the focused button", kCheckId, VK_SPACE, 0, {kCheckId}},
        {"Control+Enter is nothing", 0, VK_RETURN, kAccelControl, {}},
        {"A letter is nothing", 0, 'A', 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogSeen.clear();
        const WindowHandle d = host.CreateDialogParam(kDialogId, kNoWindow, Recorder(), 0);
        if (c.focusId) host.SetFocus(host.GetDlgItem(d, c.focusId));
        dialogSeen.clear();
        host.PressKey(d, c.vk, c.modifiers);
        Serve();
        EXPECT_EQ(Commands(dialogSeen), c.commands);
        host.DestroyWindow(d);
    }

    // Tab goes through the controls the keyboard reaches, Shift+Tab back, wrapping round.
    const WindowHandle d = host.CreateDialogParam(kDialogId, kNoWindow, Recorder(), 0);
    host.PressKey(d, VK_TAB);
    EXPECT_EQ(host.Focus(), host.GetDlgItem(d, kCheckId));
    host.PressKey(d, VK_TAB);
    EXPECT_EQ(host.Focus(), host.GetDlgItem(d, kRadioA));
    host.PressKey(d, VK_TAB, kAccelShift);
    host.PressKey(d, VK_TAB, kAccelShift);
    host.PressKey(d, VK_TAB, kAccelShift);
    EXPECT_EQ(host.Focus(), host.GetDlgItem(d, IDCANCEL));

    // The close box of a dialog is Cancel.
    dialogSeen.clear();
    host.CloseWindow(d);
    Serve();
    EXPECT_EQ(Commands(dialogSeen), (std::vector<std::uint32_t>{IDCANCEL}));
    EXPECT_TRUE(host.IsWindow(d));
}

TEST_F(WindowModelTest, AModalDialogTakesItsAnswerDisablesItsOwnerAndKeepsThreadMessages) {
    const WindowHandle w = MakeWindow();
    endOnCommand = true;
    host.Answers().PushDialogClick(kDialogId, IDCANCEL);
    PostThreadMessage(CurrentThreadId(), WM_USER + 5, 0, 0);
    bool ownerDisabled = false;
    DialogProc proc = [&](WindowHandle d, std::uint32_t id, std::uintptr_t wp, std::intptr_t) {
        if (id == WM_INITDIALOG) ownerDisabled = !host.IsWindowEnabled(w);
        if (id == WM_COMMAND) host.EndDialog(d, 77 + LoWord(wp));
        return std::intptr_t{id == WM_INITDIALOG};
    };
    EXPECT_EQ(host.DialogBoxParam(kDialogId, w, proc, 0), 77 + IDCANCEL);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(host.IsWindowEnabled(w));
    EXPECT_EQ(host.FindDialog(kDialogId), kNoWindow);
    // The thread message waited for the dialog and is still there.
    Message m;
    ASSERT_TRUE(MessageQueue::Current().Peek(m, true));
    EXPECT_EQ(m.id, WM_USER + 5u);

    // Driven from another thread, as a user would.
    std::thread user([&] {
        while (host.FindDialog(kDialogId) == kNoWindow) std::this_thread::yield();
        host.ClickControl(host.FindDialog(kDialogId), IDOK);
    });
    EXPECT_EQ(host.DialogBoxParam(kDialogId, w, proc, 0), 77 + IDOK);
    user.join();
    EXPECT_EQ(host.DialogBoxParam(9999, w, proc, 0), -1);
}

TEST_F(WindowModelTest, MenuCommandsComeAfterTheMenuOpensAndGreyItemsCannotBeChosen) {
    const WindowHandle w = MakeWindow();
    const MenuHandle bar = host.GetMenu(w);
    ASSERT_NE(bar, 0u);
    ASSERT_TRUE(host.ChooseMenuCommand(w, kCmdOpen));
    Serve();
    ASSERT_EQ(windowSeen.size(), 3u);
    EXPECT_EQ(windowSeen[0].id, WM_INITMENU);
    EXPECT_EQ(windowSeen[0].wParam, bar);
    EXPECT_EQ(windowSeen[1].id, WM_INITMENUPOPUP);
    EXPECT_EQ(windowSeen[1].wParam, host.GetSubMenu(bar, 0));
    EXPECT_EQ(windowSeen[1].lParam, 0);
    EXPECT_EQ(windowSeen[2].id, WM_COMMAND);
    EXPECT_EQ(windowSeen[2].wParam, MakeWParam(kCmdOpen, 0));

    windowSeen.clear();
    EXPECT_FALSE(host.ChooseMenuCommand(w, kCmdGrey));
    EXPECT_FALSE(host.ChooseMenuCommand(w, 12345));
    EXPECT_EQ(host.EnableMenuItem(bar, kCmdGrey, MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_TRUE(host.ChooseMenuCommand(w, kCmdGrey));
    EXPECT_TRUE(host.ChooseMenuCommand(w, kCmdDeep));  // two levels down
    Serve();
    EXPECT_EQ(Commands(windowSeen), (std::vector<std::uint32_t>{kCmdGrey, kCmdDeep}));
    EXPECT_EQ(windowSeen[windowSeen.size() - 2].lParam, 1);  // the second popup of the bar

    // A context popup sharing the bar's popups: its command goes to the window it was shown for.
    const MenuHandle popup = host.CreatePopupMenu();
    MenuItemInfo file;
    ASSERT_TRUE(host.GetMenuItemInfo(bar, 0, &file));
    ASSERT_TRUE(host.InsertMenuItem(popup, 0, file));
    ASSERT_TRUE(host.TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, w));
    windowSeen.clear();
    ASSERT_TRUE(host.ChooseMenuCommand(w, kCmdOpen));
    Serve();
    EXPECT_EQ(windowSeen.front().id, WM_INITMENU);
    EXPECT_EQ(windowSeen.front().wParam, popup);
    EXPECT_EQ(Commands(windowSeen), (std::vector<std::uint32_t>{kCmdOpen}));
}

TEST_F(WindowModelTest, AMenuTheBackendShowsToldOfItsOpeningThenOnlyTheCommandFollows) {
    const WindowHandle w = MakeWindow();
    const MenuHandle bar = host.GetMenu(w);
    const MenuHandle more = host.GetSubMenu(bar, 1);
    const MenuHandle sub = host.GetSubMenu(more, 0);
    ASSERT_TRUE(host.UserMenuOpened(w, bar, more, 1));
    ASSERT_TRUE(host.UserMenuOpened(w, 0, sub, 0));
    ASSERT_TRUE(host.UserMenuCommand(w, kCmdDeep, true));
    Serve();
    ASSERT_EQ(windowSeen.size(), 4u);
    EXPECT_EQ(windowSeen[0].id, WM_INITMENU);
    EXPECT_EQ(windowSeen[0].wParam, bar);
    const std::pair<MenuHandle, std::intptr_t> popups[] = {{more, 1}, {sub, 0}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(windowSeen[i + 1].id, WM_INITMENUPOPUP);
        EXPECT_EQ(windowSeen[i + 1].wParam, popups[i].first);
        EXPECT_EQ(windowSeen[i + 1].lParam, popups[i].second);
    }
    EXPECT_EQ(windowSeen[3].id, WM_COMMAND);
    EXPECT_EQ(windowSeen[3].wParam, MakeWParam(kCmdDeep, 0));

    // A disabled window takes no command, from an open menu either.
    host.EnableWindow(w, false);
    EXPECT_FALSE(host.UserMenuCommand(w, kCmdOpen, true));
}

TEST_F(WindowModelTest, KeysBecomeCommandsOfTheWindowsTableElseKeyMessages) {
    const WindowHandle w = MakeWindow();
    const AcceleratorHandle table = host.LoadAccelerators(kAccelId);
    ASSERT_NE(table, 0u);
    EXPECT_EQ(host.LoadAccelerators(9999), 0u);
    ASSERT_TRUE(host.UseAccelerators(w, table));
    struct Case {
        std::uint32_t vk, modifiers;
        std::uint32_t message;  // the first message the window gets
        std::uintptr_t wParam;
    };
    const Case cases[] = {
        {'O', kAccelControl, WM_COMMAND, MakeWParam(kCmdOpen, kAcceleratorNotification)},
        {VK_F1, 0, WM_COMMAND, MakeWParam(kCmdDeep, kAcceleratorNotification)},
        {'O', 0, WM_KEYDOWN, 'O'},
        {'O', kAccelControl | kAccelShift, WM_KEYDOWN, 'O'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(host.IsAcceleratorKey(w, c.vk, c.modifiers), c.message == WM_COMMAND);
        ASSERT_TRUE(host.PressKey(w, c.vk, c.modifiers));
        Message m;
        ASSERT_TRUE(MessageQueue::Current().Peek(m, true));
        EXPECT_EQ(m.id, c.message);
        EXPECT_EQ(m.wParam, c.wParam);
        // The loop's translation takes exactly the commands of this table for this window.
        windowSeen.clear();
        EXPECT_EQ(host.TranslateAccelerator(w, table, m), c.message == WM_COMMAND);
        EXPECT_FALSE(host.TranslateAccelerator(w, table + 1, m));
        EXPECT_EQ(windowSeen.size(), c.message == WM_COMMAND ? 1u : 0u);
        while (MessageQueue::Current().Peek(m, true)) {
        }
    }
}

TEST_F(WindowModelTest, UnansweredBoxesGetTheCloseAnswerAndAreRecorded) {
    struct Case {
        std::uint32_t style;
        int answer;
    };
    for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_YESNO | MB_ICONQUESTION, IDNO},
                          Case{1 /* OK, Cancel */, IDCANCEL}})
        EXPECT_EQ(host.MessageBox(kNoWindow, "text", "caption", c.style), c.answer) << c.style;
    host.Answers().PushBox(IDYES);
    EXPECT_EQ(host.MessageBox(kNoWindow, "asked", "answered", MB_YESNO), IDYES);
    const auto unanswered = host.Unanswered();
    ASSERT_EQ(unanswered.size(), 3u);
    EXPECT_EQ(unanswered[1].caption, "caption");
    EXPECT_EQ(unanswered[1].answer, IDNO);
    EXPECT_EQ(host.Answers().History().size(), 4u);

    FileDialogRequest request;
    request.title = "Open";
    request.maxPath = 8;
    EXPECT_FALSE(host.GetOpenFileName(request).chosen);  // nobody chose: a cancel
    host.Answers().PushFile("/a/b");
    const FileDialogResult fits = host.GetSaveFileName(request);
    EXPECT_TRUE(fits.chosen);
    EXPECT_EQ(fits.path, "/a/b");
    host.Answers().PushFile("/a/much/longer/path");
    const FileDialogResult tooLong = host.GetOpenFileName(request);
    EXPECT_FALSE(tooLong.chosen);
    EXPECT_TRUE(tooLong.error);
    EXPECT_FALSE(host.ShellOpen(kNoWindow, "https://example.org/"));
    EXPECT_EQ(host.Unanswered().size(), 5u);
}

TEST_F(WindowModelTest, CopiesToTheWindowDcLandInItsPicture) {
    const WindowHandle w = MakeWindow();
    std::array<std::uint8_t, 4 * 2> pixels{0, 1, 2, 3, 3, 2, 1, 0};
    std::array<PaletteEntry, 256> palette{};
    palette[1] = {255, 0, 0, 0};
    palette[2] = {0, 255, 0, 0};
    palette[3] = {0, 0, 255, 0};
    RasterContext source(pixels.data(), 4, 2, 8, palette.data());
    DrawingContext* dc = host.GetWindowDc(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(dc->BitBlt(10, 20, 4, 2, &source, 0, 0, SRCCOPY));
    EXPECT_EQ(host.PixelAt(w, 11, 20), MakeColour(255, 0, 0));
    EXPECT_EQ(host.PixelAt(w, 10, 21), MakeColour(0, 0, 255));
    EXPECT_TRUE(dc->StretchBlt(0, 100, 8, 4, &source, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(host.PixelAt(w, 2, 100), MakeColour(255, 0, 0));
    EXPECT_EQ(host.PixelAt(w, 3, 101), MakeColour(255, 0, 0));
    EXPECT_EQ(host.PixelAt(w, 2, 103), MakeColour(0, 255, 0));  // second row, second pixel
    // Neither other scales, nor rectangles outside the source, nor other operations.
    EXPECT_FALSE(dc->StretchBlt(0, 0, 12, 6, &source, 0, 0, 4, 2, SRCCOPY));
    EXPECT_FALSE(dc->BitBlt(0, 0, 5, 2, &source, 0, 0, SRCCOPY));
    EXPECT_FALSE(dc->BitBlt(0, 0, 4, 2, &source, 0, 0, 0));
    // Clipped to the client: a copy over its edge keeps what fits.
    EXPECT_TRUE(dc->BitBlt(318, 0, 4, 2, &source, 0, 0, SRCCOPY));
    EXPECT_EQ(host.PixelAt(w, 319, 0), MakeColour(255, 0, 0));
    EXPECT_EQ(host.PixelAt(w, 320, 0), CLR_INVALID);
    host.ReleaseWindowDc(w, dc);

    // InvalidateRect posts one WM_PAINT until it has been handled.
    host.InvalidateRect(w, nullptr, false);
    host.InvalidateRect(w, nullptr, false);
    windowSeen.clear();
    Serve();
    ASSERT_EQ(windowSeen.size(), 1u);
    EXPECT_EQ(windowSeen[0].id, WM_PAINT);
}

TEST_F(WindowModelTest, DropsAndMouseInputReachTheWindowInsideTheClip) {
    const WindowHandle w = MakeWindow(WS_EX_ACCEPTFILES);
    ASSERT_TRUE(host.UserDrop(w, {"/tmp/a.kivogame", "/tmp/b"}));
    Serve();
    ASSERT_EQ(windowSeen.size(), 1u);
    const DropHandle drop = windowSeen[0].wParam;
    EXPECT_EQ(host.DragQueryFileCount(drop), 2);
    std::string path;
    EXPECT_TRUE(host.DragQueryFile(drop, 1, &path));
    EXPECT_EQ(path, "/tmp/b");
    host.DragFinish(drop);
    EXPECT_EQ(host.DragQueryFileCount(drop), 0);

    // The window is at (100, 50): a clip of the screen rectangle (110, 60)-(120, 70).
    const Rect clip{110, 60, 120, 70};
    host.ClipCursor(&clip);
    windowSeen.clear();
    Point posted;
    host.UserMouse(w, WM_MOUSEMOVE, MK_LBUTTON, Point{50, 5}, &posted);
    Serve();
    ASSERT_EQ(windowSeen.size(), 1u);
    EXPECT_EQ(LoSigned(windowSeen[0].lParam), 19);
    EXPECT_EQ(HiSigned(windowSeen[0].lParam), 10);
    EXPECT_EQ(posted.x, 19);
    EXPECT_EQ(posted.y, 10);
    EXPECT_EQ(host.GetCursorPos().x, 119);
    EXPECT_EQ(host.GetCursorPos().y, 60);
    host.ClipCursor(nullptr);
    EXPECT_FALSE(host.CursorClip());

    // The wheel: the key state and the turn in wParam, the pointer's screen point in lParam;
    // only for windows that take input.
    windowSeen.clear();
    ASSERT_TRUE(host.UserWheel(w, MK_SHIFT, -120, Point{130, 70}));
    Serve();
    ASSERT_EQ(windowSeen.size(), 1u);
    EXPECT_EQ(windowSeen[0].id, WM_MOUSEWHEEL);
    EXPECT_EQ(LoWord(windowSeen[0].wParam), MK_SHIFT);
    EXPECT_EQ(static_cast<std::int16_t>(HiWord(windowSeen[0].wParam)), -120);
    EXPECT_EQ(windowSeen[0].lParam, MakeLParam(130, 70));
    host.EnableWindow(w, false);
    EXPECT_FALSE(host.UserWheel(w, 0, 120, Point{}));
}

// Icons and cursors are the tables': a cursor resource gets a handle that names its image, the
// arrow and ids the tables do not have get none.
TEST_F(WindowModelTest, IconsAndCursorsAreTheTablesImages) {
    EXPECT_NE(host.LoadCursor(IDC_ARROW), 0u);
    EXPECT_EQ(host.CursorImageOf(host.LoadCursor(IDC_ARROW)), nullptr);
    const CursorHandle cursor = host.LoadCursor(kCursorId);
    ASSERT_NE(host.CursorImageOf(cursor), nullptr);
    EXPECT_STREQ(host.CursorImageOf(cursor)->image, "pointer");
    EXPECT_EQ(host.CursorImageOf(cursor)->hotX, 2);
    for (int id : {kCursorId + 1, kIconId, 0, -1, 0x10000})
        EXPECT_EQ(host.LoadCursor(id), 0u) << id;
    EXPECT_STREQ(host.IconImage(kIconId), "badge");
    EXPECT_EQ(host.IconImage(kCursorId), nullptr);
    EXPECT_EQ(host.ProgramIcon(), kIconId);
}

}  // namespace
}  // namespace kivo::platform
