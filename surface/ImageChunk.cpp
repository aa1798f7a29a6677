// The image chunk: the playfield picture inside a game file as run-length records.
//
//   "BMAP", version 90, width, height, bits per pixel, run count N (each 4 bytes, little-endian),
//   then N records of (run length 1..255, pixel value in Bpp / 8 bytes).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/Error.h"
#include "platform/ByteOrder.h"
#include "platform/File.h"
#include "surface/PixelSurface.h"

namespace kivo {

namespace {

using platform::GetU32;
using platform::PutU32;

constexpr const char* kSource = "win32Bitmap";
constexpr std::uint32_t kVersion = 90;
constexpr std::size_t kHeaderSize = 24;
constexpr std::uint32_t kMaxRun = 255;
// Pictures above this many pixels must be covered by the runs the file holds.
constexpr std::uint64_t kLargePicture = 1600ull * 1200;
// Run records are read this many at a time (the reads never go past the last record).
constexpr std::size_t kRecordsPerRead = 4096;

std::size_t RecordSize(int bpp) {
    switch (bpp) {
        case 8:
            return 2;
        case 16:
            return 3;
        case 32:
            return 5;
        default:
            return 0;
    }
}

// A record's value bytes are the pixel's own bytes at every depth (8 bits: one byte, 16 and
// 32 bits: little-endian), so that runs move as bytes, without a call per pixel.

// The pixel of B bytes at p, as an integer of its bytes (for comparing only).
template <std::size_t B>
auto PixelBytes(const std::uint8_t* p) {
    if constexpr (B == 1) {
        return *p;
    } else if constexpr (B == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// The length of the run of pixels equal to pixel i, at most kMaxRun and up to total.
template <std::size_t B>
std::uint32_t RunAt(const std::uint8_t* pixels, std::uint64_t i, std::uint64_t total) {
    const std::uint64_t end = total - i < kMaxRun ? total : i + kMaxRun;
    const auto first = PixelBytes<B>(pixels + i * B);
    std::uint64_t j = i + 1;
    while (j != end && PixelBytes<B>(pixels + j * B) == first) ++j;
    return static_cast<std::uint32_t>(j - i);
}

// Writes the runs of n records from index on; false when they go past total.
template <std::size_t B>
bool FillRuns(std::uint8_t* pixels, const std::uint8_t* records, std::size_t n,
              std::uint64_t* index, std::uint64_t total) {
    std::uint64_t at = *index;
    for (std::size_t r = 0; r < n; ++r, records += 1 + B) {
        const std::uint32_t length = records[0];
        if (length > total - at) return false;
        std::uint8_t* p = pixels + at * B;
        if constexpr (B == 1) {
            std::memset(p, records[1], length);
        } else {
            for (std::uint32_t k = 0; k < length; ++k, p += B) std::memcpy(p, records + 1, B);
        }
        at += length;
    }
    *index = at;
    return true;
}

void WriteAll(platform::File& file, const void* data, std::size_t size, int line) {
    platform::WriteExactly(file, data, size, kSource, line);
}

std::unique_ptr<PixelSurface> NewSurface(int bpp, platform::WindowHandle window,
                                         std::uint32_t width, std::uint32_t height) {
    switch (bpp) {
        case 8:
            return std::make_unique<PixelSurface8>(window, width, height);
        case 16:
            return std::make_unique<PixelSurface16>(window, width, height);
        default:
            return std::make_unique<PixelSurface32>(window, width, height);
    }
}

}  // namespace

void PixelSurface::WriteImage(platform::File& file) {
    const std::size_t record = RecordSize(Bpp);
    if (record == 0) throw Error(kSource, __LINE__, "Unknown bpp");
    const std::size_t valueBytes = record - 1;

    std::vector<std::uint8_t> runs;
    std::size_t used = 0;
    try {
        runs.resize(256 * record);
    } catch (const std::bad_alloc&) {
        throw Error(kSource, __LINE__, "Out of memory");
    }

    const std::uint64_t total = static_cast<std::uint64_t>(Width) * Height;
    const auto* pixels = static_cast<const std::uint8_t*>(Pixels);
    std::uint32_t count = 0;
    std::uint64_t i = 0;
    while (i < total) {
        const std::uint32_t length = valueBytes == 1   ? RunAt<1>(pixels, i, total)
                                     : valueBytes == 2 ? RunAt<2>(pixels, i, total)
                                                       : RunAt<4>(pixels, i, total);
        std::uint8_t* p = runs.data() + used;
        p[0] = static_cast<std::uint8_t>(length);
        std::memcpy(p + 1, pixels + i * valueBytes, valueBytes);
        i += length;
        used += record;
        ++count;
        if (used == runs.size()) {
            try {
                runs.resize(runs.size() + 256 * record);
            } catch (const std::bad_alloc&) {
                throw Error(kSource, __LINE__, "Out of memory");
            }
        }
    }

    std::uint8_t header[kHeaderSize];
    std::memcpy(header, "BMAP", 4);
    PutU32(header + 4, kVersion);
    PutU32(header + 8, Width);
    PutU32(header + 12, Height);
    PutU32(header + 16, static_cast<std::uint32_t>(Bpp));
    PutU32(header + 20, count);
    WriteAll(file, header, sizeof header, __LINE__);
    WriteAll(file, runs.data(), used, __LINE__);
}

PixelSurface::ImageHeader PixelSurface::ReadImageHeader(platform::File& file) {
    // A header cut short by the end of the file reads as zeros from there on.
    ImageHeader header;
    static_assert(sizeof header.bytes == kHeaderSize);
    std::size_t done = 0;
    if (!file.ReadFile(header.bytes, kHeaderSize, &done)) throw Error(kSource, __LINE__, nullptr);
    const std::uint8_t* h = header.bytes;
    if (std::memcmp(h, "BMAP", 4) != 0 || GetU32(h + 4) != kVersion) return header;
    const std::uint32_t bpp = GetU32(h + 16);
    const std::size_t record = bpp <= 32 ? RecordSize(static_cast<int>(bpp)) : 0;
    if (record == 0) return header;

    // Runs of at most 255 pixels each: a picture whose runs (those the header lists, and no
    // more than the rest of the file holds) cannot cover it would be mostly made up, yet cost
    // its whole size in memory and time. Small pictures stay loadable as damaged ones.
    const std::uint64_t pixels = static_cast<std::uint64_t>(GetU32(h + 8)) * GetU32(h + 12);
    const std::uint64_t held = file.BytesLeft() / record;
    const std::uint64_t runs = std::min<std::uint64_t>(GetU32(h + 20), held);
    if (pixels > kLargePicture && runs * kMaxRun < pixels) {
        throw Error(kSource, __LINE__, "This file is damaged: its picture is incomplete");
    }
    return header;
}

void PixelSurface::ReadImage(platform::File& file) {
    ReadImageBody(file, ReadImageHeader(file));
}

void PixelSurface::ReadImageBody(platform::File& file, const ImageHeader& head) {
    const std::uint8_t* header = head.bytes;
    if (std::memcmp(header, "BMAP", 4) != 0) {
        throw Error(kSource, __LINE__, "This file does not contain Kivo bitmap information");
    }
    if (GetU32(header + 4) != kVersion) {
        throw Error(kSource, __LINE__, "This file is in an incompatible version");
    }
    const std::uint32_t width = GetU32(header + 8);
    const std::uint32_t height = GetU32(header + 12);
    const std::uint32_t bpp = GetU32(header + 16);
    const std::uint32_t runCount = GetU32(header + 20);
    const std::size_t record = bpp <= 32 ? RecordSize(static_cast<int>(bpp)) : 0;
    if (record == 0) throw Error(kSource, __LINE__, "Unknown image bpp in input file");
    const std::size_t valueBytes = record - 1;

    // A size the display layer cannot create fails here, before any pixel memory exists.
    std::unique_ptr<PixelSurface> fresh = NewSurface(static_cast<int>(bpp), Window, width, height);

    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(kRecordsPerRead * record);
    } catch (const std::bad_alloc&) {
        throw Error(kSource, __LINE__, "Out of memory");
    }

    std::size_t done = 0;
    fresh->Lock();
    const std::uint64_t total = static_cast<std::uint64_t>(width) * height;
    std::uint64_t index = 0;
    std::uint32_t remaining = runCount;
    while (remaining > 0) {
        const std::size_t want = remaining < kRecordsPerRead ? remaining : kRecordsPerRead;
        done = 0;
        if (!file.ReadFile(buffer.data(), want * record, &done)) {
            throw Error(kSource, __LINE__, nullptr);
        }
        // The end of the file ends the runs; a record cut short is not used.
        const std::size_t got = done / record;
        auto* pixels = static_cast<std::uint8_t*>(fresh->Pixels);
        const bool fits = valueBytes == 1 ? FillRuns<1>(pixels, buffer.data(), got, &index, total)
                          : valueBytes == 2
                              ? FillRuns<2>(pixels, buffer.data(), got, &index, total)
                              : FillRuns<4>(pixels, buffer.data(), got, &index, total);
        if (!fits) throw Error(kSource, __LINE__, "Corrupted or invalid image data");
        if (got < want) break;
        remaining -= static_cast<std::uint32_t>(want);
    }
    fresh->Unlock();

    // The last step: this object takes over the new state; the old one goes with `fresh`.
    SwapState(*fresh);
}

}  // namespace kivo
