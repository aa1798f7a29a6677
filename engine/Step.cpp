// One frame of the liquid: every molecule in index order tries its moves and is redrawn.
//
// One template carries the rules; it is instantiated with the surface's generic pixel
// operations and with direct access to the locked buffer of each depth. Neighbours outside
// the surface (where the white frame was erased) are obstacles and are never read or written.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/MelveEngine.h"
#include "surface/PixelSurface.h"

namespace kivo {

std::atomic<std::uint32_t> TieBreakReg{kTieBreakInitial};

namespace {

// Directions in which a molecule may enter a pixel.
enum : std::uint8_t { kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kAll = 15 };

struct Rules {
    std::uint32_t up, left, right, filter, lightFilter, normalFilter;
    bool filterOpen;

    // The directions from which a molecule of the given kind may enter a pixel of value v.
    // A value equal to several special values is allowed whatever any of them allows.
    std::uint8_t Allowed(std::uint32_t v, bool light) const {
        const std::uint32_t ownFilter = light ? normalFilter : lightFilter;
        std::uint8_t allowed = 0;
        if (v == 0 || v == ownFilter || (filterOpen && v == filter)) {
            allowed = kAll;
        }
        if (v == up) {
            allowed |= kLeft | kRight | kUp;
        }
        if (v == left) {
            allowed |= kDown | kLeft | kUp;
        }
        if (v == right) {
            allowed |= kDown | kRight | kUp;
        }
        return allowed;
    }
};

// Pixel access through the surface's own operations.
struct SurfaceAccess {
    PixelSurface& surface;
    std::uint32_t Get(std::uint64_t i) const {
        return surface.GetPixelValue(static_cast<std::uint32_t>(i));
    }
    void Set(std::uint64_t i, std::uint32_t v) const {
        surface.SetPixelValue(static_cast<std::uint32_t>(i), v);
    }
};

// Pixel access straight into the locked buffer of one depth.
template <class Element>
struct BufferAccess {
    Element* pixels;
    std::uint32_t Get(std::uint64_t i) const { return pixels[i]; }
    void Set(std::uint64_t i, std::uint32_t v) const { pixels[i] = static_cast<Element>(v); }
};

struct RulePass {
    const Rules& rules;
    std::uint8_t operator()(std::uint32_t v, bool light) const { return rules.Allowed(v, light); }
};

// 8-bit surfaces: the rules looked up per value.
struct TablePass {
    const std::uint8_t (&table)[2][256];
    std::uint8_t operator()(std::uint32_t v, bool light) const { return table[light][v & 0xFF]; }
};

template <class Access, class Pass>
void StepAll(Molecule* molecules, std::uint32_t count, Access px, Pass pass, const Rules& rules,
             bool densities, std::uint64_t w, std::uint64_t h) {
    const std::uint64_t n = w * h;
    const std::uint64_t lastRowStart = h > 0 ? (h - 1) * w : 0;
    const std::uint64_t wrapDistance = h > 1 ? (h - 2) * w : 0;

    for (std::uint32_t i = 0; i < count; ++i) {
        Molecule& m = molecules[i];
        const std::uint64_t p0 = m.position;
        if (p0 >= n) {
            continue;  // off the picture (a damaged position): left alone
        }
        const std::uint32_t u = m.under;
        const bool light = (m.flags & 1u) != 0;
        std::uint64_t p = p0;

        const auto tryDown = [&]() -> bool {
            std::uint64_t t = p0 + w;
            if (t >= n || !(pass(px.Get(t), light) & kDown)) {
                return false;
            }
            // Entering the bottom row (but at its first pixel) wraps to row 1, same column.
            if (t > lastRowStart) {
                t -= wrapDistance;
            }
            p = t;
            return true;
        };
        const auto trySideways = [&]() -> bool {
            const bool leftFree = p0 >= 1 && (pass(px.Get(p0 - 1), light) & kLeft);
            const bool rightFree = p0 + 1 < n && (pass(px.Get(p0 + 1), light) & kRight);
            if (leftFree && rightFree) {
                std::uint32_t reg = TieBreakReg.load(std::memory_order_relaxed);
                if (reg & 0x80000000u) {
                    reg = (reg << 1) ^ 0x1D872B41u;
                    p = p0 + 1;
                } else {
                    reg <<= 1;
                    p = p0 - 1;
                }
                TieBreakReg.store(reg, std::memory_order_relaxed);
                return true;
            }
            if (leftFree) {
                if (u == rules.right) {
                    return false;
                }
                p = p0 - 1;
                return true;
            }
            if (rightFree) {
                if (u == rules.left) {
                    return false;
                }
                p = p0 + 1;
                return true;
            }
            return false;
        };
        const auto tryUp = [&]() -> bool {
            if (p0 < w) {
                return false;
            }
            if (pass(px.Get(p0 - w), light) & kUp) {
                p = p0 - w;
                return true;
            }
            if (!densities || !light) {
                return false;
            }
            // Density jump: scan up from two rows above, over the column of other liquid.
            const std::uint32_t own = px.Get(p0);
            if (p0 < 3 * w) {
                return false;  // the scan would start above row 1
            }
            std::uint64_t s = p0 - 2 * w;
            bool allSame = true;
            for (;;) {
                const std::uint32_t v = px.Get(s);
                if (v == 0) {
                    if (allSame) {
                        return false;
                    }
                    p = s;
                    return true;
                }
                if (v != own) {
                    allSame = false;
                }
                if (v == 255 || s < 2 * w) {
                    return false;
                }
                s -= w;
            }
        };

        if (u == rules.up) {
            tryUp() || trySideways();
        } else if (u == rules.left || u == rules.right) {
            trySideways() || tryUp() || tryDown();
        } else {
            tryDown() || trySideways() || tryUp();
        }
        px.Set(p0, u);
        m.under = px.Get(p);
        px.Set(p, m.pixel);
        m.position = static_cast<std::uint32_t>(p);
    }
}

template <class Element>
bool Usable(const void* pixels) {
    return pixels != nullptr && std::endian::native == std::endian::little &&
           reinterpret_cast<std::uintptr_t>(pixels) % alignof(Element) == 0;
}

}  // namespace

void MelveEngine::StepGeneric() {
    const Rules rules{upPumpPixel,      leftPumpPixel,     rightPumpPixel, filterPixel,
                      lightFilterPixel, normalFilterPixel, filterOpen};
    StepAll(molecules.get(), count, SurfaceAccess{surface}, RulePass{rules}, rules, densities,
            surface.Width, surface.Height);
}

void MelveEngine::Step() {
    const Rules rules{upPumpPixel,      leftPumpPixel,     rightPumpPixel, filterPixel,
                      lightFilterPixel, normalFilterPixel, filterOpen};
    const std::uint64_t w = surface.Width;
    const std::uint64_t h = surface.Height;
    void* pixels = surface.Pixels;
    switch (surface.Bpp) {
        case 8:
            if (Usable<std::uint8_t>(pixels)) {
                const std::uint32_t key[7] = {rules.up,
                                              rules.left,
                                              rules.right,
                                              rules.filter,
                                              rules.lightFilter,
                                              rules.normalFilter,
                                              rules.filterOpen ? 1u : 0u};
                if (!tableValid_ || !std::equal(key, key + 7, tableKey_)) {
                    for (std::uint32_t v = 0; v < 256; ++v) {
                        passTable_[0][v] = rules.Allowed(v, false);
                        passTable_[1][v] = rules.Allowed(v, true);
                    }
                    std::copy(key, key + 7, tableKey_);
                    tableValid_ = true;
                }
                StepAll(molecules.get(), count,
                        BufferAccess<std::uint8_t>{static_cast<std::uint8_t*>(pixels)},
                        TablePass{passTable_}, rules, densities, w, h);
                return;
            }
            break;
        case 16:
            if (Usable<std::uint16_t>(pixels)) {
                StepAll(molecules.get(), count,
                        BufferAccess<std::uint16_t>{static_cast<std::uint16_t*>(pixels)},
                        RulePass{rules}, rules, densities, w, h);
                return;
            }
            break;
        case 32:
            if (Usable<std::uint32_t>(pixels)) {
                StepAll(molecules.get(), count,
                        BufferAccess<std::uint32_t>{static_cast<std::uint32_t*>(pixels)},
                        RulePass{rules}, rules, densities, w, h);
                return;
            }
            break;
        default:
            break;
    }
    StepGeneric();
}

}  // namespace kivo
