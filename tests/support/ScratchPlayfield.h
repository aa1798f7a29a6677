// Pieces of the window tests that need no host: a temporary current directory, a file's bytes,
// and a playfield of its own on the memory display for what the tool protocol paints.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "platform/DisplayDriver.h"
#include "platform/memory/MemoryDisplay.h"
#include "surface/PixelSurface.h"
#include "tools/ToolDriver.h"

namespace kivo::test {

// A temporary directory that is the current directory while it lives.
class CurrentDirectory {
  public:
    CurrentDirectory() {
        char pattern[] = "/tmp/kivo-wcwd-XXXXXX";
        path_ = ::mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~CurrentDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The whole content of a file (empty when it cannot be read).
inline std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set of surface pixels.
using PixelSet = std::set<std::pair<int, int>>;

// A playfield of its own on the memory display, for what the tool protocol paints: the same
// tools driven by the same driver calls as the window makes.
class ReferencePlayfield {
  public:
    ReferencePlayfield(std::uint32_t width = 640, std::uint32_t height = 480) {
        platform::DisplayDriver& previous = platform::Display();
        platform::InstallDisplay(&memory_);
        surface = std::make_unique<PixelSurface8>(platform::kNoWindow, width, height);
        platform::InstallDisplay(&previous);
        white_ = surface->ColourToPixel(0xFFFFFF);
    }
    PixelSet WhiteInside() {
        PixelSet white;
        surface->Lock();
        const auto w = static_cast<int>(surface->Width), h = static_cast<int>(surface->Height);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                if (surface->GetPixelValue(static_cast<std::uint32_t>(y * w + x)) == white_)
                    white.insert({x, y});
        surface->Unlock();
        return white;
    }

    platform::MemoryDisplayDriver memory_;
    std::unique_ptr<PixelSurface> surface;
    ToolDriver driver;
    std::uint32_t white_ = 0;
};

}  // namespace kivo::test
