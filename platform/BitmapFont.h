// Kivo's own bitmap font: printable ASCII 0x20-0x7E in cells of 6 x 12 pixels.
#pragma once

#include <cstdint>

namespace kivo::platform::font {

inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 12;

// The ink of one row (0 = top) of the cell of c: bit 5 is the leftmost column, bit 0 the
// rightmost. Characters outside 0x20-0x7E show an open box.
std::uint32_t GlyphRow(unsigned char c, int row);

}  // namespace kivo::platform::font
