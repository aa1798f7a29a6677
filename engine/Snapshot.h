// A compressed copy of a playfield: the picture (molecules drawn on it) and every molecule's
// whole state, enough to bring an engine and its surface back to that moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kivo {

class MelveEngine;

struct PlayfieldSnapshot {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t bpp = 0;
    std::uint32_t count = 0;
    // One zstd frame: the picture's pixels row by row, then the molecules field by field (all
    // flags, all positions, ...), which compresses far better than whole records.
    std::vector<std::uint8_t> data;

    // The memory the snapshot holds.
    std::size_t Bytes() const { return sizeof *this + data.capacity(); }
};

// Copies the engine's molecules and its surface's picture. The surface may be locked or not;
// it is left as it was. Raises Error when memory runs out.
PlayfieldSnapshot CaptureSnapshot(MelveEngine& engine);

// Puts a snapshot back: the surface takes the snapshot's size and picture, the engine its
// molecules; the options (densities, filter) stay. The surface is left unlocked. Raises Error
// for a snapshot of another pixel depth or one that does not decompress, changing nothing.
void RestoreSnapshot(const PlayfieldSnapshot& snapshot, MelveEngine& engine);

}  // namespace kivo
