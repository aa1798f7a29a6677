// The toolbox beside a running game: clicks on its buttons and boxes, the size of each tool,
// the check boxes against the menu, and shortcuts while it has the focus.
#include "WindowSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

constexpr int kLine = control::toolbox::kLine, kCap = control::toolbox::kCap,
              kPause = control::toolbox::kPauseBox, kDens = control::toolbox::kDensBox,
              kFilter = control::toolbox::kFilterBox;

bool Checked(WindowGame& w, int id) {
    return w.Button(id) && w.Button(id)->isChecked();
}

// A rectangle on the screen; right() is its last column.
struct ScreenRect {
    platform::Rect r;
    int x() const { return r.left; }
    int left() const { return r.left; }
    int top() const { return r.top; }
    int right() const { return r.right - 1; }
};

// The game window's client area and the toolbox's outer rectangle, on the screen.
ScreenRect ClientOnScreen(WindowGame& w) {
    const platform::Point origin = RunHost().ClientToScreen(w.game->Window, {0, 0});
    const PictureSize size = w.ClientSize();
    return {{origin.x, origin.y, origin.x + size.width(), origin.y + size.height()}};
}
ScreenRect ToolboxOnScreen(WindowGame& w) {
    return {RunHost().GetWindowRect(w.game->Toolbox)};
}

TEST(Toolbox, ANewGameShowsItDockedLeftTopAlignedWithLineAndThree) {
    WindowGame w;
    EXPECT_TRUE(Checked(w, kLine));
    EXPECT_EQ(w.SizeText(), "3");
    EXPECT_TRUE(w.SizeBox()->isEnabled());
    EXPECT_TRUE(Checked(w, kPause));
    EXPECT_FALSE(Checked(w, kDens));
    EXPECT_TRUE(Checked(w, kFilter));  // the filter holds
    EXPECT_TRUE(PumpUntil([&] {
        const ScreenRect client = ClientOnScreen(w), box = ToolboxOnScreen(w);
        return box.right() + 1 == client.left() && box.top() == client.top();
    })) << ToolboxOnScreen(w).x()
        << " " << ClientOnScreen(w).x();
    EXPECT_EQ(w.game->ToolboxDockSide, 1);
    EXPECT_EQ(w.game->CurrentTool, &w.game->Line);
}

TEST(Toolbox, EachToolKeepsItsOwnSize) {
    WindowGame w;
    w.Click(kCap);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "10"; }));
    EXPECT_EQ(w.game->CurrentTool, &w.game->Cap);
    w.Click(kLine);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "3"; }));

    // A size typed for the line is taken by its next stroke and kept by the tool.
    w.SizeBox()->setText("7");
    w.Drag({{300, 300}, {330, 300}});
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.game->Line.Size, 7);
    w.Click(kCap);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "10"; }));
    w.Click(kLine);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "7"; }));

    // Every tool button selects its own tool.
    const std::pair<int, Tool*> buttons[] = {
        {control::toolbox::kFilter, &w.game->Filter},
        {control::toolbox::kLightFilter, &w.game->LightFilter},
        {control::toolbox::kNormalFilter, &w.game->NormalFilter},
        {control::toolbox::kUpPump, &w.game->UpPump},
        {control::toolbox::kLeftPump, &w.game->LeftPump},
        {control::toolbox::kRightPump, &w.game->RightPump},
        {kCap, &w.game->Cap},
        {kLine, &w.game->Line},
    };
    for (const auto& [id, tool] : buttons) {
        w.Click(id);
        EXPECT_TRUE(PumpUntil([&, tool = tool] { return w.game->CurrentTool == tool; })) << id;
    }
}

TEST(Toolbox, PauseDensAndFilterBoxesToggleTheGameAndShowItsState) {
    WindowGame w;
    struct Case {
        int box;
        std::function<bool(Game&)> state;
        bool checkedWhenSet;  // the box's check for state() true
    };
    const Case cases[] = {
        {kPause, [](Game& g) { return g.Paused; }, true},
        {kDens, [](Game& g) { return g.Engine->Densities(); }, true},
        {kFilter, [](Game& g) { return g.Engine->FilterOpen(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        for (int round = 0; round < 2; ++round) {
            const bool before = c.state(*w.game);
            w.Click(c.box);
            ASSERT_TRUE(PumpUntil([&] { return c.state(*w.game) != before; }));
            EXPECT_TRUE(PumpUntil(
                [&] { return Checked(w, c.box) == (c.state(*w.game) == c.checkedWhenSet); }));
        }
    }
}

TEST(Toolbox, ThePauseBoxMirrorsTheGameAfterTheMenuAndTheKey) {
    WindowGame w;
    MenuItemView pause = ActionWithText(w.Popup(2), "Pause Game");
    struct Step {
        const char* how;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"menu", [&] { w.Choose(2, "Pause Game"); }},
        {"P", [&] { w.Tap('P'); }},
        {"P again", [&] { w.Tap('P'); }},
        {"menu again", [&] { w.Choose(2, "Pause Game"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        const bool before = w.game->Paused;
        step.act();
        ASSERT_TRUE(PumpUntil([&] { return w.game->Paused != before; }));
        // The box shows it at once, without any click in the toolbox.
        EXPECT_TRUE(PumpUntil([&] { return Checked(w, kPause) == w.game->Paused; }));
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(Checked(w, kPause), w.game->Paused);
        // Opening the menu brings its check up to date as well.
        w.Popup(2)->popup(Spot{0, 0});
        EXPECT_TRUE(PumpUntil([&] { return pause->isChecked() == w.game->Paused; }));
        w.Popup(2)->hide();
    }
}

TEST(Toolbox, EnterInTheSizeBoxAppliesTheTypedSize) {
    WindowGame w;
    // Typed for the line, Enter: the line's size, kept when the tool changes and comes back.
    w.SizeBox()->setText("12");
    w.Tap(platform::VK_RETURN, NoMods, w.SizeBox());
    ASSERT_TRUE(PumpUntil([&] { return w.game->Line.Size == 12; }));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.SizeText(), "12");
    // Enter pressed nothing else: the tool, the boxes and the game are as they were.
    EXPECT_EQ(w.game->CurrentTool, &w.game->Line);
    EXPECT_TRUE(Checked(w, kLine));
    EXPECT_TRUE(w.game->Paused && Checked(w, kPause));
    EXPECT_TRUE(w.Alive());
    w.Click(kCap);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "10"; }));
    w.Click(kLine);
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "12"; }));

    // The keypad's Enter as well; a size beyond the cap's range is taken and clamped by the
    // next press, which shows the clamped size.
    w.Click(kCap);
    ASSERT_TRUE(PumpUntil([&] { return w.SizeText() == "10"; }));
    w.SizeBox()->setText("5000");
    w.Tap(platform::VK_RETURN, NoMods, w.SizeBox());
    ASSERT_TRUE(PumpUntil([&] { return w.game->Cap.Size == 5000; }));
    // (A cap press moves the cursor a row down: a press and a release, not a drag.)
    w.Mouse(MouseAct::Press, {200, 100}, LeftButton, LeftButton);
    w.Mouse(MouseAct::Release, {200, 100}, LeftButton, NoButton);
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "4096"; }));
    EXPECT_EQ(w.game->Cap.Size, 4096);

    // An empty box and Enter: the tool keeps its size and the box shows it again.
    w.SizeBox()->setText("");
    w.Tap(platform::VK_RETURN, NoMods, w.SizeBox());
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "4096"; }));
    EXPECT_EQ(w.game->Cap.Size, 4096);
}

TEST(Toolbox, ATypedSizeOutlivesTheShortcutsThatSetTheBoxes) {
    WindowGame w;
    w.SizeBox()->setText("9");
    // Space (the filter), L (densities) and P (pause) pressed in the box act on the game and
    // leave what was typed.
    for (const std::uint32_t key : {platform::VK_SPACE, std::uint32_t{'L'}, std::uint32_t{'P'}}) {
        SCOPED_TRACE(key);
        const bool open = w.game->Engine->FilterOpen(), dens = w.game->Engine->Densities(),
                   paused = w.game->Paused;
        w.Tap(key, NoMods, w.SizeBox());
        ASSERT_TRUE(PumpUntil([&] {
            return w.game->Engine->FilterOpen() != open || w.game->Engine->Densities() != dens ||
                   w.game->Paused != paused;
        }));
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(w.SizeText(), "9");
    }
    EXPECT_EQ(Checked(w, kFilter), !w.game->Engine->FilterOpen());
    EXPECT_EQ(Checked(w, kDens), w.game->Engine->Densities());
    EXPECT_EQ(Checked(w, kPause), w.game->Paused);
}

TEST(Toolbox, EveryButtonAndBoxSaysWhatItDoes) {
    WindowGame w;
    for (const int id : {control::toolbox::kLine, control::toolbox::kCap, control::toolbox::kFilter,
                         control::toolbox::kLightFilter, control::toolbox::kNormalFilter,
                         control::toolbox::kUpPump, control::toolbox::kLeftPump,
                         control::toolbox::kRightPump, kPause, kDens, kFilter}) {
        const ControlView b = w.Button(id);
        ASSERT_TRUE(b) << id;
        // Named after its own label, then what it does.
        const std::string prefix = b->text() + ": ";
        EXPECT_TRUE(PumpUntil([&] {
            return b->toolTip().rfind(prefix, 0) == 0 && b->toolTip().size() > prefix.size() + 10;
        })) << id
            << " " << b->toolTip();
    }
    EXPECT_EQ(w.Button(control::toolbox::kUpPump)
                  ->toolTip()
                  .rfind("UP: up pump - carries liquid upwards", 0),
              0u);
    EXPECT_FALSE(w.SizeBox()->toolTip().empty());
}

TEST(Toolbox, FilterAndDensitiesToggleBothWaysFromKeysAndMenu) {
    WindowGame w;
    MenuItemView filter = ActionWithText(w.Popup(2), "Filter");
    MenuItemView dens = ActionWithText(w.Popup(2), "Liquid Densities");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const bool open = w.game->Engine->FilterOpen(), densities = w.game->Engine->Densities();
        w.Tap(platform::VK_SPACE);
        ASSERT_TRUE(PumpUntil([&] { return w.game->Engine->FilterOpen() != open; }));
        w.Choose(2, "Liquid Densities");
        ASSERT_TRUE(PumpUntil([&] { return w.game->Engine->Densities() != densities; }));
        // Both commands synchronise the toolbox.
        EXPECT_TRUE(PumpUntil([&] { return Checked(w, kFilter) == open; }));
        EXPECT_TRUE(PumpUntil([&] { return Checked(w, kDens) == !densities; }));
        w.Popup(2)->popup(Spot{0, 0});
        EXPECT_TRUE(PumpUntil([&] { return filter->isChecked() == open; }));
        EXPECT_TRUE(PumpUntil([&] { return dens->isChecked() == !densities; }));
        w.Popup(2)->hide();
    }
    // "L" toggles the densities too.
    const bool densities = w.game->Engine->Densities();
    w.Tap('L');
    EXPECT_TRUE(PumpUntil([&] { return w.game->Engine->Densities() != densities; }));
}

TEST(Toolbox, AShortcutPressedInTheToolboxActsOnTheGameWindow) {
    WindowGame w;
    w.Tap('P', NoMods, w.SizeBox());
    EXPECT_TRUE(PumpUntil([&] { return !w.game->Paused; }));
    EXPECT_EQ(w.SizeText(), "3");  // the key did not reach the box
    w.Tap('D', NoMods, w.SizeBox());
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == (PictureSize{1280, 960}); }));
}

}  // namespace
}  // namespace kivo::test
