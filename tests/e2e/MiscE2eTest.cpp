// A file dialog of one game never holds up another: typing paths of special folders into the
// save dialog leaves the GUI thread, which paints every game's frames, painting the other game.
#include <algorithm>
#include <optional>
#include <string>

#include "E2eSupport.h"

namespace kivo::e2e {
namespace {

class FileDialogs : public DesktopTest {
  protected:
    // A colour that neither the game's palette nor the dialogs show.
    static constexpr unsigned long kCover = 0x12FE7F;

    // Types text with real key presses; '/' and letters only.
    void Type(const std::string& text) {
        for (const char c : text) {
            const std::string keysym = c == '/' ? "slash" : std::string(1, c);
            desktop().Key(keysym.c_str());
        }
    }
    // The program's window titled exactly title, once there is one.
    Window WaitForTitled(Kivo& kivo, const std::string& title) {
        Window found = 0;
        WaitFor([&] {
            for (Window w : desktop().WindowsOf(kivo.pid()))
                if (desktop().Title(w) == title) found = w;
            return found != 0;
        });
        return found;
    }
    // A 32 x 32 square inside a corner of game's client area that no window above it covers.
    std::optional<Rect> VisibleCorner(Window game) {
        const Rect g = desktop().Geometry(game);
        const std::vector<Window> order = desktop().Stacking();
        const auto self = std::find(order.begin(), order.end(), game);
        const auto overlaps = [](const Rect& a, const Rect& b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                   b.y < a.y + a.height;
        };
        const int m = 40;  // clear of the frame line and the menu bar
        for (const Rect& corner :
             {Rect{g.x + g.width - m, g.y + g.height - m, 32, 32},
              Rect{g.x + 8, g.y + g.height - m, 32, 32}, Rect{g.x + g.width - m, g.y + m, 32, 32},
              Rect{g.x + 8, g.y + m, 32, 32}}) {
            bool free = true;
            for (auto above = self == order.end() ? order.begin() : self + 1; above != order.end();
                 ++above)
                if (overlaps(corner, desktop().FrameGeometry(*above))) free = false;
            if (free) return corner;
        }
        return std::nullopt;
    }

    // Whether the program repaints a visible corner of `game` after a window of ours covered it
    // and went: the GUI thread, which paints every game's frames, is serving.
    bool Repaints(Window game) {
        const std::optional<Rect> found = VisibleCorner(game);
        if (!found) return false;
        const Rect area = *found;
        Display* d = desktop().display();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kCover;
        const Window cover =
            XCreateWindow(d, desktop().root(), area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(d, cover);
        desktop().Sync();
        const bool covered = WaitFor([&] { return desktop().Grab(area).pixels[0] == kCover; });
        XDestroyWindow(d, cover);
        desktop().Sync();
        // The window keeps what was on the screen until its program paints it again.
        return covered && WaitFor([&] {
                   const Desktop::Picture now = desktop().Grab(area);
                   return std::find(now.pixels.begin(), now.pixels.end(), kCover) ==
                          now.pixels.end();
               });
    }
};

TEST_F(FileDialogs, TypingSpecialFoldersIntoOneGamesSaveDialogLeavesTheOtherGameRunning) {
    Kivo& kivo = StartKivo();
    const std::vector<Window> first = kivo.WaitForGames(1);
    ASSERT_EQ(first.size(), 1u) << kivo.Output();
    const Window g0 = first[0];
    ASSERT_TRUE(WaitFor([&] { return desktop().Geometry(g0).width == 640; }));
    ASSERT_TRUE(desktop().Activate(g0));
    desktop().Key("n", {"Control_L"});  // New Game
    const std::vector<Window> games = kivo.WaitForGames(2);
    ASSERT_EQ(games.size(), 2u) << kivo.Output();
    const Window g1 = games[0] == g0 ? games[1] : games[0];
    ASSERT_TRUE(WaitFor([&] { return desktop().Geometry(g1).width == 640; }));
    ASSERT_TRUE(Repaints(g1));

    ASSERT_TRUE(desktop().Activate(g0));
    desktop().Key("s", {"Control_L"});  // Save Game
    const Window dialog = WaitForTitled(kivo, "Save Kivo Game As ...");
    ASSERT_NE(dialog, 0u) << kivo.Output();
    for (const char* path : {"/proc/", "/proc/self/fd/", "/dev/"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(desktop().Activate(dialog));
        desktop().Key("a", {"Control_L"});  // the name box's text, replaced by the path
        Type(path);
        EXPECT_TRUE(Repaints(g1));
    }
    desktop().Close(dialog);  // its close box (an Escape could go to the completion list)
    EXPECT_TRUE(WaitFor([&] { return !desktop().Exists(dialog) || !desktop().Viewable(dialog); }));
    EXPECT_TRUE(kivo.process().Running());
}

}  // namespace
}  // namespace kivo::e2e
