// Runs the game logic tests: the run's host, display driver and settings in memory installed
// for the whole run, and a temporary home so that the installation never touches the real one.
#include "GameWinSupport.h"
#include "app/GameTable.h"

int main(int argc, char** argv) {
    return kivo::test::RunLogicTests(argc, argv,
                                     {"gamewin", 0, 0, [] { kivo::RegisterMainWindowClass(); }});
}
