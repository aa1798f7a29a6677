// Writes the seed corpus of the fuzz targets: small games saved by the engine (8, 16 and
// 32 bits, image only, a count of 0, pumps and filters) and their image chunks alone.
// Usage: kivo_fuzz_corpus DIR  (writes DIR/load/* and DIR/read_image/*)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Error.h"
#include "core/SpecialColours.h"
#include "engine/MelveEngine.h"
#include "platform/File.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace {

namespace fs = std::filesystem;
using namespace kivo;

std::unique_ptr<PixelSurface> MakeSurface(int bpp, std::uint32_t w, std::uint32_t h) {
    if (bpp == 16) return std::make_unique<PixelSurface16>(platform::kNoWindow, w, h);
    if (bpp == 32) return std::make_unique<PixelSurface32>(platform::kNoWindow, w, h);
    return std::make_unique<PixelSurface8>(platform::kNoWindow, w, h);
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A 32 x 24 playfield with a frame, a floor, a pump, a filter and some liquid, run a while.
void MakeGame(const fs::path& dir, const char* name, int bpp, std::uint32_t molecules,
              bool imageOnly, int frames) {
    auto surface = MakeSurface(bpp, 32, 24);
    Preferences prefs;
    MelveEngine engine(molecules, *surface, prefs);
    const std::uint32_t wall = surface->ColourToPixel(WallCol);
    const std::uint32_t pump = surface->ColourToPixel(UpPumpCol);
    const std::uint32_t filter = surface->ColourToPixel(LightFilterCol);
    surface->Lock();
    for (std::uint32_t x = 0; x < 32; ++x) {
        surface->SetPixelValue(x, wall);
        surface->SetPixelValue(23 * 32 + x, wall);
    }
    for (std::uint32_t y = 0; y < 24; ++y) {
        surface->SetPixelValue(y * 32, wall);
        surface->SetPixelValue(y * 32 + 31, wall);
    }
    for (std::uint32_t y = 14; y < 22; ++y) surface->SetPixelValue(y * 32 + 20, pump);
    for (std::uint32_t x = 3; x < 12; ++x) surface->SetPixelValue(12 * 32 + x, filter);
    for (int f = 0; f < frames; ++f) engine.Step();
    surface->Unlock();

    platform::MemoryFile game;
    engine.Save(game, imageOnly);
    WriteBytes(dir / "load" / (std::string(name) + ".kivogame"), game.Bytes());
    if (imageOnly || molecules == 0) return;  // their pictures are game8's
    platform::MemoryFile chunk;
    surface->Lock();
    engine.PaintMolecules(false);
    surface->WriteImage(chunk);
    engine.PaintMolecules(true);
    surface->Unlock();
    WriteBytes(dir / "read_image" / (std::string(name) + ".bmap"), chunk.Bytes());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    try {
        fs::create_directories(dir / "load");
        fs::create_directories(dir / "read_image");
        MakeGame(dir, "game8", 8, 40, false, 30);
        MakeGame(dir, "game16", 16, 20, false, 20);
        MakeGame(dir, "game32", 32, 20, false, 20);
        MakeGame(dir, "image-only", 8, 10, true, 5);
        MakeGame(dir, "no-molecules", 8, 0, false, 0);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.Message);
        return 1;
    }
    return 0;
}
