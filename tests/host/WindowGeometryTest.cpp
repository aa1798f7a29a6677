// Window geometry in the model over a view that reports frames, as a desktop does: the program's
// placements reach the view, and where the view says a window is becomes its record and its
// WM_SIZE / WM_MOVE.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/host/WindowModel.h"
#include "platform/host/WindowRecord.h"

namespace kivo::platform::host {
namespace {

// Stands for a desktop: it places windows itself and reports where they went.
class DesktopView final : public HostView {
  public:
    struct Placement {
        bool resize;
        Rect frame;
    };
    void Moved(WindowHandle, Rect frame) override { placements.push_back({false, frame}); }
    void Resized(WindowHandle, Rect frame) override { placements.push_back({true, frame}); }
    bool ReportsFrames() const override { return true; }
    int MessageBox(WindowHandle, const std::string&, const std::string&, std::uint32_t) override {
        return IDOK;
    }
    std::string FileDialog(const FileDialogRequest&, bool) override { return {}; }
    bool ShellOpen(WindowHandle, const std::string&) override { return false; }
    DrawingContext* WindowDc(WindowHandle) override { return nullptr; }
    void ReleaseWindowDc(WindowHandle, DrawingContext*) override {}
    DialogBaseUnits BaseUnits(const DialogTemplate&) override { return {}; }
    int SystemMetric(int) override { return 0; }
    Rect WorkArea(std::optional<Point> at) override {
        workAskedAt.push_back(at);
        return work;
    }
    FrameMetrics FrameOf(WindowHandle, std::int32_t clientWidth, bool withMenu) override {
        // Borders of 4, a caption of 20, and a menu bar that wraps below 200 pixels.
        return FrameMetrics{4, 20, 4, 4, withMenu ? (clientWidth < 200 ? 36 : 18) : 0};
    }

    std::vector<Placement> placements;  // the main thread's, in order
    Rect work{};                        // none: no screen
    std::vector<std::optional<Point>> workAskedAt;
};

// A plain dialog of 100 x 50 dialog units: 200 x 100 pixels at the default base units.
constexpr int kDialogId = 1;
const DialogTemplate kDialog{kDialogId, "", 100, 50, kDlgCaption, "", 8, {}};

struct Seen {
    std::uint32_t id;
    std::intptr_t lParam;
};

bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class WindowGeometry : public ::testing::Test {
  protected:
    WindowGeometry() : model(view) {}

    // A window at (100, 50) of 320 x 200 whose procedure notes every message and snaps a
    // proposed place to snapTo.
    WindowHandle MakeWindow() {
        WindowHost::WindowClass cls;
        cls.name = "geometry";
        cls.proc = [this](WindowHandle, std::uint32_t id, std::uintptr_t, std::intptr_t lp) {
            seen.push_back({id, lp});
            if (auto* pos = reinterpret_cast<WindowPos*>(lp); id == WM_WINDOWPOSCHANGING && snapTo)
                *pos = WindowPos{pos->window, pos->insertAfter, snapTo->x, snapTo->y,
                                 pos->cx,     pos->cy,          pos->flags};
            return std::intptr_t{0};
        };
        EXPECT_TRUE(model.RegisterClass(cls));
        return model.CreateWindowEx({0, "geometry", "", 0, 100, 50, 320, 200});
    }

    void Serve() {
        model.ServeUntil([] { return false; }, 20);
    }

    std::vector<Seen> Placings() {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.id == WM_MOVE || s.id == WM_SIZE) out.push_back(s);
        return out;
    }

    DesktopView view;
    WindowModel model;
    std::vector<Seen> seen;
    std::optional<Point> snapTo;
};

TEST_F(WindowGeometry, PlacementsGoToTheViewAndItsReportsBecomeTheRecordAndMessages) {
    const WindowHandle w = MakeWindow();
    Serve();
    seen.clear();
    // The program's placement: the procedure sees it first, the view moves and then sizes the
    // window; WM_MOVE and WM_SIZE wait for the view to say where the window went.
    ASSERT_TRUE(model.SetWindowPos(w, kNoWindow, 10, 20, 300, 150, SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_EQ(view.placements.size(), 2u);
    EXPECT_FALSE(view.placements[0].resize);
    EXPECT_EQ(view.placements[0].frame.left, 10);
    EXPECT_EQ(view.placements[0].frame.top, 20);
    EXPECT_TRUE(view.placements[1].resize);
    EXPECT_TRUE((view.placements[1].frame == Rect{10, 20, 310, 170}));
    Serve();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].id, WM_WINDOWPOSCHANGING);
    EXPECT_TRUE(Placings().empty());

    // Where the desktop put it (a frame around the client): the record, then WM_SIZE with the
    // client's size and WM_MOVE with its origin.
    const Rect frame{8, 0, 318, 180}, client{12, 30, 312, 170};
    ASSERT_TRUE(model.UserFrameChanged(w, frame, client,
                                       WindowModel::kClientResized | WindowModel::kFrameMoved));
    Serve();
    const std::vector<Seen> placings = Placings();
    ASSERT_EQ(placings.size(), 2u);
    EXPECT_EQ(placings[0].id, WM_SIZE);
    EXPECT_EQ(placings[0].lParam, MakeLParam(300, 140));
    EXPECT_EQ(placings[1].id, WM_MOVE);
    EXPECT_EQ(placings[1].lParam, MakeLParam(12, 30));
    EXPECT_TRUE(model.GetWindowRect(w) == frame);
    EXPECT_TRUE((model.GetClientRect(w) == Rect{0, 0, 300, 140}));
    const Point screen = model.ClientToScreen(w, Point{1, 2});
    EXPECT_EQ(screen.x, 13);
    EXPECT_EQ(screen.y, 32);
    const Point back = model.ScreenToClient(w, screen);
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.y, 2);
    EXPECT_FALSE(model.UserFrameChanged(kNoWindow, frame, client, WindowModel::kFrameMoved));
}

TEST_F(WindowGeometry, AMoveTheDesktopMadeStandsUnlessTheProcedurePutsTheWindowElsewhere) {
    struct Case {
        const char* what;
        std::uintptr_t kind;  // 0: the desktop moved the window; kProposedMove: only proposed
        std::optional<Point> snapTo;
        std::optional<Point> placedAt;  // where the model then places the window
    };
    const Case cases[] = {
        {"moved, left where it is", 0, std::nullopt, std::nullopt},
        {"moved, snapped elsewhere", 0, Point{0, 0}, Point{0, 0}},
        {"moved, snapped to the same place", 0, Point{30, 40}, std::nullopt},
        {"proposed, taken as it is", kProposedMove, std::nullopt, Point{30, 40}},
        {"proposed, snapped elsewhere", kProposedMove, Point{5, 6}, Point{5, 6}},
    };
    const WindowHandle w = MakeWindow();
    for (const Case& c : cases) {
        view.placements.clear();
        seen.clear();
        snapTo = c.snapTo;
        ASSERT_TRUE(model.PostMessage(w, kUserMovedMsg, c.kind, MakeLParam(30, 40)));
        Serve();
        ASSERT_FALSE(seen.empty()) << c.what;
        EXPECT_EQ(seen[0].id, WM_WINDOWPOSCHANGING) << c.what;
        if (!c.placedAt) {
            EXPECT_TRUE(view.placements.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(view.placements.size(), 1u) << c.what;
        EXPECT_FALSE(view.placements[0].resize) << c.what;
        EXPECT_EQ(view.placements[0].frame.left, c.placedAt->x) << c.what;
        EXPECT_EQ(view.placements[0].frame.top, c.placedAt->y) << c.what;
    }
}

TEST_F(WindowGeometry, AnOuterSizeIsTheClientWithTheViewsFrameAndMenuBar) {
    const WindowHandle w = MakeWindow();
    struct Case {
        Rect client;
        bool withMenu;
        Rect outer;
    };
    const Case cases[] = {
        {Rect{0, 0, 640, 480}, false, Rect{-4, -20, 644, 484}},
        {Rect{0, 0, 640, 480}, true, Rect{-4, -38, 644, 484}},
        {Rect{10, 10, 110, 60}, true, Rect{6, -46, 114, 64}},  // a narrow menu bar wraps
    };
    for (const Case& c : cases) {
        const Rect outer = model.AdjustWindowRect(w, c.client, c.withMenu);
        EXPECT_TRUE(outer == c.outer)
            << outer.left << "," << outer.top << "," << outer.right << "," << outer.bottom;
    }
    // A window that does not exist has no frame.
    EXPECT_TRUE((model.AdjustWindowRect(kNoWindow, Rect{0, 0, 5, 5}, true) == Rect{0, 0, 5, 5}));
}

TEST_F(WindowGeometry, ADialogIsCentredOverItsGameWindowAsItIsNowAndKeptOnTheWorkArea) {
    ResourceTables tables;
    tables.dialog = [](int id) { return id == kDialogId ? &kDialog : nullptr; };
    model.SetResources(tables);
    view.work = Rect{0, 40, 1000, 740};  // a panel above
    const WindowHandle w = MakeWindow();
    struct Case {
        const char* what;
        bool owned;  // else the thread's visible window, if shown
        bool shown;
        Rect windowFrame;  // where the desktop has the game window now
        Point dialogAt;    // the dialog's top-left corner (it is 200 x 100)
    };
    const Case cases[] = {
        {"over its owner", true, false, Rect{300, 200, 700, 500}, Point{399, 299}},
        {"over the thread's window", false, true, Rect{300, 200, 700, 500}, Point{399, 299}},
        {"on the work area without a window", false, false, Rect{300, 200, 700, 500},
         Point{399, 339}},
        {"kept inside at the bottom right", true, false, Rect{850, 650, 1050, 750},
         Point{800, 640}},
        {"kept inside at the top left", true, false, Rect{-300, -200, 100, 0}, Point{0, 40}},
    };
    for (const Case& c : cases) {
        model.ShowWindow(w, c.shown ? SW_SHOW : SW_HIDE);
        ASSERT_TRUE(model.UserFrameChanged(w, c.windowFrame, c.windowFrame,
                                           WindowModel::kFrameMoved | WindowModel::kClientResized));
        view.workAskedAt.clear();
        const WindowHandle d =
            model.CreateDialogParam(kDialogId, c.owned ? w : kNoWindow, nullptr, 0);
        ASSERT_NE(d, kNoWindow) << c.what;
        const Rect r = model.GetWindowRect(d);
        EXPECT_TRUE((r == Rect{c.dialogAt.x, c.dialogAt.y, c.dialogAt.x + 200, c.dialogAt.y + 100}))
            << c.what << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // The work area is that of the screen under the window's centre.
        ASSERT_EQ(view.workAskedAt.size(), 1u) << c.what;
        if (c.owned || c.shown) {
            ASSERT_TRUE(view.workAskedAt[0]) << c.what;
            EXPECT_EQ(view.workAskedAt[0]->x, (c.windowFrame.left + c.windowFrame.right - 1) / 2)
                << c.what;
        } else {
            EXPECT_FALSE(view.workAskedAt[0]) << c.what;
        }
        model.DestroyWindow(d);
    }
}

}  // namespace
}  // namespace kivo::platform::host
