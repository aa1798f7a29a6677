// A small playfield for engine tests: a surface of any depth, its engine, and helpers to paint
// pixels, place molecules and run frames.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/SpecialColours.h"
#include "engine/MelveEngine.h"
#include "platform/Types.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace kivo::test {

inline std::unique_ptr<PixelSurface> MakeSurface(int bpp, std::uint32_t w, std::uint32_t h) {
    switch (bpp) {
        case 16:
            return std::make_unique<PixelSurface16>(platform::kNoWindow, w, h);
        case 32:
            return std::make_unique<PixelSurface32>(platform::kNoWindow, w, h);
        default:
            return std::make_unique<PixelSurface8>(platform::kNoWindow, w, h);
    }
}

// Changes molecule i of engine through the engine's whole-record write.
template <class Change>
void EditMolecule(MelveEngine& engine, std::uint32_t i, Change&& change) {
    Molecule m = engine.Molecules()[i];
    change(m);
    engine.SetMolecule(i, m);
}

struct Placed {
    std::uint32_t x;
    std::uint32_t y;
    MoleculeKind kind = MoleculeKind::Normal;
};

class EngineScene {
  public:
    EngineScene(int bpp, std::uint32_t w, std::uint32_t h, std::uint32_t initialCount = 0)
        : surfaceOwner(MakeSurface(bpp, w, h)),
          surface(*surfaceOwner),
          engine(initialCount, surface, prefs),
          wall(surface.ColourToPixel(WallCol)) {
        // Every scene starts from a fresh register, whatever ran before it in this process.
        TieBreakReg.store(kTieBreakInitial);
    }

    std::uint32_t W() const { return surface.Width; }
    std::uint32_t H() const { return surface.Height; }
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return y * surface.Width + x; }
    std::uint32_t X(std::uint32_t position) const { return position % surface.Width; }
    std::uint32_t Y(std::uint32_t position) const { return position / surface.Width; }

    void Frame(bool generic = false) {
        surface.Lock();
        if (generic) {
            engine.StepGeneric();
        } else {
            engine.Step();
        }
        surface.Unlock();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }

    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) {
        surface.Lock();
        const std::uint32_t v = surface.GetPixelValue(At(x, y));
        surface.Unlock();
        return v;
    }
    void SetPixel(std::uint32_t x, std::uint32_t y, std::uint32_t value) {
        surface.Lock();
        surface.SetPixelValue(At(x, y), value);
        surface.Unlock();
    }
    // A horizontal run of pixels from x0 to x1 inclusive.
    void Row(std::uint32_t x0, std::uint32_t x1, std::uint32_t y, std::uint32_t value) {
        for (std::uint32_t x = x0; x <= x1; ++x) {
            SetPixel(x, y, value);
        }
    }
    void Column(std::uint32_t x, std::uint32_t y0, std::uint32_t y1, std::uint32_t value) {
        for (std::uint32_t y = y0; y <= y1; ++y) {
            SetPixel(x, y, value);
        }
    }
    // The white frame around the edge, as a new game has it.
    void DrawFrame() {
        Row(0, W() - 1, 0, wall);
        Row(0, W() - 1, H() - 1, wall);
        Column(0, 0, H() - 1, wall);
        Column(W() - 1, 0, H() - 1, wall);
    }

    // Replaces the molecules by the given ones, in that index order, drawn on the picture.
    void Place(const std::vector<Placed>& placed) {
        engine.SetMoleculeCount(0, KindChoice::Mixed);
        engine.SetMoleculeCount(static_cast<std::uint32_t>(placed.size()), KindChoice::Normal);
        for (std::uint32_t i = 0; i < placed.size(); ++i) {
            const bool light = placed[i].kind == MoleculeKind::Light;
            EditMolecule(engine, i, [&](Molecule& m) {
                m.flags = light ? 1u : 0u;
                m.colour = light ? prefs.LightMolCol : prefs.NormalMolCol;
            });
        }
        engine.RefreshColours();
        for (std::uint32_t i = 0; i < placed.size(); ++i) {
            engine.PlaceMolecule(i, At(placed[i].x, placed[i].y));
        }
        surface.Lock();
        engine.PaintMolecules(true);
        surface.Unlock();
    }

    const Molecule& Mol(std::uint32_t i) const { return engine.Molecules()[i]; }
    std::uint32_t MolX(std::uint32_t i) const { return X(Mol(i).position); }
    std::uint32_t MolY(std::uint32_t i) const { return Y(Mol(i).position); }

    // The raw bytes of the picture.
    std::vector<std::uint8_t> Bytes() {
        const std::size_t size =
            static_cast<std::size_t>(W()) * H() * static_cast<std::size_t>(surface.Bpp / 8);
        std::vector<std::uint8_t> bytes(size);
        const void* pixels = surface.Lock();
        std::memcpy(bytes.data(), pixels, size);
        surface.Unlock();
        return bytes;
    }
    // The picture with every molecule erased, the molecules drawn again afterwards.
    std::vector<std::uint8_t> PictureWithoutMolecules() {
        surface.Lock();
        engine.PaintMolecules(false);
        surface.Unlock();
        std::vector<std::uint8_t> bytes = Bytes();
        surface.Lock();
        engine.PaintMolecules(true);
        surface.Unlock();
        return bytes;
    }

    Preferences prefs;
    std::unique_ptr<PixelSurface> surfaceOwner;
    PixelSurface& surface;
    MelveEngine engine;
    std::uint32_t wall;
};

}  // namespace kivo::test
