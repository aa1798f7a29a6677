// The game menu's full screen and Escape as the Qt picture shows them, a full-screen request
// refused while another game holds the screen, and where the context menu shows.
#include <chrono>

#include "WindowSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

TEST(Commands, EscapeInAWindowedGameDoesNothingAndLeavesFullScreenAtOnce) {
    WindowGame w;
    // A repaint the window's move asked for may still be on its way: the game takes it first.
    ASSERT_TRUE(w.Settle());
    const std::uint64_t frames = w.FramesShown();
    w.Tap(Qt::Key_Escape);
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.Alive());
    EXPECT_FALSE(w.game->Surface->FullScreen);
    EXPECT_EQ(w.ClientSize(), QSize(640, 480));
    EXPECT_TRUE(w.game->Paused);
    EXPECT_LE(w.FramesShown(), frames + 1);

    w.Choose(2, "Full Screen");
    ASSERT_TRUE(PumpUntil([&] { return w.game->Surface->FullScreen; }));
    ASSERT_TRUE(PumpUntil([&] { return w.Picture()->FullScreenMode(); }));
    // Leaving the emulated full screen is no change of the display's mode: no settling wait.
    const auto start = std::chrono::steady_clock::now();
    w.Tap(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([&] { return !w.game->Surface->FullScreen; }));
    EXPECT_TRUE(PumpUntil([&] { return !w.Picture()->FullScreenMode(); }));
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(640, 480); }));
    ASSERT_TRUE(w.Settle());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_TRUE(w.Alive());
}

// Full screen fits the playfield to the screen whatever the scale: the frame is the playfield
// itself, and a Double Size made meanwhile shows when full screen is left.
TEST(Commands, FullScreenPresentsThePlayfieldOnceAtEitherScale) {
    WindowGame w;
    w.Tap(Qt::Key_D);
    ASSERT_TRUE(PumpUntil([&] { return w.Image().size() == QSize(1280, 960); }));
    w.Choose(2, "Full Screen");
    ASSERT_TRUE(PumpUntil([&] { return w.Picture()->FullScreenMode(); }));
    EXPECT_TRUE(PumpUntil([&] { return w.Image().size() == QSize(640, 480); }));
    w.Tap(Qt::Key_D);  // back to single size, shown once full screen is left
    ASSERT_TRUE(PumpUntil([&] { return w.game->Scale == 1; }));
    ASSERT_TRUE(GuiCatchUp());
    EXPECT_TRUE(w.Picture()->FullScreenMode());
    EXPECT_EQ(w.Image().size(), QSize(640, 480));
    w.Tap(Qt::Key_D);
    ASSERT_TRUE(PumpUntil([&] { return w.game->Scale == 2; }));
    w.Tap(Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(1280, 960); }));
    EXPECT_TRUE(PumpUntil([&] { return w.Image().size() == QSize(1280, 960); }));
}

// While one game is full screen another's request is refused: it is told, nothing changes in
// either game, and the first gets back its own place and menu.
TEST(Commands, ARefusedFullScreenIsToldAndChangesNeitherGame) {
    WindowGame w;
    const QPoint place = w.TopWidget()->frameGeometry().topLeft();
    w.Run().table.OpenGame(platform::SW_SHOWNORMAL, nullptr);
    Game* second = w.Run().table.At(1);
    ASSERT_TRUE(second && PumpUntil([second] { return second->Started.load(); }));
    const platform::MenuHandle secondMenu = GuiHost().GetMenu(second->Window);
    const platform::Rect secondRect = GuiHost().GetWindowRect(second->Window);

    w.Choose(2, "Full Screen");
    ASSERT_TRUE(PumpUntil([&] { return w.game->Surface->FullScreen; }));
    GuiHost().Answers().PushBox(platform::IDOK);
    GuiHost().PostMessage(second->Window, platform::WM_COMMAND, command::kFullScreen, 0);
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    EXPECT_NE(BoxTexts("Message from Kivo")[0].find("already set to exclusive"), std::string::npos);
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.Run().table.At(1), second);
    EXPECT_FALSE(second->Surface->FullScreen);
    EXPECT_EQ(GuiHost().GetMenu(second->Window), secondMenu);
    const platform::Rect rect = GuiHost().GetWindowRect(second->Window);
    EXPECT_EQ(rect.left, secondRect.left);
    EXPECT_EQ(rect.top, secondRect.top);
    EXPECT_TRUE(w.game->Surface->FullScreen);

    w.Tap(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([&] { return !w.game->Surface->FullScreen; }));
    EXPECT_TRUE(PumpUntil([&] { return w.TopWidget()->frameGeometry().topLeft() == place; }))
        << w.TopWidget()->frameGeometry().x() << "," << w.TopWidget()->frameGeometry().y();
    EXPECT_NE(GuiHost().GetMenu(w.game->Window), 0u);
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(640, 480); }));
}

TEST(Commands, AMiddleClickShowsTheContextMenuCentredOnThePoint) {
    WindowGame w;
    w.Mouse(QEvent::MouseButtonPress, {320, 240}, Qt::MiddleButton, Qt::MiddleButton);
    QMenu* popup = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        popup = GuiHost().QtMenuOf(w.game->ContextMenu);
        return popup && popup->isVisible();
    }));
    const QPoint at = w.Picture()->mapToGlobal(QPoint(320, 240));
    EXPECT_LE(std::abs(popup->geometry().center().x() - at.x()), 1);
    EXPECT_EQ(popup->geometry().top(), at.y());
    ASSERT_EQ(popup->actions().size(), 5);
    QAction* pause = ActionWithText(popup->actions()[2]->menu(), "Pause Game");
    EXPECT_TRUE(PumpUntil([&] { return pause && pause->isChecked(); }));
    popup->hide();
    w.Mouse(QEvent::MouseButtonRelease, {320, 240}, Qt::MiddleButton, Qt::NoButton);
    EXPECT_FALSE(w.game->Drawing);
}

}  // namespace
}  // namespace kivo::test
