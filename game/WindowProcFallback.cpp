// Until the window procedure and the toolbox join the game: default window handling, a toolbox
// that only remembers its game, no docking. Removed when WindowProc.cpp and Toolbox.cpp exist.
#include "game/Game.h"

namespace kivo {

std::intptr_t Game::WindowProc(platform::WindowHandle window, std::uint32_t message,
                               std::uintptr_t wParam, std::intptr_t lParam) {
    return platform::Host().DefWindowProc(window, message, wParam, lParam);
}

void Game::SyncToolbox() {}

void Game::DockToolbox(platform::WindowPos&, bool) {}

std::intptr_t Game::ToolboxProc(platform::WindowHandle dialog, std::uint32_t message,
                                std::uintptr_t, std::intptr_t lParam) {
    if (message == platform::WM_INITDIALOG)
        platform::Host().SetWindowLongPtr(dialog, platform::DWLP_USER, lParam);
    return 0;
}

}  // namespace kivo
