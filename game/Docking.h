// The toolbox's docking rule: where it sticks beside the game window's client area.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace kivo {

// A window-position record: what DockToolbox reads (cx, cy) and rewrites (x, y).
struct WindowPos {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// The dock state kept by the game.
struct DockState {
    std::int32_t side = 1;    // 0 floating, 1 docked left, 2 docked right
    std::int32_t offset = 0;  // from the client area's top to the toolbox's top, while docked
};

// Applies the rule to pos. client is the game window's client area in screen coordinates;
// fullScreenWidth bounds a right-docked toolbox. moving: the toolbox itself is being dragged.
void DockToolbox(WindowPos& pos, bool moving, const platform::Rect& client,
                 std::int32_t fullScreenWidth, DockState& state);

}  // namespace kivo
