// A game table for tests that receives the main thread's messages as the entry's loop does.
#pragma once

#include "app/GameTable.h"
#include "game/Game.h"
#include "platform/Messages.h"
#include "tests/support/HostRun.h"

namespace kivo::test {

class TableRun {
  public:
    TableRun() : table(0, MainThread()) {
        SetMainThreadHandler([this](const platform::Message& m) {
            if (ended) return;
            if (table.HandleThreadMessage(m, &code)) ended = true;
        });
    }
    ~TableRun() {
        table.DestroyAll();
        PumpFor(100);  // late messages of the games just deleted
        SetMainThreadHandler([](const platform::Message&) {});
        RunHost().Answers().Clear();
    }
    TableRun(const TableRun&) = delete;
    TableRun& operator=(const TableRun&) = delete;

    // Posts OpenGameMsg to the main thread, as "New Game" does.
    void PostNewGame() const {
        platform::PostThreadMessage(MainThread(), platform::OpenGameMsg, 1, 0);
    }
    // Waits for a game's start-up to finish.
    static bool WaitStarted(Game* game) {
        return game && PumpUntil([game] { return game->Started.load(); });
    }

    GameTable table;
    bool ended = false;
    int code = -1;
};

}  // namespace kivo::test
