// The application in a build without the game window: it says so and points at the runner.
#include "app/Application.h"

#include <cstdio>

namespace kivo {

int RunApplication(int, char**) {
    std::fprintf(stderr,
                 "kivo: the game window is not available in this build.\n"
                 "Run a game without a window with: kivo --headless (see kivo --help)\n");
    return 2;
}

bool GameWindowAvailable() {
    return false;
}

}  // namespace kivo
