// Fuzzes the image chunk reader: any input must read or raise an Error; a failed read leaves
// the surface as it was, and a picture read writes back to a chunk that reads the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Error.h"
#include "platform/File.h"
#include "surface/PixelSurface.h"

namespace {

using kivo::platform::MemoryFile;

std::vector<std::uint8_t> Write(kivo::PixelSurface& surface) {
    MemoryFile out;
    surface.Lock();
    surface.WriteImage(out);
    surface.Unlock();
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kivo::PixelSurface8 surface(kivo::platform::kNoWindow, 16, 12);
    surface.Lock();
    surface.SetPixelValue(5, 77);
    surface.Unlock();
    const std::vector<std::uint8_t> before = Write(surface);

    MemoryFile in(std::vector<std::uint8_t>(data, data + size));
    try {
        surface.ReadImage(in);
    } catch (const kivo::Error&) {
        if (surface.Pixels || Write(surface) != before) __builtin_trap();
        return 0;
    }
    if (surface.Pixels || in.Position() > size) __builtin_trap();
    const std::vector<std::uint8_t> written = Write(surface);
    kivo::PixelSurface8 other(kivo::platform::kNoWindow, 4, 4);
    MemoryFile back(written);
    other.ReadImage(back);
    if (Write(other) != written) __builtin_trap();
    return 0;
}
