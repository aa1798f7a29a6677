// Full screen on a real desktop: the window covers the screen (through the window manager's
// full-screen state when there is one), the playfield is scaled to fit with its aspect and black
// bars, the pointer maps onto the playfield, and leaving gives back the window's place, size and
// menu bar exactly. Judged by the real geometry and the pixels on the screen.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "E2eSupport.h"

namespace kivo::e2e {
namespace {

constexpr int kPlayWidth = 640;  // a new game's playfield
constexpr int kPlayHeight = 480;
// Where the window is put before full screen: a place of the player's own, fully on the screen.
constexpr int kHomeX = 230;
constexpr int kHomeY = 20;

// A 16:10 screen, so that the 4:3 playfield shows with bars at the left and the right.
class FullScreen : public DesktopTest {
  protected:
    FullScreen() {
        screenWidth_ = 1680;
        screenHeight_ = 1050;
    }

    // Starts a game, moves its window home and waits until it shows the playfield at `scale`.
    Window StartGame(int scale) {
        kivo_ = &StartKivo();
        const std::vector<Window> games = kivo_->WaitForGames(1);
        if (games.empty()) return None;
        const Window game = games[0];
        // Fitted: the playfield below a menu bar of a sensible height.
        EXPECT_TRUE(WaitFor([&] {
            const Rect r = desktop().Geometry(game);
            return r.width == kPlayWidth && r.height > kPlayHeight + 10 &&
                   r.height < kPlayHeight + 40;
        })) << desktop().Geometry(game);
        const int menu = desktop().Geometry(game).height - kPlayHeight;
        // Moved before it is activated: the window manager has told the program where its
        // window went before the focus arrives, so what follows is placed by the new position.
        EXPECT_TRUE(desktop().Move(game, kHomeX, kHomeY)) << desktop().FrameGeometry(game);
        EXPECT_TRUE(desktop().Activate(game));
        if (scale == 2) {
            desktop().Key("d");
            EXPECT_TRUE(WaitFor([&] {
                return desktop().Geometry(game).width == 2 * kPlayWidth &&
                       desktop().Geometry(game).height == 2 * kPlayHeight + menu;
            })) << desktop().Geometry(game)
                << " with a menu bar of " << menu;
        }
        return game;
    }

    // The playfield inside the windowed game window: below the menu bar, `scale` pixels per pixel.
    Rect WindowedPlayfield(Window game, int scale) const {
        const Rect r = desktop_->Geometry(game);
        return {r.x, r.y + r.height - kPlayHeight * scale, kPlayWidth * scale, kPlayHeight * scale};
    }

    // The playfield's pixels, read from the windowed picture.
    std::vector<std::uint32_t> ReadPlayfield(Window game, int scale) const {
        const Rect area = WindowedPlayfield(game, scale);
        const Desktop::Picture shot = desktop_->Grab(area);
        std::vector<std::uint32_t> pixels(kPlayWidth * kPlayHeight);
        for (int y = 0; y < kPlayHeight; ++y)
            for (int x = 0; x < kPlayWidth; ++x)
                pixels[y * kPlayWidth + x] = shot.at(area.x + x * scale, area.y + y * scale);
        return pixels;
    }

    // The playfield once the window shows all of it: its white border whole at the picture's
    // edges (a frame of the old size or place would leave it short or shifted).
    std::vector<std::uint32_t> WaitForWholePlayfield(Window game, int scale) const {
        std::vector<std::uint32_t> pixels;
        auto at = [&](int x, int y) { return pixels[y * kPlayWidth + x]; };
        const bool whole = WaitFor([&] {
            pixels = ReadPlayfield(game, scale);
            for (int i : {0, 1, 2, 3}) {
                const int x = (kPlayWidth - 1) * i / 3, y = (kPlayHeight - 1) * i / 3;
                if (at(x, 0) == 0 || at(x, kPlayHeight - 1) == 0 || at(0, y) == 0 ||
                    at(kPlayWidth - 1, y) == 0)
                    return false;
            }
            return at(1, kPlayHeight / 2) == 0;
        });
        EXPECT_TRUE(whole) << "the window does not show the whole playfield";
        return pixels;
    }

    // Where a fitted full-screen playfield is shown: the largest 4:3 rectangle, centred.
    Rect Target() const {
        const int w = screenWidth_, h = screenHeight_;
        if (w * kPlayHeight <= h * kPlayWidth) {
            const int th = kPlayHeight * w / kPlayWidth;
            return {0, (h - th) / 2, w, th};
        }
        const int tw = kPlayWidth * h / kPlayHeight;
        return {(w - tw) / 2, 0, tw, h};
    }

    // The centre of the screen pixel showing playfield pixel (x, y) in full screen.
    std::pair<int, int> ScreenOf(int x, int y) const {
        const Rect t = Target();
        return {t.x + static_cast<int>((x + 0.5) * t.width / kPlayWidth),
                t.y + static_cast<int>((y + 0.5) * t.height / kPlayHeight)};
    }

    // The program's other windows (the toolbox), which may cover parts of the screen.
    std::vector<Rect> Others(Window game) const {
        std::vector<Rect> others;
        for (Window w : desktop_->WindowsOf(kivo_->pid()))
            if (w != game) others.push_back(desktop_->FrameGeometry(w));
        return others;
    }

    // Compares the full-screen picture with the playfield: every sampled pixel of the target
    // shows the playfield pixel under its centre (samples within a tenth of a pixel of a border
    // between two are left out), and every bar pixel is black. Returns the mismatches.
    std::string CheckScaledPicture(const std::vector<std::uint32_t>& playfield, Window game,
                                   int* shownLit) const {
        const std::vector<Rect> others = Others(game);
        const Desktop::Picture shot = desktop_->GrabScreen();
        const Rect t = Target();
        std::ostringstream faults;
        int count = 0;
        *shownLit = 0;
        for (int y = 0; y < screenHeight_; y += 3) {
            for (int x = 0; x < screenWidth_; x += 3) {
                if (std::any_of(others.begin(), others.end(), [&](const Rect& r) {
                        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                    }))
                    continue;
                const std::uint32_t got = shot.at(x, y);
                std::uint32_t want = 0;
                if (x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height) {
                    const double px = (x - t.x + 0.5) * kPlayWidth / t.width;
                    const double py = (y - t.y + 0.5) * kPlayHeight / t.height;
                    const double fx = px - std::floor(px), fy = py - std::floor(py);
                    if (fx < 0.1 || fx > 0.9 || fy < 0.1 || fy > 0.9) continue;
                    want = playfield[static_cast<int>(py) * kPlayWidth + static_cast<int>(px)];
                    if (want != 0) ++*shownLit;
                }
                if (got != want && ++count <= 5)
                    faults << "(" << x << "," << y << ") shows " << std::hex << got
                           << " instead of " << want << std::dec << "; ";
            }
        }
        if (count > 5) faults << count << " mismatches in all";
        return faults.str();
    }

    bool InFullScreen(Window game) const {
        const Rect screen{0, 0, screenWidth_, screenHeight_};
        if (desktop_->Geometry(game) != screen) return false;
        return desktop_->wm() == Wm::Bare || desktop_->HasState(game, "_NET_WM_STATE_FULLSCREEN");
    }

    // Draws a wall line with the toolbox's line tool from one screen point to another.
    void DrawLine(std::pair<int, int> from, std::pair<int, int> to) {
        desktop().Drag(from.first, from.second, to.first, to.second);
    }

    void Leave(const std::string& key) {
        if (key == "Escape")
            desktop().Key("Escape");
        else
            desktop().Key("Return", {"Alt_L"});
    }

    // The window manager's view of the window, for failure messages.
    std::string StateText(Window game) const {
        std::ostringstream text;
        text << "; state:";
        for (Atom a : desktop_->AtomProperty(game, "_NET_WM_STATE"))
            text << " " << desktop_->AtomName(a);
        return text.str();
    }

    Kivo* kivo_ = nullptr;
};

struct InAndOut {
    int scale;
    const char* leaveKey;
};

void PrintTo(const InAndOut& c, std::ostream* out) {
    *out << "scale " << c.scale << ", left by " << c.leaveKey;
}

class FullScreenInAndOut : public FullScreen, public ::testing::WithParamInterface<InAndOut> {};

TEST_P(FullScreenInAndOut, CoversTheScreenScalesTheFieldMapsThePointerAndGivesTheWindowBack) {
    const int scale = GetParam().scale;
    const Window game = StartGame(scale);
    ASSERT_NE(game, None);
    const Rect before = desktop().Geometry(game);
    const Rect frameBefore = desktop().FrameGeometry(game);

    // Something to see: a wall line drawn in the window.
    const Rect field = WindowedPlayfield(game, scale);
    auto windowed = [&](int x, int y) {
        return std::pair{field.x + x * scale + scale / 2, field.y + y * scale + scale / 2};
    };
    DrawLine(windowed(100, 100), windowed(400, 200));
    // The whole line, not the tool's outline while dragging: its far end shows.
    ASSERT_TRUE(WaitFor([&] {
        const auto [x, y] = windowed(398, 199);
        return desktop().Grab({x, y, 1, 1}).pixels[0] != 0;
    })) << "the line drawn in the window never showed";
    const std::vector<std::uint32_t> playfield = WaitForWholePlayfield(game, scale);

    desktop().Key("Return", {"Alt_L"});
    ASSERT_TRUE(WaitFor([&] { return InFullScreen(game); }))
        << desktop().Geometry(game) << " on a screen of " << screenWidth_ << "x" << screenHeight_;
    // The whole field at its aspect with black bars, whatever the scale, with no menu bar.
    std::string faults;
    int lit = 0;
    EXPECT_TRUE(WaitFor([&] {
        faults = CheckScaledPicture(playfield, game, &lit);
        return faults.empty();
    })) << faults;
    EXPECT_GT(lit, 0) << "the line is not shown in full screen";

    // The pointer maps onto the playfield: a line drawn in full screen lands where it is shown.
    DrawLine(ScreenOf(100, 300), ScreenOf(400, 300));
    EXPECT_TRUE(WaitFor([&] {
        const auto [x, y] = ScreenOf(250, 300);
        return desktop().Grab({x, y, 1, 1}).pixels[0] != 0;
    })) << "the line drawn in full screen is not under the pointer's path";

    Leave(GetParam().leaveKey);
    EXPECT_TRUE(WaitFor([&] {
        return desktop().Geometry(game) == before && desktop().FrameGeometry(game) == frameBefore;
    })) << desktop().FrameGeometry(game)
        << " instead of " << frameBefore << ", inside " << desktop().Geometry(game)
        << " instead of " << before << StateText(game);
    EXPECT_FALSE(desktop().HasState(game, "_NET_WM_STATE_FULLSCREEN"));
    // The menu bar is back above the field, and the line drawn in full screen is in the field.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::uint32_t> now = ReadPlayfield(game, scale);
        auto at = [&](int x, int y) { return now[y * kPlayWidth + x]; };
        return at(100, 300) != 0 && at(250, 300) != 0 && at(400, 300) != 0 && at(94, 300) == 0 &&
               at(406, 300) == 0 && at(250, 294) == 0 && at(250, 306) == 0;
    }));
    const Desktop::Picture bar = desktop().Grab({before.x, before.y, before.width, 1});
    EXPECT_NE(bar.pixels[before.width / 2], 0u) << "no menu bar above the field";
}

INSTANTIATE_TEST_SUITE_P(Scales, FullScreenInAndOut,
                         ::testing::Values(InAndOut{1, "Escape"}, InAndOut{2, "Alt+Enter"},
                                           InAndOut{2, "Escape"}),
                         [](const auto& test) {
                             std::ostringstream name;
                             name << "Scale" << test.param.scale
                                  << (std::string(test.param.leaveKey) == "Escape" ? "Escape"
                                                                                   : "AltEnter");
                             return name.str();
                         });

// Double Size in full screen changes nothing on the screen; it shows once full screen is left.
TEST_F(FullScreen, DoubleSizeInFullScreenShowsWhenLeft) {
    const Window game = StartGame(1);
    ASSERT_NE(game, None);
    const Rect frameBefore = desktop().FrameGeometry(game);
    desktop().Key("Return", {"Alt_L"});
    ASSERT_TRUE(WaitFor([&] { return InFullScreen(game); })) << desktop().Geometry(game);
    desktop().Key("d");
    // Still the whole screen, the border of the field at the target's edges.
    const Rect t = Target();
    EXPECT_TRUE(WaitFor([&] {
        const Desktop::Picture shot = desktop().GrabScreen();
        const int midY = t.y + t.height / 2;
        return shot.at(t.x + t.width - 1, midY) != 0 && shot.at(t.x + t.width, midY) == 0;
    }));
    EXPECT_TRUE(InFullScreen(game));
    desktop().Key("Escape");
    EXPECT_TRUE(WaitFor([&] {
        const Rect r = desktop().FrameGeometry(game);
        return r.x == frameBefore.x && r.y == frameBefore.y &&
               desktop().Geometry(game).width == 2 * kPlayWidth &&
               desktop().Geometry(game).height > 2 * kPlayHeight;
    })) << desktop().FrameGeometry(game)
        << " inside " << desktop().Geometry(game) << " from " << frameBefore << StateText(game);
}

}  // namespace
}  // namespace kivo::e2e

namespace kivo::e2e {
namespace {

// While one game is full screen, another asking for it is refused with a message and goes on;
// neither window changes, and the first gets back its own place and menu bar.
TEST_F(FullScreen, ASecondGameAskingForFullScreenIsToldAndBothKeepTheirWindows) {
    const Window first = StartGame(1);
    ASSERT_NE(first, None);
    desktop().Key("n", {"Control_L"});  // New Game
    std::vector<Window> games = kivo_->WaitForGames(2);
    ASSERT_EQ(games.size(), 2u);
    const Window second = games[0] == first ? games[1] : games[0];
    ASSERT_TRUE(WaitFor([&] { return desktop().Geometry(second).width == kPlayWidth; }));
    ASSERT_TRUE(desktop().Move(second, 900, 480));
    const Rect firstBefore = desktop().FrameGeometry(first);
    const Rect secondBefore = desktop().FrameGeometry(second);

    ASSERT_TRUE(desktop().Activate(first));
    desktop().Key("Return", {"Alt_L"});
    ASSERT_TRUE(WaitFor([&] { return InFullScreen(first); })) << desktop().Geometry(first);

    ASSERT_TRUE(desktop().Activate(second));
    desktop().Key("Return", {"Alt_L"});
    Window box = None;
    ASSERT_TRUE(WaitFor([&] {
        for (Window w : desktop().WindowsOf(kivo_->pid()))
            if (desktop().Title(w) == "Message from Kivo") box = w;
        return box != None;
    })) << "no message for the refused full screen";
    EXPECT_TRUE(desktop().Viewable(second)) << "the second game was closed";
    EXPECT_EQ(desktop().FrameGeometry(second), secondBefore);
    EXPECT_FALSE(desktop().HasState(second, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_TRUE(InFullScreen(first));

    // The message is answered and the second game goes on.
    ASSERT_TRUE(desktop().Activate(box));
    desktop().Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !desktop().Viewable(box); }));
    EXPECT_EQ(kivo_->GameWindows().size(), 2u);
    EXPECT_EQ(desktop().FrameGeometry(second), secondBefore);

    ASSERT_TRUE(desktop().Activate(first));
    desktop().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop().FrameGeometry(first) == firstBefore; }))
        << desktop().FrameGeometry(first) << " instead of " << firstBefore << StateText(first);
    EXPECT_GT(desktop().Geometry(first).height, kPlayHeight) << "no menu bar";
    EXPECT_TRUE(kivo_->process().Running());
}

}  // namespace
}  // namespace kivo::e2e
