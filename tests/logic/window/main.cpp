// Runs the window logic tests: a large screen (a double-size playfield needs 1280 x 960
// pixels), the run's host, display driver and settings in memory installed for the whole run,
// and a temporary home and runtime directory.
#include "WindowSupport.h"
#include "app/GameTable.h"

int main(int argc, char** argv) {
    return kivo::test::RunLogicTests(
        argc, argv, {"window", 2400, 1800, [] { kivo::RegisterMainWindowClass(); }});
}
