// The playfield of a new game, and its picture as the runner's --png and Export Picture write it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kivo {

class PixelSurface;
class MelveEngine;

// Draws the one-pixel white frame around the surface's edge with the stock white pen: the wall
// that keeps the liquid inside a new game's playfield.
void DrawWhiteFrame(PixelSurface& surface);

// The playfield with its molecules on top (whether or not the surface shows them at this
// moment), one pixel per surface pixel, row after row, as 0x00RRGGBB. The surface must be
// unlocked. Raises Error "Out of memory".
std::unique_ptr<std::uint32_t[]> PlayfieldPicture(PixelSurface& surface, const MelveEngine& engine);

// Writes that picture to path as PNG through a file that replaces path only when complete, so
// that the previous file survives any failure. False with a reason in *reason.
bool WritePlayfieldPng(const std::string& path, PixelSurface& surface, const MelveEngine& engine,
                       std::string* reason);

}  // namespace kivo
