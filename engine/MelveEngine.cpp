// The molecule engine: construction, colours, the molecule set, painting and resizing.
// The movement rules are in engine/Step.cpp, the game file in engine/GameFile.cpp.
#include "engine/MelveEngine.h"

#include <unistd.h>

#include <algorithm>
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

void MelveEngine::PaintOver(const std::function<void()>& paint) {
    const std::uint64_t pixels = PixelCount();
    const std::uint32_t mark = PaintMark();
    if (shownBefore_.size() < count) shownBefore_.resize(count);
    // Every pixel is read before any is marked, so molecules sharing a position all see the
    // picture's value rather than the mark.
    surface.Lock();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t position = molecules[i].position;
        if (position < pixels) shownBefore_[i] = surface.GetPixelValue(position);
    }
    if (paint) {
        // A molecule's pixel that still holds the mark afterwards was not painted, whatever
        // colour the paint and the molecule have.
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t position = molecules[i].position;
            if (position < pixels) surface.SetPixelValue(position, mark);
        }
    }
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
    moleculePixels_.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = molecules[i].pixel;
        if (moleculePixels_.empty() || moleculePixels_.back() != pixel)
            moleculePixels_.push_back(pixel);
    }
    std::sort(moleculePixels_.begin(), moleculePixels_.end());
    moleculePixels_.erase(std::unique(moleculePixels_.begin(), moleculePixels_.end()),
                          moleculePixels_.end());
    surface.Lock();
    // All reads before any molecule is drawn (shared positions, as above).
    for (std::uint32_t i = 0; i < count; ++i) {
        Molecule& m = molecules[i];
        if (m.position >= pixels) continue;
        if (painted) {
            const std::uint32_t now = surface.GetPixelValue(m.position);
            if (now != mark) {
                m.under = now;
                continue;
            }
        }
        // A pixel that showed no molecule's value showed the picture: the molecule was not
        // drawn there (or something other than a tool painted it), and the picture lies under it.
        const std::uint32_t before = shownBefore_[i];
        if (!std::binary_search(moleculePixels_.begin(), moleculePixels_.end(), before))
            m.under = before;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const Molecule& m = molecules[i];
        if (m.position < pixels) surface.SetPixelValue(m.position, m.pixel);
    }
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
