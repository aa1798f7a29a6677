#include "engine/Snapshot.h"

#include <zstd.h>

#include <cstring>
#include <memory>
#include <new>

#include "core/Error.h"
#include "engine/MelveEngine.h"
#include "surface/PixelSurface.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Snapshot";
// Fast over small: a snapshot is taken at every player action.
constexpr int kLevel = 1;
constexpr std::size_t kFields = sizeof(Molecule) / sizeof(std::uint32_t);

std::size_t PictureBytes(std::uint32_t width, std::uint32_t height, std::int32_t bpp) {
    return static_cast<std::size_t>(width) * height * static_cast<std::size_t>(bpp / 8);
}

// A molecule's field i as a 32-bit word.
std::uint32_t Field(const Molecule& m, std::size_t i) {
    std::uint32_t words[kFields];
    std::memcpy(words, &m, sizeof m);
    return words[i];
}

}  // namespace

PlayfieldSnapshot CaptureSnapshot(MelveEngine& engine) {
    PixelSurface& surface = engine.Surface();
    PlayfieldSnapshot snapshot;
    snapshot.width = surface.Width;
    snapshot.height = surface.Height;
    snapshot.bpp = surface.Bpp;
    const std::span<const Molecule> molecules = engine.Molecules();
    snapshot.count = engine.Count();
    const std::size_t picture = PictureBytes(surface.Width, surface.Height, surface.Bpp);
    const std::size_t raw = picture + molecules.size_bytes();
    try {
        std::vector<std::uint8_t> plain(raw);
        const bool wasLocked = surface.Pixels != nullptr;
        const auto* pixels = static_cast<const std::uint8_t*>(surface.Lock());
        if (picture > 0) std::memcpy(plain.data(), pixels, picture);
        if (!wasLocked) surface.Unlock();
        auto* out = reinterpret_cast<std::uint32_t*>(plain.data() + picture);
        for (std::size_t f = 0; f < kFields; ++f)
            for (const Molecule& m : molecules) {
                const std::uint32_t word = Field(m, f);
                std::memcpy(out++, &word, sizeof word);
            }
        snapshot.data.resize(ZSTD_compressBound(raw));
        const std::size_t size =
            ZSTD_compress(snapshot.data.data(), snapshot.data.size(), plain.data(), raw, kLevel);
        if (ZSTD_isError(size)) throw Error(kSource, __LINE__, ZSTD_getErrorName(size));
        snapshot.data.resize(size);
        snapshot.data.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        throw Error(kSource, __LINE__, "Not enough memory for the undo history");
    }
    return snapshot;
}

void RestoreSnapshot(const PlayfieldSnapshot& snapshot, MelveEngine& engine) {
    PixelSurface& surface = engine.Surface();
    if (snapshot.bpp != surface.Bpp) throw Error(kSource, __LINE__, "Snapshot of another depth");
    const std::size_t picture = PictureBytes(snapshot.width, snapshot.height, snapshot.bpp);
    const std::size_t raw = picture + static_cast<std::size_t>(snapshot.count) * sizeof(Molecule);
    std::unique_ptr<Molecule[]> molecules;
    std::vector<std::uint8_t> plain;
    try {
        plain.resize(raw);
        if (snapshot.count > 0) molecules.reset(new Molecule[snapshot.count]);
    } catch (const std::bad_alloc&) {
        throw Error(kSource, __LINE__, "Not enough memory to restore the game");
    }
    const std::size_t size =
        ZSTD_decompress(plain.data(), raw, snapshot.data.data(), snapshot.data.size());
    if (ZSTD_isError(size) || size != raw) throw Error(kSource, __LINE__, "Damaged snapshot");
    const auto* in = reinterpret_cast<const std::uint32_t*>(plain.data() + picture);
    for (std::size_t f = 0; f < kFields; ++f)
        for (std::uint32_t i = 0; i < snapshot.count; ++i) {
            std::uint32_t words[kFields];
            std::memcpy(words, &molecules[i], sizeof words);
            std::memcpy(&words[f], in++, sizeof words[f]);
            std::memcpy(&molecules[i], words, sizeof words);
        }
    // Everything is read: only now does the game change.
    if (surface.Width != snapshot.width || surface.Height != snapshot.height)
        surface.SetSize(snapshot.width, snapshot.height);
    auto* pixels = static_cast<std::uint8_t*>(surface.Lock());
    if (picture > 0) std::memcpy(pixels, plain.data(), picture);
    surface.Unlock();
    engine.ReplaceMolecules(std::move(molecules), snapshot.count);
}

}  // namespace kivo
