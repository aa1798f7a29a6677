// Shared pieces of the game-window tests on Qt: the run on the Qt host (pumping the GUI event
// loop until something holds), a game table fed by the main thread's messages, and commands
// posted to a game's window.
#pragma once

#include <gtest/gtest.h>

#include "app/GameTable.h"
#include "game/Game.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/memory/MemoryDisplay.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HostDriving.h"
#include "tests/support/TableRun.h"

namespace kivo::test {

// Posts a menu command to a game's window, as a click in its menu does.
inline void PostCommand(Game* game, int id) {
    PostCommand(game->Window, id);
}

}  // namespace kivo::test
