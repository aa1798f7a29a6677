#include "game/Docking.h"

namespace kivo {

void DockToolbox(WindowPos& pos, bool moving, const platform::Rect& client,
                 std::int32_t fullScreenWidth, DockState& state) {
    const std::int32_t L = client.left, T = client.top, R = client.right, B = client.bottom;
    if (moving && T - 50 < pos.y && pos.y < B) {
        if (L - pos.cx - 25 < pos.x && pos.x < L - pos.cx + 25) {
            state.side = 1;
        } else if (R - 25 < pos.x && pos.x < R + 25) {
            state.side = 2;
        } else {
            state.side = 0;
        }
    }
    if (state.side == 1) {
        pos.x = L - pos.cx;
        if (pos.x < 0) pos.x = 0;
    } else if (state.side == 2) {
        pos.x = R;
        if (pos.x > fullScreenWidth - pos.cx) pos.x = fullScreenWidth - pos.cx;
    } else {
        return;
    }
    if (!moving) pos.y = T + state.offset;
    if (pos.y < T) pos.y = T;
    if (pos.y > B - pos.cy) pos.y = B - pos.cy;
    if (moving) state.offset = pos.y - T;
}

}  // namespace kivo
