// The program's start in a build without the Qt backend: only the headless runner is offered.
#include <cstdio>

#include "app/Application.h"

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
