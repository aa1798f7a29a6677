// The game with its windows: the program's start without --headless.
#pragma once

namespace kivo {

// Runs the application (game table, installation, games) on the command line; returns the
// process's exit code.
int RunApplication(int argc, char** argv);

// True when this build can open game windows.
bool GameWindowAvailable();

}  // namespace kivo
