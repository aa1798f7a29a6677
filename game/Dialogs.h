// The drawing of the molecule colours dialog's swatch picture (the dialog procedures themselves
// are members of Game). The picture is an 8-bit surface of 160 × 160 pixels:
// - the selection strip, rows 1-8: columns 1-78 the Normal index, 81-158 the Light index;
// - 15 × 16 swatch places of 8 × 8 pixels with 2-pixel gaps; place (i, j) covers columns
//   10j+1 .. 10j+8 and rows 10i+11 .. 10i+18 and shows palette index 10 + 16i + j, except that
//   indices above 245 and the six special values stay black.
#pragma once

#include <array>
#include <cstdint>

#include "surface/PixelSurface.h"

namespace kivo {

inline constexpr std::uint32_t kPictureSize = 160;
inline constexpr std::uint8_t kDefaultNormalIndex = 3;   // blue, 0xFF0000 expanded
inline constexpr std::uint8_t kDefaultLightIndex = 224;  // red, 0x0000FF expanded

// The pixel values of UpPumpCol, LeftPumpCol, RightPumpCol, FilterCol, LightFilterCol and
// NormalFilterCol as palette indices.
using SpecialIndices = std::array<std::uint32_t, 6>;

// The palette index that swatch place (row i, column j) offers; 0 for an empty place.
std::uint8_t SwatchIndex(int i, int j, const SpecialIndices& specials);
// Both draw into a locked 160 × 160 8-bit picture.
void DrawSwatchGrid(PixelSurface& picture, const SpecialIndices& specials);
void DrawSelectionStrip(PixelSurface& picture, std::uint8_t normalIndex, std::uint8_t lightIndex);

}  // namespace kivo
