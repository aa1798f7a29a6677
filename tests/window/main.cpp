// Runs the game-window tests through real input: a large offscreen screen (a double-size
// playfield needs 1280 x 960 pixels), the Qt window host and display driver installed for the
// whole run, settings in memory, and a temporary home and runtime directory.
#include "WindowSupport.h"
#include "app/GameTable.h"

int main(int argc, char** argv) {
    return kivo::test::RunGuiTests(
        argc, argv, {"window", 2400, 1800, [](auto&) { kivo::RegisterMainWindowClass(); }});
}
