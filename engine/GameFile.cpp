// The game file: "Kivo", the surface's image chunk, then "MOLS", a count and one record of
// (position, colour) per molecule, all numbers little-endian. docs/file-format.md has the details.
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/Error.h"
#include "engine/MelveEngine.h"
#include "platform/ByteOrder.h"
#include "platform/File.h"
#include "surface/PixelSurface.h"

namespace kivo {

namespace {

using platform::GetU32;
using platform::PutU32;

constexpr const char* kSource = "MelveEngine";
constexpr std::size_t kRecordSize = 8;
// Molecule records move through a buffer of this many records at a time.
constexpr std::size_t kRecordsPerChunk = 4096;
// The molecules a file with a count of 0 starts with (the calibration's first step).
constexpr std::uint32_t kDefaultCount = 100;
// The largest count the molecule count dialog offers.
constexpr std::uint32_t kMaxCount = 99999;

void WriteAll(platform::File& file, const void* data, std::size_t size, int line) {
    platform::WriteExactly(file, data, size, kSource, line);
}

// Reads up to size bytes; a failed read raises the platform's error. Returns the bytes read,
// fewer than size only at the end of the file.
std::size_t ReadSome(platform::File& file, void* data, std::size_t size, int line) {
    std::size_t done = 0;
    if (!file.ReadFile(data, size, &done)) throw Error(kSource, line, nullptr);
    return done;
}

}  // namespace

void MelveEngine::Save(platform::File& file, bool imageOnly) {
    WriteAll(file, "Kivo", 4, __LINE__);

    // The picture is written without the molecules, which are drawn again afterwards, also when
    // writing fails: otherwise the next frame would let molecules step into each other's
    // erased pixels.
    surface.Lock();
    PaintMolecules(false);
    try {
        surface.WriteImage(file);
    } catch (...) {
        PaintMolecules(true);
        surface.Unlock();
        throw;
    }
    PaintMolecules(true);
    surface.Unlock();

    if (imageOnly) return;

    std::uint8_t head[8];
    std::memcpy(head, "MOLS", 4);
    PutU32(head + 4, count);
    WriteAll(file, head, sizeof head, __LINE__);

    std::uint8_t chunk[kRecordsPerChunk * kRecordSize];
    std::uint32_t i = 0;
    while (i < count) {
        std::size_t used = 0;
        for (; i < count && used < sizeof chunk; ++i, used += kRecordSize) {
            PutU32(chunk + used, molecules[i].position);
            PutU32(chunk + used + 4, molecules[i].colour);
        }
        WriteAll(file, chunk, used, __LINE__);
    }
}

bool MelveEngine::Load(platform::File& file) {
    std::uint8_t tag[4] = {};
    if (ReadSome(file, tag, 4, __LINE__) != 4 || std::memcmp(tag, "Kivo", 4) != 0) {
        KIVO_THROW(kSource, "This file is not a valid Kivo game file");
    }

    // A picture the file cannot cover is refused before the game changes.
    const PixelSurface::ImageHeader header = PixelSurface::ReadImageHeader(file);
    ResizeMolecules(0, KindChoice::Mixed);
    // A failure here leaves the old picture, whose colours are mapped already.
    surface.ReadImageBody(file, header);

    // From here on the picture may have a new depth: whatever happens, the colours are mapped
    // again and the molecules that stand are drawn, so that their first step erases what lay
    // under them.
    bool calibrate = true;
    try {
        calibrate = LoadMolecules(file);
    } catch (...) {
        RefreshColours();
        surface.Lock();
        PaintMolecules(true);
        surface.Unlock();
        throw;
    }
    RefreshColours();
    surface.Lock();
    PaintMolecules(true);
    surface.Unlock();
    return calibrate;
}

bool MelveEngine::LoadMolecules(platform::File& file) {
    // Anything but a complete "MOLS" tag here is an image-only file, which calibrates.
    std::uint8_t tag[4] = {};
    if (ReadSome(file, tag, 4, __LINE__) != 4 || std::memcmp(tag, "MOLS", 4) != 0) return true;

    std::uint8_t countBytes[4];
    if (ReadSome(file, countBytes, 4, __LINE__) != 4) {
        KIVO_THROW(kSource, "This file is damaged: the molecule count is incomplete");
    }
    const std::uint32_t stored = GetU32(countBytes);
    const std::uint64_t pixels = static_cast<std::uint64_t>(surface.Width) * surface.Height;
    // Any count the game can hold is taken (molecules may share a pixel, and missing records
    // keep their new-molecule values); a larger one only as far as the file holds its records,
    // so that what a load allocates grows with the file, not with its header.
    if (stored > kMaxCount && stored > file.BytesLeft() / kRecordSize) {
        KIVO_THROW(kSource, "This file is damaged: it lists more molecules than it holds");
    }
    const std::uint32_t n = stored == 0 ? kDefaultCount : stored;
    ResizeMolecules(n, KindChoice::Mixed);

    // Each record read replaces the position and colour that SetMoleculeCount gave; records
    // the file does not hold keep them. Afterwards, molecules outside the picture are dropped
    // (also when a read fails), and the others keep the kinds of their record indices.
    {
        struct DropOutside {
            MelveEngine& engine;
            std::uint64_t pixels;
            ~DropOutside() {
                std::uint32_t kept = 0;
                for (std::uint32_t i = 0; i < engine.count; ++i) {
                    if (engine.molecules[i].position < pixels) {
                        engine.molecules[kept++] = engine.molecules[i];
                    }
                }
                engine.count = kept;
                if (kept == 0) engine.molecules.reset();
            }
        } dropOutside{*this, pixels};

        std::vector<std::uint8_t> chunk(kRecordsPerChunk * kRecordSize);
        std::uint32_t i = 0;
        while (i < n) {
            const std::uint32_t left = n - i;
            const std::size_t want = left < kRecordsPerChunk ? left : kRecordsPerChunk;
            std::size_t got = 0;
            const bool ok = file.ReadFile(chunk.data(), want * kRecordSize, &got);
            if (got > want * kRecordSize) got = 0;
            const std::uint8_t* p = chunk.data();
            for (std::size_t r = 0; r < got / kRecordSize; ++r, ++i, p += kRecordSize) {
                molecules[i].position = GetU32(p);
                molecules[i].colour = GetU32(p + 4);
                molecules[i].pixel = 0;
                molecules[i].under = 0;
            }
            // A failed read keeps the records that arrived before it.
            if (!ok) throw Error(kSource, __LINE__, nullptr);
            if (got < want * kRecordSize) {
                // The file ends inside this record: a complete position still counts.
                if (got % kRecordSize >= 4) molecules[i].position = GetU32(p);
                break;
            }
        }
    }

    return stored == 0;
}

}  // namespace kivo
