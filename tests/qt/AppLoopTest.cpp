// The main thread's loop: thread messages through the Qt event loop, quit, waiting for games
// while serving them, and a modal dialog run by the main thread itself.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "HostTestSupport.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtApplication.h"
#include "resources/Ids.h"

namespace kivo::platform::qt::test {
namespace {

TEST(AppLoop, ThreadMessagesReachTheHandlerInOrderUntilQuit) {
    int argc = 0;
    Application app(argc, nullptr);
    EXPECT_EQ(&platform::Host(), &app.Host());
    const ThreadId main = app.MainThread();
    EXPECT_EQ(main, CurrentThreadId());
    // Posted before the loop runs (the first game is asked for that way).
    EXPECT_TRUE(PostThreadMessage(main, OpenGameMsg, 1, 0));
    std::thread game([&] {
        PostThreadMessage(main, GameEndedMsg, 0, 77);
        PostThreadMessage(main, WM_QUIT, 3, 0);
        PostThreadMessage(main, OpenGameMsg, 9, 0);
    });
    std::vector<Message> seen;
    std::vector<ThreadId> threads;
    const int code = app.Run([&](const Message& m) {
        seen.push_back(m);
        threads.push_back(CurrentThreadId());
    });
    game.join();
    EXPECT_EQ(code, 3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, OpenGameMsg);
    EXPECT_EQ(seen[0].wParam, 1u);
    EXPECT_EQ(seen[1].id, GameEndedMsg);
    EXPECT_EQ(seen[1].lParam, 77);
    for (ThreadId t : threads) EXPECT_EQ(t, main);

    // What came after the quit message waits for the next loop.
    seen.clear();
    app.Host().PostQuitMessage(4);
    EXPECT_EQ(app.Run([&](const Message& m) { seen.push_back(m); }), 4);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 9u);
}

TEST(AppLoop, AHandlerSetOutsideTheLoopGetsWhatWaitedInOrder) {
    int argc = 0;
    Application app(argc, nullptr);
    PostThreadMessage(app.MainThread(), OpenGameMsg, 1, 0);
    PostThreadMessage(app.MainThread(), GameEndedMsg, 2, 0);
    QCoreApplication::sendPostedEvents();  // served while no handler is set: they wait
    std::vector<std::uintptr_t> seen;
    app.Host().SetThreadMessageHandler([&](const Message& m) { seen.push_back(m.wParam); });
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::uintptr_t>{1, 2}));
    app.Host().SetThreadMessageHandler(nullptr);
}

TEST(AppLoop, AThreadsMessageComesAfterTheGuiCallsItMadeBefore) {
    int argc = 0;
    Application app(argc, nullptr);
    const ThreadId main = app.MainThread();
    PostThreadMessage(main, OpenGameMsg, 1, 0);  // taken as the loop starts, before its serving
    std::vector<std::string> order;
    const int code = app.Run([&](const Message& m) {
        order.push_back("message " + std::to_string(m.wParam));
        if (m.wParam != 1) return;
        std::thread([&] {
            PostToGui([&] { order.push_back("call"); });
            PostThreadMessage(main, OpenGameMsg, 2, 0);
            PostThreadMessage(main, WM_QUIT, 5, 0);
        }).join();
    });
    EXPECT_EQ(code, 5);
    EXPECT_EQ(order, (std::vector<std::string>{"message 1", "call", "message 2"}));
}

TEST(AppLoop, AnErrorFromTheHandlerLeavesTheLoop) {
    int argc = 0;
    Application app(argc, nullptr);
    PostThreadMessage(app.MainThread(), OpenGameMsg, 1, 0);
    EXPECT_THROW(app.Run([](const Message&) { throw std::runtime_error("no game"); }),
                 std::runtime_error);
}

TEST(AppLoop, AnErrorFromAMainThreadWindowProcedureLeavesTheLoop) {
    int argc = 0;
    Application app(argc, nullptr);
    QtWindowHost& host = app.Host();
    host.SetResources(ProgramResources());
    WindowHost::WindowClass cls;
    cls.name = "throws";
    cls.proc = [&](WindowHandle w, std::uint32_t id, std::uintptr_t wp, std::intptr_t lp) {
        if (id == WM_USER) throw std::runtime_error("broken window");
        return host.DefWindowProc(w, id, wp, lp);
    };
    ASSERT_TRUE(host.RegisterClass(cls));
    WindowHost::CreateParams p;
    p.className = "throws";
    const WindowHandle w = host.CreateWindowEx(p);
    ASSERT_TRUE(host.PostMessage(w, WM_USER, 0, 0));
    EXPECT_THROW(app.Run([](const Message&) {}), std::runtime_error);
    host.DestroyWindow(w);
}

TEST(AppLoop, WaitingForAGameKeepsServingItsCalls) {
    int argc = 0;
    Application app(argc, nullptr);
    std::atomic<bool> ended{false};
    std::thread game([&] {
        // A call that needs the GUI thread's answer while the main thread waits.
        EXPECT_GT(app.Host().GetSystemMetrics(SM_CXSCREEN), 0);
        ended = true;
    });
    EXPECT_TRUE(app.Host().WaitWhileServing([&] { return ended.load(); }, 3000));
    game.join();
    // A game that never ends is given up after the time-out.
    EXPECT_FALSE(app.Host().WaitWhileServing([] { return false; }, 50));
}

TEST(AppLoop, ModalDialogOfTheMainThreadRunsItsProcedureThere) {
    int argc = 0;
    Application app(argc, nullptr);
    QtWindowHost& host = app.Host();
    host.SetResources(ProgramResources());
    const ThreadId main = app.MainThread();
    std::vector<ThreadId> procThreads;
    auto proc = [&](WindowHandle d, std::uint32_t id, std::uintptr_t wp,
                    std::intptr_t) -> std::intptr_t {
        procThreads.push_back(CurrentThreadId());
        if (id == WM_INITDIALOG) {
            for (int c : {control::install::kStartMenuBox, control::install::kDesktopBox,
                          control::install::kPlayNowBox})
                host.CheckDlgButton(d, c, BST_CHECKED);
            return 1;
        }
        if (id == WM_COMMAND && LoWord(wp) == 1) {
            int mask = 0;
            if (host.IsDlgButtonChecked(d, control::install::kStartMenuBox)) mask += 4;
            if (host.IsDlgButtonChecked(d, control::install::kDesktopBox)) mask += 2;
            if (host.IsDlgButtonChecked(d, control::install::kPlayNowBox)) mask += 1;
            host.EndDialog(d, mask);
            return 1;
        }
        if (id == WM_COMMAND && LoWord(wp) == 2) {
            host.EndDialog(d, 0);
            return 1;
        }
        return 0;
    };
    // Run from a posted event, as a handler of a main-thread message would: the dialog's own
    // loop must still see the events posted after it (the click above among them).
    std::intptr_t result = -100;
    QTimer::singleShot(
        0, [&] { result = host.DialogBoxParam(resources::kInstallDialog, kNoWindow, proc, 0); });
    QTimer::singleShot(0, [&] {
        QWidget* dialog = nullptr;
        ASSERT_TRUE(SpinUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowTitle() == "Installation complete!" && w->isVisible()) dialog = w;
            return dialog != nullptr;
        }));
        const WindowHandle d = host.HandleOf(dialog);
        auto* desktop = qobject_cast<QCheckBox*>(
            host.WidgetOf(host.GetDlgItem(d, control::install::kDesktopBox)));
        ASSERT_TRUE(SpinUntil([&] { return desktop->isChecked(); }));
        desktop->click();
        qobject_cast<QPushButton*>(host.WidgetOf(host.GetDlgItem(d, 1)))->click();
    });
    ASSERT_TRUE(SpinUntil([&] { return result != -100; }));
    EXPECT_EQ(result, 4 + 1);
    ASSERT_FALSE(procThreads.empty());
    for (ThreadId t : procThreads) EXPECT_EQ(t, main);
}

}  // namespace
}  // namespace kivo::platform::qt::test
