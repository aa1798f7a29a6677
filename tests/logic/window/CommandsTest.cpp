// The game menu's commands and the window's keys on a running game: sizes, the debug read-out of
// every game, new, close and quit, the modeless dialogs, the GDI switch and the context menu's
// shared submenu.
#include <chrono>
#include <fstream>

#include "WindowSupport.h"
#include "app/Headless.h"
#include "resources/Ids.h"
#include "tests/support/MemoryDisplayScope.h"

namespace kivo::test {
namespace {

TEST(Commands, DoubleSizeResizesTheClientAreaTo1280x960AndBack) {
    WindowGame w;
    MenuItemView item = ActionWithText(w.Popup(2), "Double Size");
    for (const PictureSize size : {(PictureSize{1280, 960}), (PictureSize{640, 480})}) {
        w.Choose(2, "Double Size");
        EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == size; }));
        EXPECT_TRUE(PumpUntil([&] { return w.Image().size() == size; }));
        w.Popup(2)->popup(Spot{0, 0});
        EXPECT_TRUE(PumpUntil([&] { return item->isChecked() == (size.width() == 1280); }));
        w.Popup(2)->hide();
    }
    // The D key does the same.
    w.Tap('D');
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == (PictureSize{1280, 960}); }));
}

// The "Expand screen area to ..." submenu of a menu's Options popup.
MenuView ExpandMenu(MenuView options) {
    MenuItemView item = ActionWithText(options, "Expand screen area to");
    return item ? item->menu() : nullptr;
}

// Which of the four sizes a menu offers (not greyed), in menu order.
std::vector<bool> OfferedSizes(MenuView expand) {
    std::vector<bool> offered;
    if (!expand) return offered;
    for (MenuItemView a : expand->actions()) offered.push_back(a->isEnabled());
    return offered;
}

TEST(Commands, ExpandingGrowsThePlayfieldAndGreysTheSizesThatWouldShrinkIt) {
    WindowGame w;
    MenuView bar = ExpandMenu(w.Popup(2));
    ASSERT_NE(bar, nullptr);
    // The context menu shows the same submenu.
    w.Mouse(MouseAct::Press, {320, 240}, MiddleButton, MiddleButton);
    MenuView context;
    ASSERT_TRUE(PumpUntil([&] {
        context = MenuView(w.game->ContextMenu, w.game->Window);
        return context && context->isVisible();
    }));
    context->hide();
    w.Mouse(MouseAct::Release, {320, 240}, MiddleButton, NoButton);
    MenuView contextExpand = ExpandMenu(context->actions()[2]->menu());
    ASSERT_NE(contextExpand, nullptr);

    using Offer = std::vector<bool>;  // 800x600, 1024x768, 1280x1024, 1600x1200
    struct Case {
        const char* size;  // chosen; null for the start
        PictureSize client;
        Offer offered;
    };
    const Case cases[] = {
        {nullptr, (PictureSize{640, 480}), Offer{true, true, true, true}},
        {"800x600", (PictureSize{800, 600}), Offer{true, true, true, true}},  // the same size stays
        {"800x600", (PictureSize{800, 600}), Offer{true, true, true, true}},  // and changes nothing
        {"1280x1024", (PictureSize{1280, 1024}), Offer{false, false, true, true}},
        {"1600x1200", (PictureSize{1600, 1200}), Offer{false, false, false, true}},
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
    ASSERT_TRUE(PumpUntil([&] { return w.ClientSize() == (PictureSize{1024, 768}); }));
    w.Drag({{100, 700}, {900, 700}});  // something of this game to keep
    ASSERT_TRUE(w.Settle());
    const Picture before = w.Image();
    const std::uint32_t count = w.game->Engine->Count();

    // 800x600 is greyed; posted directly it still comes.
    RunHost().Answers().PushBox(platform::IDOK);
    RunHost().PostMessage(w.game->Window, platform::WM_COMMAND, command::kExpandTo800x600, 0);
    ASSERT_TRUE(PumpUntil([&] { return BoxTexts("Message from Kivo").size() == 1; }));
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.Alive());
    EXPECT_NE(BoxTexts("Message from Kivo")[0].find("Not implemented yet"), std::string::npos);
    EXPECT_TRUE(BoxTexts("Error:").empty());
    EXPECT_EQ(w.ClientSize(), (PictureSize{1024, 768}));
    EXPECT_EQ(w.game->Surface->Width, 1024u);
    EXPECT_EQ(w.game->Surface->Height, 768u);
    EXPECT_EQ(w.game->Engine->Count(), count);
    ASSERT_TRUE(PumpUntil([&] { return w.Image() == before; }));

    // The game still grows when asked.
    w.Choose(2, "Expand screen area to", "1280x1024");
    EXPECT_TRUE(PumpUntil([&] { return w.ClientSize() == (PictureSize{1280, 1024}); }));
}

// A game file with a playfield of this size, made as a game thread makes a new game. No game
// may be starting while it runs (it installs the memory display for a moment).
void WriteGameFile(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
    const MemoryDisplayScope memoryDisplay;
    HeadlessGame game;
    game.engine->Resize(width, height);
    game.Save(path.string());
}

TEST(Commands, ALoadedPlayfieldDecidesWhichSizesAreOffered) {
    CurrentDirectory dir;
    const auto wide = dir.Path() / "wide.kivogame";    // wider than 1024, lower than 600
    const auto small = dir.Path() / "small.kivogame";  // the size of a new game
    WriteGameFile(wide, 1100, 500);
    WriteGameFile(small, 640, 480);
    WindowGame w;
    MenuView expand = ExpandMenu(w.Popup(2));
    ASSERT_NE(expand, nullptr);
    const auto load = [&](const std::filesystem::path& file, PictureSize client) {
        RunHost().Answers().PushFile(file.string());
        w.Tap('L', Ctrl);
        ASSERT_TRUE(PumpUntil([&] { return w.ClientSize() == client; }));
    };
    w.Choose(2, "Expand screen area to", "1024x768");
    ASSERT_TRUE(PumpUntil([&] {
        return OfferedSizes(expand) == std::vector{false, true, true, true};
    }));

    // 1024x768 is higher but narrower than 1100x500: greyed as well. The expanded game is
    // changed, so the load asks first; No discards it.
    RunHost().Answers().PushBox(platform::IDNO);
    load(wide, (PictureSize{1100, 500}));
    EXPECT_TRUE(PumpUntil([&] {
        return OfferedSizes(expand) == std::vector{false, false, true, true};
    }));
    RunHost().Answers().PushBox(platform::IDOK);
    RunHost().PostMessage(w.game->Window, platform::WM_COMMAND, command::kExpandTo1024x768, 0);
    ASSERT_TRUE(PumpUntil([&] { return BoxTexts("Message from Kivo").size() == 1; }));
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.Alive());
    EXPECT_EQ(w.game->Surface->Width, 1100u);
    EXPECT_EQ(w.game->Surface->Height, 500u);

    // A smaller loaded playfield offers every size again.
    load(small, (PictureSize{640, 480}));
    EXPECT_TRUE(PumpUntil([&] {
        return OfferedSizes(expand) == std::vector{true, true, true, true};
    }));
}

// Whether the debug read-out's corner of a picture shows anything besides black and the frame.
bool ShowsReadOut(const Picture& picture) {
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
        RunHost().PostMessage(g->Window, platform::WM_COMMAND, command::kPauseGame, 0);  // unpause
    }
    auto picture = [](Game* g) { return LatestPicture(g->Window); };
    const platform::WindowHandle first = games[0]->Window;
    const auto key = [&](bool repeat) { PressKey(first, platform::VK_END, 0, true, repeat); };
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
    w.Tap('N', Ctrl);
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
    w.Tap('N', Ctrl);
    ASSERT_TRUE(PumpUntil([&] { return w.Run().table.Count() == 2; }));
    CloseByPlayer(w.game->Window);
    ASSERT_TRUE(PumpUntil([&] { return w.Run().table.At(0) == nullptr; }));
    EXPECT_TRUE(BoxTexts("Error:").empty());
    EXPECT_EQ(w.Run().table.Count(), 1);  // the other game and the program go on
    EXPECT_FALSE(w.Run().ended);
}

TEST(Commands, QuitEndsTheProgramsLoop) {
    WindowGame w;
    w.Tap('Q', Ctrl);
    EXPECT_TRUE(PumpUntil([&] { return w.Run().ended; }));
    EXPECT_EQ(w.Run().code, 0);
}

int VisibleTitled(const std::string& title) {
    return VisibleWindowsTitled(title);
}

TEST(Commands, TheCountAndColoursDialogsOpenOnceEach) {
    WindowGame w;
    struct Case {
        int key;
        const char* title;
        platform::WindowHandle Game::*handle;
    };
    for (const Case c : {Case{'M', "Set Number of Molecules ...", &Game::CountDialog},
                         Case{'P', "Set Molecule colours ...", &Game::ColoursDialog}}) {
        SCOPED_TRACE(c.title);
        w.Tap(c.key, Ctrl);
        ASSERT_TRUE(PumpUntil([&] { return VisibleTitled(c.title) == 1; }));
        const platform::WindowHandle dialog = w.game->*c.handle;
        EXPECT_TRUE(RunHost().IsWindow(dialog));
        w.Tap(c.key, Ctrl);
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(VisibleTitled(c.title), 1);
        EXPECT_EQ(w.game->*c.handle, dialog);
    }
    EXPECT_TRUE(w.Alive());
}

TEST(Commands, GdiBlittingSwitchesForEveryGameAndShowsItsCheck) {
    const bool before = GdiOnly();
    WindowGame w;
    MenuItemView item = ActionWithText(w.Popup(3), "Use GDI Blitting only");
    for (int round = 0; round < 2; ++round) {
        const bool expected = round == 0 ? !before : before;
        const std::uint64_t frames = w.FramesShown();
        w.Choose(3, "Use GDI Blitting only");
        ASSERT_TRUE(PumpUntil([&] { return GdiOnly() == expected; }));
        EXPECT_TRUE(PumpUntil([&] { return w.FramesShown() > frames; }));  // redrawn
        w.Popup(3)->popup(Spot{0, 0});
        EXPECT_TRUE(PumpUntil([&] { return item->isChecked() == expected; }));
        w.Popup(3)->hide();
    }
    SetGdiOnly(before);
}

}  // namespace
}  // namespace kivo::test
