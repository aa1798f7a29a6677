// Runs the game-window tests: offscreen, the Qt window host and display driver installed for the
// whole run, settings in memory, and a temporary home so that the installation never touches the
// real one.
#include "GameWinSupport.h"
#include "app/GameTable.h"

int main(int argc, char** argv) {
    return kivo::test::RunGuiTests(
        argc, argv, {"gamewin", 0, 0, [](auto&) { kivo::RegisterMainWindowClass(); }});
}
