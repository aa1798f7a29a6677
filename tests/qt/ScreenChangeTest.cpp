// Screen changes while games run: each of Qt's screen signals reaches every game window as the
// display-change message, on the window's own thread, once per burst of signals.
#include <QGuiApplication>
#include <QScreen>
#include <functional>

#include "HostTestSupport.h"
#include "platform/qt/QtApplication.h"

namespace kivo::platform::qt::test {
namespace {

TEST(DisplayChangeMessage, CarriesTheScreensDepthAndSize) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const Message m = DisplayChangeMessage(screen);
    EXPECT_EQ(m.id, WM_DISPLAYCHANGE);
    EXPECT_EQ(m.wParam, static_cast<std::uintptr_t>(screen->depth()));
    EXPECT_EQ(m.lParam & 0xFFFF, screen->size().width());
    EXPECT_EQ(m.lParam >> 16, screen->size().height());
    const Message none = DisplayChangeMessage(nullptr);
    EXPECT_EQ(none.wParam, 0u);
    EXPECT_EQ(none.lParam, 0);
}

using ScreenChange = HostTest;

TEST_F(ScreenChange, EveryScreenSignalReachesEachGameWindow) {
    GameThread a(*host_), b(*host_);
    const WindowHandle wa = MakeWindow(a);
    const WindowHandle wb = MakeWindow(b);
    ScreenChanges changes(*host_);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const Message expected = DisplayChangeMessage(screen);

    struct Case {
        const char* what;
        std::function<void()> emitSignal;
    };
    const Case cases[] = {
        {"resolution", [&] { emit screen->geometryChanged(screen->geometry()); }},
        {"refresh rate", [&] { emit screen->refreshRateChanged(screen->refreshRate()); }},
        {"screen added", [&] { emit app->screenAdded(screen); }},
        {"primary screen", [&] { emit app->primaryScreenChanged(screen); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(callsMutex_);
            calls_.clear();
        }
        c.emitSignal();
        c.emitSignal();  // a burst
        ASSERT_TRUE(WaitCall(WM_DISPLAYCHANGE, 2));
        for (const auto& [window, thread] : {std::pair{wa, a.Id()}, std::pair{wb, b.Id()}}) {
            int seen = 0;
            for (const Call& call : Calls(WM_DISPLAYCHANGE)) {
                if (call.window != window) continue;
                ++seen;
                EXPECT_EQ(call.thread, thread);
                EXPECT_EQ(call.wParam, expected.wParam);
                EXPECT_EQ(call.lParam, expected.lParam);
            }
            EXPECT_EQ(seen, 1);  // the burst came as one message
        }
    }
    // The game windows are the host's only windows here.
    EXPECT_EQ(changes.PostNow(), 2);
}

}  // namespace
}  // namespace kivo::platform::qt::test
