// A game's other windows on a real desktop: the toolbox as a tool window of its game, the
// calibration notice that never takes the keyboard, and boxes and dialogs over their game.
// GoogleTest (through E2eSupport.h) comes before Xlib's macros.
#include "E2eSupport.h"
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kivo::e2e {
namespace {

class Windows : public DesktopTest {
  protected:
    // The game window of a fresh start, fitted to its playfield, with its toolbox.
    struct Game {
        Window window = None;
        Window toolbox = None;
    };

    Game StartGame(Kivo& kivo) {
        Game game;
        const std::vector<Window> games = kivo.WaitForGames(1);
        if (games.empty()) return game;
        game.window = games[0];
        WaitFor([&] { return desktop().Geometry(game.window).width >= 640; });
        game.toolbox = WaitForOwned(kivo, game.window, "Toolbox");
        if (game.toolbox != None) WaitFor([&] { return DockedLeft(game); });
        return game;
    }

    // A viewable window of the program that is transient for `owner`: the one titled `title`,
    // or (with no title given) any that is not the toolbox.
    Window FindOwned(Kivo& kivo, Window owner, const char* title) {
        for (Window w : desktop().WindowsOf(kivo.pid())) {
            const std::vector<Window> forWindow = desktop().WindowProperty(w, "WM_TRANSIENT_FOR");
            if (forWindow.empty() || forWindow[0] != owner) continue;
            const std::string name = desktop().Title(w);
            if (title ? name == title : name != "Toolbox") return w;
        }
        return None;
    }
    Window WaitForOwned(Kivo& kivo, Window owner, const char* title) {
        Window found = None;
        WaitFor([&] { return (found = FindOwned(kivo, owner, title)) != None; });
        return found;
    }

    // A viewable window of the program titled `title`.
    Window WaitForTitled(Kivo& kivo, const std::string& title) {
        Window found = None;
        WaitFor([&] {
            for (Window w : desktop().WindowsOf(kivo.pid()))
                if (desktop().Title(w) == title) found = w;
            return found != None;
        });
        return found;
    }

    // Docked to the left edge of the game's client area: flush with it (or at the screen's
    // left edge when there is no room), its top within the window (below the menu bar).
    bool DockedLeft(const Game& game) {
        const Rect g = desktop().Geometry(game.window);
        const Rect t = desktop().FrameGeometry(game.toolbox);
        const bool flush = t.x + t.width == g.x || (g.x < t.width && t.x == 0);
        return flush && t.y >= g.y && t.y <= g.y + 60;
    }

    bool StacksAbove(Window upper, Window lower) {
        const std::vector<Window> order = desktop().Stacking();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    }

    // Moves a window the way its manager does (or, without one, as the X server alone can).
    void MoveWindow(Window window, int x, int y) {
        if (desktop().wm() == Wm::Openbox) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = desktop().atom("_NET_MOVERESIZE_WINDOW");
            event.xclient.format = 32;
            // Static gravity, x and y given, from a pager.
            event.xclient.data.l[0] = 10 | (1 << 8) | (1 << 9) | (2 << 12);
            event.xclient.data.l[1] = x;
            event.xclient.data.l[2] = y;
            XSendEvent(desktop().display(), desktop().root(), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            XMoveWindow(desktop().display(), window, x, y);
        }
        desktop().Sync();
    }

    // Moves the game window to about (x, y) (a manager may keep its frame in view) and waits
    // until it is there with its toolbox docked beside it.
    bool MoveGame(const Game& game, int x, int y) {
        MoveWindow(game.window, x, y);
        return WaitFor([&] {
            const Rect g = desktop().Geometry(game.window);
            return std::abs(g.x - x) < 40 && std::abs(g.y - y) < 60 && DockedLeft(game);
        });
    }

    static int Centre(int start, int length) { return start + length / 2; }

    // Drags the toolbox by its caption from its place by (dx, dy). A window manager may hold
    // the first motions while it handles the press, so the drag starts once the toolbox is
    // seen to follow the pointer (a docked toolbox moves down by a pixel).
    bool DragToolbox(Window toolbox, int dx, int dy) {
        Desktop& d = desktop();
        const Rect start = d.FrameGeometry(toolbox);
        const int x = start.x + start.width / 2, y = start.y + 5;
        d.MoveTo(x, y);
        d.ButtonDown();
        int nudge = 0;
        const bool following = WaitFor([&] {
            nudge = nudge == 1 ? 2 : 1;
            d.MoveTo(x, y + nudge);
            return d.FrameGeometry(toolbox).y != start.y;
        });
        const int y0 = y + nudge;
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            d.MoveTo(x + dx * i / kSteps, y0 + (y + dy - y0) * i / kSteps);
        d.ButtonUp();
        return following;
    }
};

// Keys reach a calibrating game: the notice never takes the focus. "P" starts the game; once
// the notice shows, Space (Filter) and P (pause) must still act, which the toolbox's boxes
// show: they mirror the game at once.
TEST_F(Windows, KeysReachACalibratingGame) {
    Kivo& kivo = StartKivo();
    const Game game = StartGame(kivo);
    ASSERT_NE(game.toolbox, None) << kivo.Output();
    ASSERT_TRUE(desktop().Activate(game.window));
    desktop().Key("p");
    const Window notice = WaitForOwned(kivo, game.window, nullptr);
    ASSERT_NE(notice, None) << "no calibration notice appeared";
    // The toolbox shows the running game, its filter closed.
    const Rect boxes = desktop().Geometry(game.toolbox);
    const auto pixels = [&] { return desktop().Grab(boxes).pixels; };
    const std::vector<std::uint32_t> runningPicture = pixels();
    EXPECT_TRUE(WaitFor([&] { return desktop().FocusedWindow() == game.window; }))
        << "the focus is on " << desktop().FocusedWindow();
    if (desktop().wm() == Wm::Openbox) {
        EXPECT_EQ(desktop().ActiveWindow(), game.window);
    }
    EXPECT_NE(desktop().FocusedWindow(), notice);
    EXPECT_TRUE(WaitFor([&] { return StacksAbove(notice, game.window); }));

    desktop().Key("space");  // filter open: the Filter box clears
    EXPECT_TRUE(WaitFor([&] { return pixels() != runningPicture; }))
        << "Space did not reach the calibrating game";
    const std::vector<std::uint32_t> openPicture = pixels();
    desktop().Key("p");  // paused: the Pause box is ticked
    EXPECT_TRUE(WaitFor([&] { return pixels() != openPicture; }))
        << "P did not reach the calibrating game";
    desktop().Key("p");
    desktop().Key("space");  // running, filter closed again
    EXPECT_TRUE(WaitFor([&] { return pixels() == runningPicture; }))
        << "P and Space did not reach the calibrating game";
    EXPECT_EQ(desktop().FocusedWindow(), game.window);
}

// The toolbox is a tool window of its game: above it, in no taskbar, with no frame of the
// window manager's (so no maximise or close button), docked to the client area's left edge.
// The game window advertises its fixed size, so no maximise is offered for it either.
TEST_F(Windows, ToolboxIsAToolWindowOfItsGame) {
    Kivo& kivo = StartKivo();
    const Game game = StartGame(kivo);
    ASSERT_NE(game.toolbox, None) << kivo.Output();
    Desktop& d = desktop();
    const std::vector<Atom> types = d.AtomProperty(game.toolbox, "_NET_WM_WINDOW_TYPE");
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(d.AtomName(types[0]), "_NET_WM_WINDOW_TYPE_UTILITY");
    EXPECT_TRUE(d.HasState(game.toolbox, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(d.FrameGeometry(game.toolbox), d.Geometry(game.toolbox)) << "a frame with buttons";
    EXPECT_TRUE(WaitFor([&] { return StacksAbove(game.toolbox, game.window); }));
    EXPECT_TRUE(WaitFor([&] { return DockedLeft(game) || d.Geometry(game.window).x < 70; }))
        << d.FrameGeometry(game.toolbox) << " beside " << d.Geometry(game.window);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d.display(), game.window, &hints, &supplied));
    const Rect g = d.Geometry(game.window);
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, g.width);
    EXPECT_EQ(hints.max_width, g.width);
    EXPECT_EQ(hints.min_height, g.height);
    EXPECT_EQ(hints.max_height, g.height);
    if (d.wm() == Wm::Openbox) {
        for (Window w : {game.window, game.toolbox})
            for (Atom a : d.AtomProperty(w, "_NET_WM_ALLOWED_ACTIONS"))
                EXPECT_FALSE(d.AtomName(a).starts_with("_NET_WM_ACTION_MAXIMIZE")) << d.AtomName(a);
        // Asked to maximise anyway, the manager leaves the window as it is.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = game.window;
        event.xclient.message_type = d.atom("_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(d.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
        event.xclient.data.l[2] = static_cast<long>(d.atom("_NET_WM_STATE_MAXIMIZED_VERT"));
        event.xclient.data.l[3] = 2;
        XSendEvent(d.display(), d.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        d.Sync();
        // The request has been handled once the manager has answered a later one.
        ASSERT_TRUE(d.Activate(game.window));
        EXPECT_EQ(d.Geometry(game.window), g);
    }
}

// Moved by the window manager (or the X server), the game takes its docked toolbox along and
// the toolbox stays above it, also when the game window is raised; a second game opens with
// its own toolbox shown above its window.
TEST_F(Windows, ToolboxFollowsAndStaysAboveItsGame) {
    Kivo& kivo = StartKivo();
    const Game game = StartGame(kivo);
    ASSERT_NE(game.toolbox, None) << kivo.Output();
    for (const auto& [x, y] : {std::pair{700, 300}, std::pair{200, 600}}) {
        EXPECT_TRUE(MoveGame(game, x, y)) << desktop().FrameGeometry(game.toolbox) << " beside "
                                          << desktop().Geometry(game.window);
    }
    ASSERT_TRUE(desktop().Activate(game.window));
    const Rect g = desktop().Geometry(game.window);
    desktop().Click(g.x + g.width / 2, g.y + g.height / 2);  // a click raises under openbox
    EXPECT_TRUE(WaitFor([&] { return StacksAbove(game.toolbox, game.window); }));

    desktop().Key("n", {"Control_L"});
    const std::vector<Window> games = kivo.WaitForGames(2);
    ASSERT_EQ(games.size(), 2u);
    const Window second = games[0] == game.window ? games[1] : games[0];
    const Window toolbox = WaitForOwned(kivo, second, "Toolbox");
    ASSERT_NE(toolbox, None) << "the new game's toolbox is not shown";
    EXPECT_TRUE(
        WaitFor([&] { return desktop().Viewable(toolbox) && StacksAbove(toolbox, second); }));
}

// The toolbox is dragged by its caption: far from the window it floats where it is dropped;
// dropped near the client area's left edge it docks there again.
TEST_F(Windows, ToolboxDocksWhenDraggedByItsCaption) {
    Kivo& kivo = StartKivo();
    Game game = StartGame(kivo);
    ASSERT_NE(game.toolbox, None) << kivo.Output();
    ASSERT_TRUE(MoveGame(game, 600, 400));
    const Rect start = desktop().FrameGeometry(game.toolbox);

    // Within the band beside the window where the toolbox docks or floats.
    ASSERT_TRUE(DragToolbox(game.toolbox, -400, 100)) << "the toolbox does not follow its caption";
    EXPECT_TRUE(WaitFor([&] {
        const Rect t = desktop().FrameGeometry(game.toolbox);
        return t.x == start.x - 400 && t.y == start.y + 100;
    })) << "floating at "
        << desktop().FrameGeometry(game.toolbox);

    // Its right edge dropped 10 pixels short of the client area's left edge: docked.
    const Rect floating = desktop().FrameGeometry(game.toolbox);
    ASSERT_TRUE(DragToolbox(game.toolbox, start.x - 10 - floating.x, start.y + 30 - floating.y));
    EXPECT_TRUE(WaitFor([&] { return DockedLeft(game); }))
        << desktop().FrameGeometry(game.toolbox) << " beside " << desktop().Geometry(game.window);
}

// A box without an owner (that of a failed load) and a file dialog appear over their game's
// window, not in the middle of the screen.
TEST_F(Windows, BoxesAndFileDialogsAreCentredOnTheirGame) {
    Desktop& d = desktop();
    std::string notAGame =
        (std::filesystem::temp_directory_path() / "kivo-e2e-notes-XXXXXX").string();
    const int fd = mkstemp(notAGame.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "not a game\n", 11), 11);
    close(fd);
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{notAGame};
    const auto expectCentred = [&](Window box, Window game, const char* what) {
        ASSERT_NE(box, None) << what << " did not appear";
        Rect b, g;
        // Placed before it is mapped: no later move is waited for.
        b = d.FrameGeometry(box);
        g = d.FrameGeometry(game);
        // The game is away from the screen's centre, so that the two places differ.
        ASSERT_GT(std::abs(Centre(g.x, g.width) - d.width() / 2) +
                      std::abs(Centre(g.y, g.height) - d.height() / 2),
                  150)
            << g;
        EXPECT_LE(std::abs(Centre(b.x, b.width) - Centre(g.x, g.width)), 30) << what << b << g;
        EXPECT_LE(std::abs(Centre(b.y, b.height) - Centre(g.y, g.height)), 40) << what << b << g;
    };

    Kivo& kivo = StartKivo({.args = {"-load", notAGame}, .env = {}, .prepare = {}, .envFor = {}});
    const std::vector<Window> games = kivo.WaitForGames(1);
    ASSERT_EQ(games.size(), 1u) << kivo.Output();
    const Window box = WaitForTitled(kivo, "Message from Kivo");
    expectCentred(box, games[0], "the message box");
    ASSERT_TRUE(d.Activate(box));
    d.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !d.Viewable(box); }));

    const Game game = StartGame(kivo);
    ASSERT_NE(game.toolbox, None);
    ASSERT_TRUE(MoveGame(game, 150, 100));
    ASSERT_TRUE(d.Activate(game.window));
    d.Key("l", {"Control_L"});
    const Window dialog = WaitForOwned(kivo, game.window, nullptr);
    expectCentred(dialog, game.window, "the load dialog");
    ASSERT_TRUE(d.Activate(dialog));
    d.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !d.Viewable(dialog); }));
}

}  // namespace
}  // namespace kivo::e2e
