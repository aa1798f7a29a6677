// The game table: 32 games at once, the lowest free slot first, the last game's end, quit.
#include <chrono>
#include <string>

#include "GameWinSupport.h"

namespace kivo::test {
namespace {

std::string Title(Game* game) {
    return RunHost().GetWindowText(game->Window);
}

void CloseGame(Game* game) {
    // What "Close Game" and a destroyed window do: the quit message to the game's thread.
    platform::MessageQueue::Find(game->ThreadId.load())->PostQuit(0);
}

TEST(GameTable, ThirtyTwoGamesAtOnceTheLowestFreeSlotReusedTheLastEndingWithZero) {
    TableRun run;
    for (int i = 0; i < MaxGames; ++i) run.table.OpenGame(1, nullptr);
    ASSERT_EQ(run.table.Count(), MaxGames);
    for (int i = 0; i < MaxGames; ++i) {
        Game* game = run.table.At(i);
        ASSERT_TRUE(TableRun::WaitStarted(game)) << i;
        const std::string expected = "Kivo - KivoGame" + std::to_string(i) + " *";
        EXPECT_TRUE(PumpUntil([&] { return Title(game) == expected; })) << i;
    }
    // A 33rd request is ignored.
    Game* const first = run.table.At(0);
    run.PostNewGame();
    PumpFor(200);
    EXPECT_EQ(run.table.Count(), MaxGames);
    EXPECT_EQ(run.table.At(0), first);

    // Closing two frees their slots; New Game fills the lower one first, named after it.
    CloseGame(run.table.At(20));
    CloseGame(run.table.At(7));
    ASSERT_TRUE(PumpUntil([&] { return run.table.Count() == MaxGames - 2; }));
    EXPECT_EQ(run.table.At(7), nullptr);
    EXPECT_EQ(run.table.At(20), nullptr);
    EXPECT_FALSE(run.ended);
    run.PostNewGame();
    ASSERT_TRUE(PumpUntil([&] { return run.table.At(7) != nullptr; }));
    ASSERT_TRUE(TableRun::WaitStarted(run.table.At(7)));
    EXPECT_TRUE(PumpUntil([&] { return Title(run.table.At(7)) == "Kivo - KivoGame7 *"; }));
    EXPECT_EQ(run.table.At(20), nullptr);

    // Closing every game ends the loop with 0 once the last has gone.
    for (int i = 0; i < MaxGames; ++i)
        if (Game* game = run.table.At(i)) CloseGame(game);
    ASSERT_TRUE(PumpUntil([&] { return run.ended; }, 30000));
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.table.Count(), 0);
}

TEST(GameTable, QuitStopsEveryGameAndEndsWithItsCode) {
    TableRun run;
    for (int i = 0; i < 3; ++i) run.table.OpenGame(1, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TableRun::WaitStarted(run.table.At(i)));
    // "Quit" in a game posts the quit message to the main thread.
    platform::PostThreadMessage(MainThread(), platform::WM_QUIT, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return run.ended; }));
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.table.Count(), 3);
    run.table.DestroyAll();
    EXPECT_EQ(run.table.Count(), 0);
    EXPECT_FALSE(run.table.LeftRunning());
}

}  // namespace
}  // namespace kivo::test
