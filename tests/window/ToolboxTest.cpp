// The toolbox beside a running game: clicks on its buttons and boxes, the size of each tool,
// the check boxes against the menu, shortcuts while it has the focus, and docking when it or the
// game window is moved.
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

// The game window's client area and the toolbox's outer rectangle, on the screen.
QRect ClientOnScreen(WindowGame& w) {
    const platform::Point origin = GuiHost().ClientToScreen(w.game->Window, {0, 0});
    return QRect(QPoint(origin.x, origin.y), w.ClientSize());
}
QRect ToolboxOnScreen(WindowGame& w) {
    return w.ToolboxWidget()->frameGeometry();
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
        const QRect client = ClientOnScreen(w), box = ToolboxOnScreen(w);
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
        {kDens, [](Game& g) { return g.Engine->densities; }, true},
        {kFilter, [](Game& g) { return g.Engine->filterOpen; }, false},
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
    QAction* pause = ActionWithText(w.Popup(2), "Pause Game");
    struct Step {
        const char* how;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"menu", [&] { w.Choose(2, "Pause Game"); }},
        {"P", [&] { w.Tap(Qt::Key_P); }},
        {"P again", [&] { w.Tap(Qt::Key_P); }},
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
        w.Popup(2)->popup(QPoint(0, 0));
        EXPECT_TRUE(PumpUntil([&] { return pause->isChecked() == w.game->Paused; }));
        w.Popup(2)->hide();
    }
}

TEST(Toolbox, EnterInTheSizeBoxAppliesTheTypedSize) {
    WindowGame w;
    // Typed for the line, Enter: the line's size, kept when the tool changes and comes back.
    w.SizeBox()->setFocus();
    w.SizeBox()->setText("12");
    w.Tap(Qt::Key_Return, Qt::NoModifier, w.SizeBox());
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
    w.Tap(Qt::Key_Enter, Qt::KeypadModifier, w.SizeBox());
    ASSERT_TRUE(PumpUntil([&] { return w.game->Cap.Size == 5000; }));
    // (A cap press moves the cursor a row down: a press and a release, not a drag.)
    w.Mouse(QEvent::MouseButtonPress, {200, 100}, Qt::LeftButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, {200, 100}, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "4096"; }));
    EXPECT_EQ(w.game->Cap.Size, 4096);

    // An empty box and Enter: the tool keeps its size and the box shows it again.
    w.SizeBox()->setText("");
    w.Tap(Qt::Key_Return, Qt::NoModifier, w.SizeBox());
    EXPECT_TRUE(PumpUntil([&] { return w.SizeText() == "4096"; }));
    EXPECT_EQ(w.game->Cap.Size, 4096);
}

TEST(Toolbox, ATypedSizeOutlivesTheShortcutsThatSetTheBoxes) {
    WindowGame w;
    w.SizeBox()->setFocus();
    w.SizeBox()->setText("9");
    // Space (the filter), L (densities) and P (pause) pressed in the box act on the game and
    // leave what was typed.
    for (const int key : {Qt::Key_Space, Qt::Key_L, Qt::Key_P}) {
        SCOPED_TRACE(key);
        const bool open = w.game->Engine->filterOpen, dens = w.game->Engine->densities,
                   paused = w.game->Paused;
        w.Tap(key, Qt::NoModifier, w.SizeBox());
        ASSERT_TRUE(PumpUntil([&] {
            return w.game->Engine->filterOpen != open || w.game->Engine->densities != dens ||
                   w.game->Paused != paused;
        }));
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(w.SizeText(), "9");
    }
    EXPECT_EQ(Checked(w, kFilter), !w.game->Engine->filterOpen);
    EXPECT_EQ(Checked(w, kDens), w.game->Engine->densities);
    EXPECT_EQ(Checked(w, kPause), w.game->Paused);
}

TEST(Toolbox, EveryButtonAndBoxSaysWhatItDoes) {
    WindowGame w;
    for (const int id : {control::toolbox::kLine, control::toolbox::kCap, control::toolbox::kFilter,
                         control::toolbox::kLightFilter, control::toolbox::kNormalFilter,
                         control::toolbox::kUpPump, control::toolbox::kLeftPump,
                         control::toolbox::kRightPump, kPause, kDens, kFilter}) {
        QAbstractButton* b = w.Button(id);
        ASSERT_NE(b, nullptr) << id;
        // Named after its own label, then what it does.
        const QString prefix = b->text() + ": ";
        EXPECT_TRUE(PumpUntil([&] {
            return b->toolTip().startsWith(prefix) && b->toolTip().size() > prefix.size() + 10;
        })) << id
            << " " << b->toolTip().toStdString();
    }
    EXPECT_TRUE(w.Button(control::toolbox::kUpPump)
                    ->toolTip()
                    .startsWith("UP: up pump - carries liquid upwards"));
    EXPECT_FALSE(w.SizeBox()->toolTip().isEmpty());
}

TEST(Toolbox, FilterAndDensitiesToggleBothWaysFromKeysAndMenu) {
    WindowGame w;
    QAction* filter = ActionWithText(w.Popup(2), "Filter");
    QAction* dens = ActionWithText(w.Popup(2), "Liquid Densities");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const bool open = w.game->Engine->filterOpen, densities = w.game->Engine->densities;
        w.Tap(Qt::Key_Space);
        ASSERT_TRUE(PumpUntil([&] { return w.game->Engine->filterOpen != open; }));
        w.Choose(2, "Liquid Densities");
        ASSERT_TRUE(PumpUntil([&] { return w.game->Engine->densities != densities; }));
        // Both commands synchronise the toolbox.
        EXPECT_TRUE(PumpUntil([&] { return Checked(w, kFilter) == open; }));
        EXPECT_TRUE(PumpUntil([&] { return Checked(w, kDens) == !densities; }));
        w.Popup(2)->popup(QPoint(0, 0));
        EXPECT_TRUE(PumpUntil([&] { return filter->isChecked() == open; }));
        EXPECT_TRUE(PumpUntil([&] { return dens->isChecked() == !densities; }));
        w.Popup(2)->hide();
    }
    // "L" toggles the densities too.
    const bool densities = w.game->Engine->densities;
    w.Tap(Qt::Key_L);
    EXPECT_TRUE(PumpUntil([&] { return w.game->Engine->densities != densities; }));
}

TEST(Toolbox, AShortcutPressedInTheToolboxActsOnTheGameWindow) {
    WindowGame w;
    w.SizeBox()->setFocus();
    w.Tap(Qt::Key_P, Qt::NoModifier, w.SizeBox());
    EXPECT_TRUE(PumpUntil([&] { return !w.game->Paused; }));
    EXPECT_EQ(w.SizeText(), "3");  // the key did not reach the box
    w.Tap(Qt::Key_D, Qt::NoModifier, w.SizeBox());
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(1280, 960); }));
}

// Moves a top-level widget as the player would and lets the game answer.
void MoveTo(QWidget* widget, QPoint at) {
    widget->move(at);
    PumpFor(50);
    GuiCatchUp();
}

TEST(Toolbox, DraggedNearAnEdgeItSnapsAndFollowsTheWindow) {
    WindowGame w;
    ASSERT_TRUE(
        PumpUntil([&] { return ToolboxOnScreen(w).right() + 1 == ClientOnScreen(w).left(); }));
    QWidget* box = w.ToolboxWidget();
    QWidget* window = w.TopWidget();
    MoveTo(window, QPoint(300, 200));
    QRect client = ClientOnScreen(w);
    ASSERT_TRUE(
        PumpUntil([&] { return ToolboxOnScreen(w).right() + 1 == ClientOnScreen(w).left(); }));

    // Within 24 pixels of the right edge, 40 pixels down: docked right at that offset.
    MoveTo(box, QPoint(client.right() + 1 + 20, client.top() + 40));
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).topLeft() == QPoint(client.right() + 1, client.top() + 40);
    })) << ToolboxOnScreen(w).x()
        << "," << ToolboxOnScreen(w).y();
    EXPECT_EQ(w.game->ToolboxDockSide, 2);
    EXPECT_EQ(w.game->ToolboxDockOffset, 40);

    // The window moves: the toolbox goes with it.
    MoveTo(window, QPoint(350, 260));
    client = ClientOnScreen(w);
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).topLeft() == QPoint(client.right() + 1, client.top() + 40);
    }));

    // Exactly 25 pixels away it floats, and stays where it was put when the window moves.
    const QPoint floating(client.right() + 1 + 25, client.top() + 10);
    MoveTo(box, floating);
    EXPECT_TRUE(PumpUntil([&] { return w.game->ToolboxDockSide == 0; }));
    EXPECT_EQ(ToolboxOnScreen(w).topLeft(), floating);
    MoveTo(window, QPoint(320, 240));
    EXPECT_EQ(ToolboxOnScreen(w).topLeft(), floating);

    // Near the left edge it docks left again, its right edge flush with the client area.
    client = ClientOnScreen(w);
    MoveTo(box, QPoint(client.left() - box->frameGeometry().width() - 24, client.top() + 5));
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).right() + 1 == client.left() &&
               ToolboxOnScreen(w).top() == client.top() + 5;
    }));
    EXPECT_EQ(w.game->ToolboxDockSide, 1);

    // Far above the window the side stays, and the toolbox is kept at the client area's top.
    MoveTo(box, QPoint(client.left() + 400, client.top() - 120));
    EXPECT_TRUE(PumpUntil([&] {
        return ToolboxOnScreen(w).right() + 1 == client.left() &&
               ToolboxOnScreen(w).top() == client.top();
    }));
    EXPECT_EQ(w.game->ToolboxDockSide, 1);
    EXPECT_EQ(w.game->ToolboxDockOffset, 0);
}

TEST(Toolbox, AtTheScreensLeftEdgeItStaysDockedAndFollowsTheWindowAgain) {
    WindowGame w;
    QWidget* window = w.TopWidget();
    MoveTo(window, QPoint(0, 100));
    // Clamped to column 0, over the window, and still docked.
    EXPECT_TRUE(PumpUntil([&] { return ToolboxOnScreen(w).left() == 0; }));
    EXPECT_EQ(w.game->ToolboxDockSide, 1);
    MoveTo(window, QPoint(400, 150));
    EXPECT_TRUE(PumpUntil([&] {
        const QRect client = ClientOnScreen(w);
        return ToolboxOnScreen(w).right() + 1 == client.left() &&
               ToolboxOnScreen(w).top() == client.top();
    }));
}

}  // namespace
}  // namespace kivo::test
