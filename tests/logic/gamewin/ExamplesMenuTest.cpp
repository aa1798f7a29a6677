// The "Examples" submenu of a game whose program has no examples beside it (this test program).
#include "GameWinSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

TEST(GameStart, WithoutExamplesTheSubmenuSaysSoAndOffersNothing) {
    TableRun run;
    run.table.OpenGame(1, nullptr);
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    auto& host = RunHost();
    const platform::MenuHandle file = host.GetSubMenu(game->Menu, 0);
    platform::MenuItemInfo examples;
    for (int i = 0; i < host.GetMenuItemCount(file); ++i) {
        platform::MenuItemInfo info;
        if (host.GetMenuItemInfo(file, i, &info) && info.id == command::kExamples) examples = info;
    }
    ASSERT_EQ(examples.text, "Examples");
    ASSERT_EQ(examples.submenu, game->ExamplesMenu);
    platform::MenuItemInfo only;
    ASSERT_EQ(host.GetMenuItemCount(game->ExamplesMenu), 1);
    ASSERT_TRUE(host.GetMenuItemInfo(game->ExamplesMenu, 0, &only));
    EXPECT_EQ(only.text, "(no examples found)");
    EXPECT_NE(only.flags & platform::MF_GRAYED, 0u);
    EXPECT_TRUE(game->ExamplePaths.empty());
    // An example entry's id that names no example does nothing.
    host.PostMessage(game->Window, platform::WM_COMMAND, command::kFirstExample, 0);
    // Double Size after it shows when both have been handled.
    host.PostMessage(game->Window, platform::WM_COMMAND, command::kDoubleSize, 0);
    ASSERT_TRUE(PumpUntil([&] { return game->Scale == 2; }));
    EXPECT_EQ(std::string(game->Name), "KivoGame0");
    EXPECT_NE(game->ThreadId.load(), platform::kNoThread);
    EXPECT_EQ(game->Engine->Count(), 100u);
}

}  // namespace
}  // namespace kivo::test
