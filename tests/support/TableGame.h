// The first game of a game table, opened as the entry opens it, on whichever host the test
// program runs: waits for its cursor to come where the pointer went and for everything sent to
// it to be handled. Self (the test's window driver) moves the pointer without a button:
//   void MoveTo(int clientX, int clientY);
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/Game.h"
#include "platform/WindowHost.h"
#include "tests/support/HostRun.h"
#include "tests/support/TableRun.h"

namespace kivo::test {

// Waits until the host has carried out what game threads asked of it before now.
inline bool GuiCatchUp() {
    return HostCatchUp();
}

template <class Self>
class TableGame {
  public:
    TableGame() {
        RunHost().Answers().Clear();
        run_ = std::make_unique<TableRun>();
        run_->table.OpenGame(platform::SW_SHOWNORMAL, nullptr);
        game = run_->table.At(0);
        EXPECT_TRUE(game && PumpUntil([this] { return game->Started.load(); }));
        EXPECT_TRUE(GuiCatchUp());
    }
    ~TableGame() {
        RunHost().ClipCursor(nullptr);
        run_.reset();
    }
    TableGame(const TableGame&) = delete;
    TableGame& operator=(const TableGame&) = delete;

    TableRun& Run() { return *run_; }
    bool Alive() const { return run_->table.At(0) == game && game->ThreadId.load() != 0; }

    // Whether the game's cursor has come to a client position (where no lock holds it).
    template <class ClientPoint>
    bool Reached(ClientPoint at) {
        const int x = at.x() / game->Scale, y = at.y() / game->Scale;
        return PumpUntil([&] {
            return (game->LockX || game->CursorX == x) && (game->LockY || game->CursorY == y);
        });
    }

    // Waits until the game has handled everything sent so far: a move without a button to a
    // spare position is the last thing it takes (the cursor shows it where no lock holds).
    bool Settle() {
        static int spare = 0;
        spare = (spare + 1) % 7;
        const int x = 630 - spare, y = 470 - spare;
        const int scale = game->Scale;
        static_cast<Self*>(this)->MoveTo(x * scale, y * scale);
        return PumpUntil([&] {
                   return (game->LockX || game->CursorX == x) &&
                          (game->LockY || game->CursorY == y);
               }) &&
               GuiCatchUp();
    }

    Game* game = nullptr;

  private:
    std::unique_ptr<TableRun> run_;
};

}  // namespace kivo::test
