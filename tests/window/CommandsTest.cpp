// The game menu's commands and the window's keys on a running game: sizes, full screen and
// Escape, the debug read-out of every game, new, close and quit, the modeless dialogs, the GDI
// switch, the context menu and quick load.
#include <QCloseEvent>
#include <QMimeData>
#include <QUrl>
#include <chrono>
#include <fstream>

#include "WindowSupport.h"
#include "app/Headless.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

TEST(Commands, DoubleSizeResizesTheClientAreaTo1280x960AndBack) {
    WindowGame w;
    QAction* item = ActionWithText(w.Popup(2), "Double Size");
    for (const QSize size : {QSize(1280, 960), QSize(640, 480)}) {
        w.Choose(2, "Double Size");
        EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == size; }));
        EXPECT_TRUE(PumpUntil([&] { return w.Image().size() == size; }));
        w.Popup(2)->popup(QPoint(0, 0));
        EXPECT_TRUE(PumpUntil([&] { return item->isChecked() == (size.width() == 1280); }));
        w.Popup(2)->hide();
    }
    // The D key does the same.
    w.Tap(Qt::Key_D);
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(1280, 960); }));
}

// The "Expand screen area to ..." submenu of a menu's Options popup.
QMenu* ExpandMenu(QMenu* options) {
    QAction* item = ActionWithText(options, "Expand screen area to");
    return item ? item->menu() : nullptr;
}

// Which of the four sizes a menu offers (not greyed), in menu order.
std::vector<bool> OfferedSizes(QMenu* expand) {
    std::vector<bool> offered;
    if (!expand) return offered;
    for (QAction* a : expand->actions()) offered.push_back(a->isEnabled());
    return offered;
}

TEST(Commands, ExpandingGrowsThePlayfieldAndGreysTheSizesThatWouldShrinkIt) {
    WindowGame w;
    QMenu* bar = ExpandMenu(w.Popup(2));
    ASSERT_NE(bar, nullptr);
    // The context menu shows the same submenu.
    w.Mouse(QEvent::MouseButtonPress, {320, 240}, Qt::MiddleButton, Qt::MiddleButton);
    QMenu* context = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        context = GuiHost().QtMenuOf(w.game->ContextMenu);
        return context && context->isVisible();
    }));
    context->hide();
    w.Mouse(QEvent::MouseButtonRelease, {320, 240}, Qt::MiddleButton, Qt::NoButton);
    QMenu* contextExpand = ExpandMenu(context->actions()[2]->menu());
    ASSERT_NE(contextExpand, nullptr);

    using Offer = std::vector<bool>;  // 800x600, 1024x768, 1280x1024, 1600x1200
    struct Case {
        const char* size;  // chosen; null for the start
        QSize client;
        Offer offered;
    };
    const Case cases[] = {
        {nullptr, QSize(640, 480), Offer{true, true, true, true}},
        {"800x600", QSize(800, 600), Offer{true, true, true, true}},  // the same size stays
        {"800x600", QSize(800, 600), Offer{true, true, true, true}},  // and changes nothing
        {"1280x1024", QSize(1280, 1024), Offer{false, false, true, true}},
        {"1600x1200", QSize(1600, 1200), Offer{false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "start");
        if (c.size) w.Choose(2, "Expand screen area to", c.size);
        EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == c.client; }));
        EXPECT_EQ(w.game->Surface->Width, static_cast<std::uint32_t>(c.client.width()));
        EXPECT_EQ(w.game->Surface->Height, static_cast<std::uint32_t>(c.client.height()));
        EXPECT_TRUE(PumpUntil([&] { return OfferedSizes(bar) == c.offered; }));
        EXPECT_TRUE(PumpUntil([&] { return OfferedSizes(contextExpand) == c.offered; }));
        EXPECT_TRUE(w.Alive());
    }
    EXPECT_TRUE(BoxTexts("Error:").empty());
}

TEST(Commands, AShrinkingSizeThatComesAnywayIsRefusedAndTheGameGoesOn) {
    WindowGame w;
    w.Choose(2, "Expand screen area to", "1024x768");
    ASSERT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(1024, 768); }));
    w.Drag({{100, 700}, {900, 700}});  // something of this game to keep
    ASSERT_TRUE(w.Settle());
    const QImage before = w.Image();
    const std::uint32_t count = w.game->Engine->Count();

    // 800x600 is greyed; posted directly it still comes.
    GuiHost().Answers().PushBox(platform::IDOK);
    GuiHost().PostMessage(w.game->Window, platform::WM_COMMAND, command::kExpandTo800x600, 0);
    ASSERT_TRUE(PumpUntil([&] { return BoxTexts("Message from Kivo").size() == 1; }));
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.Alive());
    EXPECT_NE(BoxTexts("Message from Kivo")[0].find("Not implemented yet"), std::string::npos);
    EXPECT_TRUE(BoxTexts("Error:").empty());
    EXPECT_EQ(w.ClientSize(), QSize(1024, 768));
    EXPECT_EQ(w.game->Surface->Width, 1024u);
    EXPECT_EQ(w.game->Surface->Height, 768u);
    EXPECT_EQ(w.game->Engine->Count(), count);
    ASSERT_TRUE(PumpUntil([&] { return w.Image() == before; }));

    // The game still grows when asked.
    w.Choose(2, "Expand screen area to", "1280x1024");
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == QSize(1280, 1024); }));
}

// A game file with a playfield of this size, made as a game thread makes a new game. No game
// may be starting while it runs (it installs the memory display for a moment).
void WriteGameFile(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
    platform::MemoryDisplayDriver memory;
    platform::DisplayDriver& previous = platform::Display();
    platform::InstallDisplay(&memory);
    {
        HeadlessGame game;
        game.engine->Resize(width, height);
        game.Save(path.string());
    }
    platform::InstallDisplay(&previous);
}

TEST(Commands, ALoadedPlayfieldDecidesWhichSizesAreOffered) {
    CurrentDirectory dir;
    const auto wide = dir.Path() / "wide.kivogame";    // wider than 1024, lower than 600
    const auto small = dir.Path() / "small.kivogame";  // the size of a new game
    WriteGameFile(wide, 1100, 500);
    WriteGameFile(small, 640, 480);
    WindowGame w;
    QMenu* expand = ExpandMenu(w.Popup(2));
    ASSERT_NE(expand, nullptr);
    const auto load = [&](const std::filesystem::path& file, QSize client) {
        GuiHost().Answers().PushFile(file.string());
        w.Tap(Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([&] { return w.ClientSize() == client; }));
    };
    w.Choose(2, "Expand screen area to", "1024x768");
    ASSERT_TRUE(PumpUntil([&] {
        return OfferedSizes(expand) == std::vector{false, true, true, true};
    }));

    // 1024x768 is higher but narrower than 1100x500: greyed as well. The expanded game is
    // changed, so the load asks first; No discards it.
    GuiHost().Answers().PushBox(platform::IDNO);
    load(wide, QSize(1100, 500));
    EXPECT_TRUE(PumpUntil([&] {
        return OfferedSizes(expand) == std::vector{false, false, true, true};
    }));
    GuiHost().Answers().PushBox(platform::IDOK);
    GuiHost().PostMessage(w.game->Window, platform::WM_COMMAND, command::kExpandTo1024x768, 0);
    ASSERT_TRUE(PumpUntil([&] { return BoxTexts("Message from Kivo").size() == 1; }));
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.Alive());
    EXPECT_EQ(w.game->Surface->Width, 1100u);
    EXPECT_EQ(w.game->Surface->Height, 500u);

    // A smaller loaded playfield offers every size again.
    load(small, QSize(640, 480));
    EXPECT_TRUE(PumpUntil([&] {
        return OfferedSizes(expand) == std::vector{true, true, true, true};
    }));
}

TEST(Commands, EscapeInAWindowedGameDoesNothingAndLeavesFullScreenAtOnce) {
    WindowGame w;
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

// Whether the debug read-out's corner of a picture shows anything besides black and the frame.
bool ShowsReadOut(const QImage& picture) {
    for (int y = 8; y < 30; ++y)
        for (int x = picture.width() - 102; x < picture.width() - 2; ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0) return true;
    return false;
}

TEST(Commands, EndSwitchesTheDebugReadOutOfEveryOpenGame) {
    DebugMode.store(false);
    TableRun run;
    run.table.OpenGame(platform::SW_SHOWNORMAL, nullptr);
    run.table.OpenGame(platform::SW_SHOWNORMAL, nullptr);
    Game* games[] = {run.table.At(0), run.table.At(1)};
    for (Game* g : games) {
        ASSERT_TRUE(g && PumpUntil([g] { return g->Started.load(); }));
        GuiHost().PostMessage(g->Window, platform::WM_COMMAND, command::kPauseGame, 0);  // unpause
    }
    auto picture = [](Game* g) {
        auto sink = platform::qt::SinkFor(g->Window);
        return sink ? sink->LatestFrame() : QImage();
    };
    auto* first = platform::qt::PictureFor(games[0]->Window);
    const auto key = [&](bool repeat) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(first, &press);
    };
    key(false);
    ASSERT_TRUE(PumpUntil([] { return DebugMode.load(); }));
    key(true);  // an auto-repeat changes nothing
    for (Game* g : games) EXPECT_TRUE(PumpUntil([&] { return ShowsReadOut(picture(g)); }, 5000));
    EXPECT_TRUE(DebugMode.load());
    key(false);
    EXPECT_TRUE(PumpUntil([] { return !DebugMode.load(); }));
    DebugMode.store(false);
}

TEST(Commands, NewGameOpensAnotherAndCloseGameEndsOnlyThisOne) {
    WindowGame w;
    w.Tap(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return w.Run().table.Count() == 2; }));
    Game* second = w.Run().table.At(1);
    ASSERT_TRUE(PumpUntil([&] { return second->Started.load(); }));
    w.Choose(0, "Close Game");
    ASSERT_TRUE(PumpUntil([&] { return w.Run().table.At(0) == nullptr; }));
    EXPECT_EQ(w.Run().table.Count(), 1);
    EXPECT_FALSE(w.Run().ended);
    EXPECT_TRUE(BoxTexts("Error:").empty());
}

TEST(Commands, TheWindowsCloseBoxEndsTheGameWithoutAnError) {
    WindowGame w;
    w.Tap(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return w.Run().table.Count() == 2; }));
    QCloseEvent close;
    QCoreApplication::sendEvent(w.TopWidget(), &close);
    ASSERT_TRUE(PumpUntil([&] { return w.Run().table.At(0) == nullptr; }));
    EXPECT_TRUE(BoxTexts("Error:").empty());
    EXPECT_EQ(w.Run().table.Count(), 1);  // the other game and the program go on
    EXPECT_FALSE(w.Run().ended);
}

TEST(Commands, QuitEndsTheProgramsLoop) {
    WindowGame w;
    w.Tap(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(PumpUntil([&] { return w.Run().ended; }));
    EXPECT_EQ(w.Run().code, 0);
}

int VisibleTitled(const QString& title) {
    int n = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        n += widget->isVisible() && widget->windowTitle() == title ? 1 : 0;
    return n;
}

TEST(Commands, TheCountAndColoursDialogsOpenOnceEach) {
    WindowGame w;
    struct Case {
        int key;
        const char* title;
        platform::WindowHandle Game::*handle;
    };
    for (const Case c : {Case{Qt::Key_M, "Set Number of Molecules ...", &Game::CountDialog},
                         Case{Qt::Key_P, "Set Molecule colours ...", &Game::ColoursDialog}}) {
        SCOPED_TRACE(c.title);
        w.Tap(c.key, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([&] { return VisibleTitled(c.title) == 1; }));
        const platform::WindowHandle dialog = w.game->*c.handle;
        EXPECT_TRUE(GuiHost().IsWindow(dialog));
        w.Tap(c.key, Qt::ControlModifier, w.Picture());
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(VisibleTitled(c.title), 1);
        EXPECT_EQ(w.game->*c.handle, dialog);
    }
    EXPECT_TRUE(w.Alive());
}

TEST(Commands, GdiBlittingSwitchesForEveryGameAndShowsItsCheck) {
    const bool before = GdiOnly();
    WindowGame w;
    QAction* item = ActionWithText(w.Popup(3), "Use GDI Blitting only");
    for (int round = 0; round < 2; ++round) {
        const bool expected = round == 0 ? !before : before;
        const std::uint64_t frames = w.FramesShown();
        w.Choose(3, "Use GDI Blitting only");
        ASSERT_TRUE(PumpUntil([&] { return GdiOnly() == expected; }));
        EXPECT_TRUE(PumpUntil([&] { return w.FramesShown() > frames; }));  // redrawn
        w.Popup(3)->popup(QPoint(0, 0));
        EXPECT_TRUE(PumpUntil([&] { return item->isChecked() == expected; }));
        w.Popup(3)->hide();
    }
    SetGdiOnly(before);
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
