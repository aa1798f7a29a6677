// The molecule engine: construction, colours, the molecule set, painting and resizing.
// The movement rules are in engine/Step.cpp, the game file in engine/GameFile.cpp.
#include "engine/MelveEngine.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#include "core/Error.h"
#include "core/SpecialColours.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace kivo {

namespace {

constexpr const char* kSource = "MelveEngine";

// True when an array of n molecules cannot possibly be had: more than the machine's memory.
// Checked before asking the allocator, which may otherwise end the process instead of
// failing (sanitizer builds) or promise memory it cannot give.
bool ImpossibleAllocation(std::uint32_t n) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) * sizeof(Molecule);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return false;
    }
    return bytes > static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace

MelveEngine::MelveEngine(std::uint32_t initialCount, PixelSurface& surfaceRef,
                         Preferences& preferencesRef)
    : surface(surfaceRef), preferences(preferencesRef) {
    if (preferences.NormalMolCol == 0) {
        preferences.NormalMolCol = DefaultNormalMolCol;
    }
    if (preferences.LightMolCol == 0) {
        preferences.LightMolCol = DefaultLightMolCol;
    }
    SetMoleculeCount(initialCount, KindChoice::Mixed);
}

MelveEngine::~MelveEngine() {
    molecules.reset();
    count = 0;
}

std::uint64_t MelveEngine::PixelCount() const {
    return static_cast<std::uint64_t>(surface.Width) * surface.Height;
}

void MelveEngine::PaintMolecules(bool draw) {
    const std::uint64_t pixels = PixelCount();
    if (draw) {
        // Every under is read before any molecule is drawn, so that molecules sharing a
        // position all capture the picture's own pixel rather than a molecule drawn there
        // earlier in this pass; erasing them in any order then restores the picture.
        for (std::uint32_t i = 0; i < count; ++i) {
            Molecule& m = molecules[i];
            if (m.position < pixels) {
                m.under = surface.GetPixelValue(m.position);
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const Molecule& m = molecules[i];
            if (m.position < pixels) {
                surface.SetPixelValue(m.position, m.pixel);
            }
        }
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            const Molecule& m = molecules[i];
            if (m.position < pixels) {
                surface.SetPixelValue(m.position, m.under);
            }
        }
    }
}

std::uint32_t MelveEngine::PaintMark() const {
    // Tools paint 0, white (255 and up at every depth) and the six special values: one of
    // 1 ... 7 is none of them.
    const std::uint32_t specials[] = {upPumpPixel, leftPumpPixel,    rightPumpPixel,
                                      filterPixel, lightFilterPixel, normalFilterPixel};
    std::uint32_t mark = 1;
    while (std::find(std::begin(specials), std::end(specials), mark) != std::end(specials)) ++mark;
    return mark;
}

namespace {

// The locked surface's pixels read and written straight from its buffer (little-endian,
// aligned), or through its pixel operations for anything else.
template <class Element>
struct BufferPixels {
    Element* pixels;
    std::uint32_t Get(std::uint32_t i) const { return pixels[i]; }
    void Set(std::uint32_t i, std::uint32_t v) const { pixels[i] = static_cast<Element>(v); }
};

struct SurfacePixels {
    PixelSurface& surface;
    std::uint32_t Get(std::uint32_t i) const { return surface.GetPixelValue(i); }
    void Set(std::uint32_t i, std::uint32_t v) const { surface.SetPixelValue(i, v); }
};

template <class Element>
Element* Buffer(void* pixels) {
    const bool usable = pixels != nullptr && std::endian::native == std::endian::little &&
                        reinterpret_cast<std::uintptr_t>(pixels) % alignof(Element) == 0;
    return usable ? static_cast<Element*>(pixels) : nullptr;
}

// Calls visit with the fastest access to the locked surface's pixels.
template <class Visit>
void WithPixels(PixelSurface& surface, Visit&& visit) {
    void* pixels = surface.Pixels;
    switch (surface.Bpp) {
        case 8:
            if (auto* p = Buffer<std::uint8_t>(pixels)) return visit(BufferPixels<std::uint8_t>{p});
            break;
        case 16:
            if (auto* p = Buffer<std::uint16_t>(pixels))
                return visit(BufferPixels<std::uint16_t>{p});
            break;
        case 32:
            if (auto* p = Buffer<std::uint32_t>(pixels))
                return visit(BufferPixels<std::uint32_t>{p});
            break;
        default:
            break;
    }
    visit(SurfacePixels{surface});
}

// PaintOver's passes, as functions of their own so that their arguments stay in registers (a
// byte store may alias anything in memory, a captured variable included).

// Reads what each position shows, then (marking) writes the mark on each. All reads come
// before any write, so molecules sharing a position all see the picture's value.
template <class Pixels>
void ReadAndMark(Pixels px, const std::uint32_t* positions, std::uint32_t* shown, std::uint32_t n,
                 std::uint64_t pixels, bool marking, std::uint32_t mark) {
    for (std::uint32_t i = 0; i < n; ++i) {
        if (positions[i] < pixels) shown[i] = px.Get(positions[i]);
    }
    if (!marking) return;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (positions[i] < pixels) px.Set(positions[i], mark);
    }
}

// Brings each molecule's under up to date (see PaintOver), then draws every molecule; again
// all reads before any write.
template <class Pixels>
void TakeInAndDraw(Pixels px, Molecule* molecules, const std::uint32_t* positions,
                   const std::uint32_t* values, const std::uint32_t* shown, std::uint32_t n,
                   std::uint64_t pixels, bool painted, std::uint32_t mark,
                   const std::uint32_t* drawnFirst, const std::uint32_t* drawnLast) {
    const bool few = drawnLast - drawnFirst <= 8;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t position = positions[i];
        if (position >= pixels) continue;
        if (painted) {
            // The mark is gone: the paint covered the molecule.
            const std::uint32_t now = px.Get(position);
            if (now != mark) {
                molecules[i].under = now;
                continue;
            }
        }
        // A pixel that showed no molecule's value showed the picture: the molecule was not
        // drawn there (or something other than a tool painted it), and the picture lies under it.
        const std::uint32_t before = shown[i];
        bool drawn = false;
        if (few) {
            // Without branches: a mixed pool alternates its two values unpredictably.
            for (const std::uint32_t* v = drawnFirst; v != drawnLast; ++v) drawn |= *v == before;
        } else {
            drawn = std::binary_search(drawnFirst, drawnLast, before);
        }
        if (!drawn) molecules[i].under = before;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (positions[i] < pixels) px.Set(positions[i], values[i]);
    }
}

}  // namespace

void MelveEngine::PaintOver(const std::function<void()>& paint) {
    const std::uint64_t pixels = PixelCount();
    const std::uint32_t mark = PaintMark();
    if (shownBefore_.size() < count) {
        positions_.resize(count);
        pixels_.resize(count);
        shownBefore_.resize(count);
    }
    // The molecule array is read once here; the passes over the pixels use compact copies of
    // the positions and pixel values (much less memory to go through for a large pool).
    // Molecules come in runs of one or two colours (a mixed pour alternates them): values equal
    // to one of the last two taken are skipped, which keeps the list of values to sort short.
    const std::uint32_t n = count;
    const Molecule* const mols = molecules.get();
    std::uint32_t* const positions = positions_.data();
    std::uint32_t* const values = pixels_.data();
    moleculePixels_.clear();
    std::uint32_t last = 0, beforeLast = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t pixel = mols[i].pixel;
        positions[i] = mols[i].position;
        values[i] = pixel;
        if (!moleculePixels_.empty() && (pixel == last || pixel == beforeLast)) continue;
        moleculePixels_.push_back(pixel);
        beforeLast = moleculePixels_.size() > 1 ? last : pixel;
        last = pixel;
    }
    std::sort(moleculePixels_.begin(), moleculePixels_.end());
    moleculePixels_.erase(std::unique(moleculePixels_.begin(), moleculePixels_.end()),
                          moleculePixels_.end());

    surface.Lock();
    std::uint32_t* const shown = shownBefore_.data();
    const bool marking = static_cast<bool>(paint);
    WithPixels(surface,
               [&](auto px) { ReadAndMark(px, positions, shown, n, pixels, marking, mark); });
    surface.Unlock();
    if (paint) {
        try {
            paint();
        } catch (...) {
            AdoptPaint(true, mark);
            throw;
        }
    }
    AdoptPaint(static_cast<bool>(paint), mark);
}

void MelveEngine::AdoptPaint(bool painted, std::uint32_t mark) {
    const std::uint64_t pixels = PixelCount();
    Molecule* const mols = molecules.get();
    const std::uint32_t* const positions = positions_.data();
    const std::uint32_t* const values = pixels_.data();
    const std::uint32_t* const shown = shownBefore_.data();
    const std::uint32_t* const drawnFirst = moleculePixels_.data();
    const std::uint32_t* const drawnLast = drawnFirst + moleculePixels_.size();
    const std::uint32_t n = count;
    surface.Lock();
    WithPixels(surface, [&](auto px) {
        TakeInAndDraw(px, mols, positions, values, shown, n, pixels, painted, mark, drawnFirst,
                      drawnLast);
    });
    surface.Unlock();
}

void MelveEngine::RefreshColours() {
    // Two remembered mappings: runs of molecules in one or two colours map once or twice.
    platform::Colour lastColour = 0;
    std::uint32_t lastPixel = 0;
    platform::Colour prevColour = 0;
    std::uint32_t prevPixel = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        Molecule& m = molecules[i];
        if (m.colour == lastColour) {
            m.pixel = lastPixel;
        } else if (m.colour == prevColour) {
            m.pixel = prevPixel;
        } else {
            const std::uint32_t mapped = surface.ColourToPixel(m.colour);
            m.pixel = mapped;
            prevColour = lastColour;
            prevPixel = lastPixel;
            lastColour = m.colour;
            lastPixel = mapped;
        }
    }
    upPumpPixel = surface.ColourToPixel(UpPumpCol);
    leftPumpPixel = surface.ColourToPixel(LeftPumpCol);
    rightPumpPixel = surface.ColourToPixel(RightPumpCol);
    filterPixel = surface.ColourToPixel(FilterCol);
    lightFilterPixel = surface.ColourToPixel(LightFilterCol);
    normalFilterPixel = surface.ColourToPixel(NormalFilterCol);
}

void MelveEngine::SetMoleculeCount(std::uint32_t newCount, KindChoice choice) {
    ResizeMolecules(newCount, choice);
    RefreshColours();
}

void MelveEngine::ResizeMolecules(std::uint32_t newCount, KindChoice choice) {
    std::unique_ptr<Molecule[]> fresh;
    if (newCount > 0) {
        if (!ImpossibleAllocation(newCount)) {
            fresh.reset(new (std::nothrow) Molecule[newCount]());
        }
        if (!fresh) {
            KIVO_THROW(kSource, "Not enough memory for requested molecule number");
        }
    }
    const std::uint32_t start = surface.Width + 1;  // row 1, column 1
    for (std::uint32_t i = 0; i < newCount; ++i) {
        Molecule& m = fresh[i];
        if (i < count) {
            m = molecules[i];
            continue;
        }
        const bool light = choice == KindChoice::Light || (choice == KindChoice::Mixed && (i & 1u));
        m.flags = light ? static_cast<std::uint32_t>(MoleculeKind::Light)
                        : static_cast<std::uint32_t>(MoleculeKind::Normal);
        m.position = start;
        m.colour = light ? preferences.LightMolCol : preferences.NormalMolCol;
        m.pixel = 0xFFFFFFFFu;
        m.under = 0;
    }
    if (molecules) {
        surface.Lock();
        PaintMolecules(false);
        surface.Unlock();
    }
    molecules = std::move(fresh);
    count = newCount;
}

void MelveEngine::PlaceMolecule(std::uint32_t index, std::uint32_t position) {
    if (index >= count) KIVO_THROW(kSource, "No such molecule");
    molecules[index].position = position;
}

void MelveEngine::SetMolecule(std::uint32_t index, const Molecule& molecule) {
    if (index >= count) KIVO_THROW(kSource, "No such molecule");
    molecules[index] = molecule;
}

void MelveEngine::ReplaceMolecules(std::unique_ptr<Molecule[]> fresh,
                                   std::uint32_t newCount) noexcept {
    molecules = std::move(fresh);
    count = molecules ? newCount : 0;
}

bool MelveEngine::InDisc(std::int64_t column, std::int64_t row, std::int32_t x, std::int32_t y,
                         std::int32_t diameter) {
    if (diameter < 1) return false;
    // Offsets lo ... lo + d - 1 about the centre; t is twice the distance from the disc's
    // middle (between pixels for an even diameter), so that t * t sums compare with d * d.
    const std::int64_t d = diameter;
    const std::int64_t lo = -(d / 2);
    const std::int64_t tx = 2 * (column - x - lo) - (d - 1);
    const std::int64_t ty = 2 * (row - y - lo) - (d - 1);
    return tx * tx + ty * ty <= d * d;
}

void MelveEngine::DiscPositions(std::int32_t x, std::int32_t y, std::int32_t diameter,
                                std::vector<std::uint32_t>& out) const {
    out.clear();
    if (diameter < 1) return;
    const std::int64_t d = diameter;
    const std::int64_t lo = -(d / 2);
    const std::int64_t width = surface.Width;
    const std::int64_t top = std::max<std::int64_t>(0, y + lo);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{surface.Height} - 1, y + lo + d - 1);
    const std::int64_t left = std::max<std::int64_t>(0, x + lo);
    const std::int64_t right = std::min<std::int64_t>(width - 1, x + lo + d - 1);
    for (std::int64_t row = top; row <= bottom; ++row)
        for (std::int64_t column = left; column <= right; ++column)
            if (InDisc(column, row, x, y, diameter))
                out.push_back(static_cast<std::uint32_t>(row * width + column));
}

void MelveEngine::KeepEmptyPositions(std::vector<std::uint32_t>& positions) {
    const std::uint64_t pixels = PixelCount();
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    surface.Lock();
    std::erase_if(positions,
                  [&](std::uint32_t p) { return p >= pixels || surface.GetPixelValue(p) != 0; });
    surface.Unlock();
}

std::uint32_t MelveEngine::AddMolecules(const std::vector<std::uint32_t>& positions,
                                        KindChoice choice, std::uint32_t startIndex) {
    const std::uint64_t pixels = PixelCount();
    const std::uint32_t room = count < kMaxMolecules ? kMaxMolecules - count : 0;
    std::uint32_t wanted = 0;
    for (const std::uint32_t p : positions) {
        if (wanted == room) break;
        if (p < pixels) ++wanted;
    }
    if (wanted == 0) return 0;
    const std::uint32_t newCount = count + wanted;
    std::unique_ptr<Molecule[]> fresh;
    if (!ImpossibleAllocation(newCount)) fresh.reset(new (std::nothrow) Molecule[newCount]());
    if (!fresh) KIVO_THROW(kSource, "Not enough memory for requested molecule number");
    std::copy(molecules.get(), molecules.get() + count, fresh.get());
    // The two colours are mapped once (the surface is unlocked here).
    const platform::Colour colours[2] = {preferences.NormalMolCol, preferences.LightMolCol};
    const std::uint32_t values[2] = {surface.ColourToPixel(colours[0]),
                                     surface.ColourToPixel(colours[1])};
    surface.Lock();
    std::uint32_t i = count;
    std::uint32_t made = 0;
    for (const std::uint32_t p : positions) {
        if (i == newCount) break;
        if (p >= pixels) continue;
        const bool light = choice == KindChoice::Light ||
                           (choice == KindChoice::Mixed && ((startIndex + made) & 1u));
        Molecule& m = fresh[i++];
        m.flags = static_cast<std::uint32_t>(light ? MoleculeKind::Light : MoleculeKind::Normal);
        m.position = p;
        m.colour = colours[light ? 1 : 0];
        m.pixel = values[light ? 1 : 0];
        m.under = surface.GetPixelValue(p);
        surface.SetPixelValue(p, m.pixel);
        ++made;
    }
    surface.Unlock();
    molecules = std::move(fresh);
    count = newCount;
    return made;
}

std::uint32_t MelveEngine::RemoveMoleculesIn(std::int32_t x, std::int32_t y,
                                             std::int32_t diameter) {
    const std::uint64_t pixels = PixelCount();
    const std::uint32_t width = surface.Width;
    if (diameter < 1 || count == 0 || width == 0) return 0;
    const auto inside = [&](const Molecule& m) {
        return m.position < pixels &&
               InDisc(m.position % width, m.position / width, x, y, diameter);
    };
    surface.Lock();
    for (std::uint32_t i = count; i-- > 0;) {
        const Molecule& m = molecules[i];
        // A molecule not drawn yet (after a count change) covers nothing.
        if (inside(m) && surface.GetPixelValue(m.position) == m.pixel)
            surface.SetPixelValue(m.position, m.under);
    }
    surface.Unlock();
    Molecule* const first = molecules.get();
    Molecule* const last = std::remove_if(first, first + count, inside);
    const auto removed = static_cast<std::uint32_t>(first + count - last);
    count -= removed;
    return removed;
}

void MelveEngine::Resize(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t oldWidth = surface.Width;
    if (width < oldWidth || height < surface.Height) {
        KIVO_THROW(kSource, "Not implemented yet");
    }
    // The surface first: if it cannot grow, the molecules still match the old picture.
    surface.SetSize(width, height);
    if (oldWidth == 0) {
        return;
    }
    const std::uint32_t extra = width - oldWidth;
    for (std::uint32_t i = 0; i < count; ++i) {
        Molecule& m = molecules[i];
        m.position += (m.position / oldWidth) * extra;
    }
}

}  // namespace kivo
