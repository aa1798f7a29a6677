// The molecule engine: the liquid's molecules on a pixel surface and the rules that move them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Types.h"

namespace kivo {

class PixelSurface;
class Preferences;
namespace platform {
class File;
}

enum class MoleculeKind : std::uint32_t { Normal = 0, Light = 1 };
enum class KindChoice : std::uint32_t { Normal = 0, Light = 1, Mixed = 2 };

// The most molecules a game holds (the count dialog accepts fewer than 100,000).
inline constexpr std::uint32_t kMaxMolecules = 99999;

// One molecule: five 32-bit fields, in this order.
struct Molecule {
    std::uint32_t flags;     // bit 0: the kind (MoleculeKind); other bits 0
    std::uint32_t position;  // linear pixel index, row * width + column
    platform::Colour colour;
    std::uint32_t pixel;  // surface pixel value of colour; all ones until colours are mapped
    std::uint32_t under;  // the pixel the molecule covers, written back when it leaves

    MoleculeKind Kind() const { return static_cast<MoleculeKind>(flags & 1u); }
};
static_assert(sizeof(Molecule) == 20, "five 32-bit fields, no padding");

// Decides left or right when a molecule could go either way. One register for the process,
// shared by every game; relaxed accesses, since no game relies on another's sequence.
inline constexpr std::uint32_t kTieBreakInitial = 0x12345678;
extern std::atomic<std::uint32_t> TieBreakReg;

class MelveEngine {
  public:
    // Stores the defaults of unset creation colours into the preferences record, then makes
    // initialCount molecules of mixed kinds.
    MelveEngine(std::uint32_t initialCount, PixelSurface& surface, Preferences& preferences);
    ~MelveEngine();
    MelveEngine(const MelveEngine&) = delete;
    MelveEngine& operator=(const MelveEngine&) = delete;

    // Moves every molecule by one frame. The surface is locked by the caller.
    void Step();
    // The same frame through the surface's generic pixel operations (reference form; the
    // specialised form of Step must leave exactly the same result).
    void StepGeneric();

    // draw: capture every molecule's under, then paint every pixel (so molecules sharing a
    // position all capture the picture's own pixel); otherwise write each under back, in
    // index order. The surface is locked by the caller.
    void PaintMolecules(bool draw);
    // Lets paint draw on the surface (unlocked, through its drawing context; it may be empty)
    // and then draws every molecule on top: a molecule whose pixel the paint covered takes the
    // paint as its under (0 where it was erased), one that was not drawn (after a count change)
    // the picture's pixel; any other keeps its under. Locks the surface itself, around paint
    // but not during it. paint must not change the molecules or the surface's size. If paint
    // throws, the molecules are brought up to date and the failure goes on.
    void PaintOver(const std::function<void()>& paint);
    // PaintOver without paint, for a redraw: every molecule is drawn on top of the picture, and
    // one whose pixel shows no molecule's value (painted over, or never drawn) first takes that
    // pixel as its under.
    void RedrawMolecules() { PaintOver(nullptr); }
    // Maps the molecule colours and the six special colours. The surface is unlocked.
    void RefreshColours();
    // Replaces the molecule set; raises "Not enough memory for requested molecule number".
    void SetMoleculeCount(std::uint32_t newCount, KindChoice choice);
    // The pixels of the disc of the given diameter centred on pixel (x, y), clipped to the
    // playfield, row by row, into out (cleared first). A diameter below 1 gives none.
    void DiscPositions(std::int32_t x, std::int32_t y, std::int32_t diameter,
                       std::vector<std::uint32_t>& out) const;
    // Keeps only the positions whose pixel is empty (0), each once. Locks the surface itself.
    void KeepEmptyPositions(std::vector<std::uint32_t>& positions);
    // Appends a molecule at each position on the playfield, in order, while the count stays at
    // most kMaxMolecules; the kind follows choice, Mixed alternating Normal and Light by
    // startIndex + i (even: Normal). Each takes its pixel as its under and is drawn. The other
    // molecules keep their order. Returns how many were added. The surface is unlocked; raises
    // "Not enough memory for requested molecule number" and then leaves the set as it was.
    std::uint32_t AddMolecules(const std::vector<std::uint32_t>& positions, KindChoice choice,
                               std::uint32_t startIndex);
    // Removes every molecule within the disc of DiscPositions, writing back the under of each
    // that is drawn (latest first, so stacked ones restore the picture); the rest keep their
    // order. Returns how many were removed. The surface is unlocked.
    std::uint32_t RemoveMoleculesIn(std::int32_t x, std::int32_t y, std::int32_t diameter);
    // Whether the pixel at (column, row) lies within that disc.
    static bool InDisc(std::int64_t column, std::int64_t row, std::int32_t x, std::int32_t y,
                       std::int32_t diameter);
    // Grows the playfield keeping every molecule's row and column; shrinking is refused.
    void Resize(std::uint32_t width, std::uint32_t height);

    // The game file (engine/GameFile.cpp).
    void Save(platform::File& file, bool imageOnly);
    bool Load(platform::File& file);

    // The molecules in index order. Only the engine's own operations and the few writes below
    // change them.
    std::uint32_t Count() const { return count; }
    std::span<const Molecule> Molecules() const { return {molecules.get(), count}; }

    // Named writes for whoever lays out a playfield (scenes, examples, snapshots, tests,
    // benchmarks). None of them touches the surface: they come before the molecules are drawn,
    // or the caller's picture already shows the new state.
    //
    // Puts molecule index at position (any value: one outside the playfield is left alone by
    // the engine). Raises Error for an index not below Count().
    void PlaceMolecule(std::uint32_t index, std::uint32_t position);
    // Rewrites molecule index whole; raises Error for an index not below Count().
    void SetMolecule(std::uint32_t index, const Molecule& molecule);
    // Takes the given set of newCount molecules as it stands in place of the current one, which
    // is dropped without being erased from the surface.
    void ReplaceMolecules(std::unique_ptr<Molecule[]> fresh, std::uint32_t newCount) noexcept;

    // The playfield's picture the molecules move on (its size and depth may change, the
    // surface itself never).
    PixelSurface& Surface() const { return surface; }

    // The two options of the step: "Liquid Densities" (a Light molecule blocked from above may
    // jump up its column) and an open filter (molecules pass the plain filter colour). Both
    // start off.
    bool Densities() const { return densities; }
    void SetDensities(bool on) { densities = on; }
    bool FilterOpen() const { return filterOpen; }
    void SetFilterOpen(bool open) { filterOpen = open; }
    // Takes both options of another engine, for a game whose playfield is replaced.
    void TakeOptions(const MelveEngine& other) {
        densities = other.densities;
        filterOpen = other.filterOpen;
    }

    // The pixel values of the six special colours, set by RefreshColours.
    struct SpecialPixels {
        std::uint32_t upPump, leftPump, rightPump, filter, lightFilter, normalFilter;
    };
    SpecialPixels Specials() const {
        return {upPumpPixel, leftPumpPixel,    rightPumpPixel,
                filterPixel, lightFilterPixel, normalFilterPixel};
    }

  private:
    PixelSurface& surface;
    bool densities = false;
    bool filterOpen = false;
    // The creation colours of new molecules are read from it, their defaults written to it.
    Preferences& preferences;

    std::uint32_t upPumpPixel = 0;
    std::uint32_t leftPumpPixel = 0;
    std::uint32_t rightPumpPixel = 0;
    std::uint32_t filterPixel = 0;
    std::uint32_t lightFilterPixel = 0;
    std::uint32_t normalFilterPixel = 0;

    // The molecule array: count records (null when there are none).
    std::uint32_t count = 0;
    std::unique_ptr<Molecule[]> molecules;

    std::uint64_t PixelCount() const;  // Width * Height, without overflow
    // SetMoleculeCount without mapping the colours (a load maps them once at its end).
    void ResizeMolecules(std::uint32_t newCount, KindChoice choice);
    // The part of Load after the picture; returns whether the game calibrates
    // (an image-only file or a count of 0).
    bool LoadMolecules(platform::File& file);
    // PaintOver's mark: a pixel value that no tool paints (neither 0, white nor a special).
    std::uint32_t PaintMark() const;
    // PaintOver after the paint: reads every molecule's pixel, then draws them all.
    void AdoptPaint(bool painted, std::uint32_t mark);

    // PaintOver's copies of each molecule's position and pixel value, what its pixel showed
    // before the paint, and the sorted pixel values of the molecules (a pixel showing one of
    // them shows a drawn molecule). Kept between calls so that a stroke allocates nothing.
    std::vector<std::uint32_t> positions_;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint32_t> shownBefore_;
    std::vector<std::uint32_t> moleculePixels_;

    // Per kind, direction (down, left, right, up) and pixel value (8-bit surfaces): that
    // direction's bit when it may enter. Rebuilt by Step whenever the special values or
    // filterOpen differ from tableKey_.
    std::uint8_t passTable_[2][4][256] = {};
    std::uint32_t tableKey_[7] = {};
    bool tableValid_ = false;
    // Step's per-frame map of the density scans that cannot jump, one byte per pixel, the
    // index of the molecule it was last keyed on, and frames left without a Light molecule.
    std::vector<std::uint8_t> jumpSafe_;
    std::uint32_t jumpKey_ = 0;
    std::uint32_t jumpKeyWait_ = 0;
};

}  // namespace kivo
