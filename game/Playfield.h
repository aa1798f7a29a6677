// The playfield of a new game.
#pragma once

namespace kivo {

class PixelSurface;

// Draws the one-pixel white frame around the surface's edge with the stock white pen: the wall
// that keeps the liquid inside a new game's playfield.
void DrawWhiteFrame(PixelSurface& surface);

}  // namespace kivo
