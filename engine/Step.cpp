// One frame of the liquid: every molecule in index order tries its moves and is redrawn.
//
// Two forms of the same rules: StepByTries makes the tries one after another through the
// surface's pixel operations (StepGeneric, the reference); StepByTable reads the four
// neighbours straight from the locked buffer of each depth and looks the move up (Step); with
// densities on it answers most density scans from a map of the scans that cannot jump.
// Neighbours outside the surface (where the white frame was erased) are obstacles and are
// never read or written.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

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
    // The value a pixel holds after storing v.
    static std::uint32_t Stored(std::uint32_t v) { return static_cast<Element>(v); }
    std::uint32_t Get(std::uint64_t i) const { return pixels[i]; }
    void Set(std::uint64_t i, std::uint32_t v) const { pixels[i] = static_cast<Element>(v); }
};

// Passability computed from the rules (generic form, 16 and 32 bits).
struct RulePass {
    const Rules& rules;
    unsigned Dir(std::uint8_t dir, std::uint32_t v, bool light) const {
        return rules.Allowed(v, light) & dir;
    }
    unsigned Mask(std::uint32_t down, std::uint32_t left, std::uint32_t right, std::uint32_t up,
                  bool light) const {
        return Dir(kDown, down, light) | Dir(kLeft, left, light) | Dir(kRight, right, light) |
               Dir(kUp, up, light);
    }
};

// 8 bits: passability looked up per kind, direction and value, each entry already reduced to
// its direction's bit, so that four lookups or-ed together give the molecule's free moves.
using PassTable = std::uint8_t[2][4][256];
struct TablePass {
    const PassTable& table;
    static int Index(std::uint8_t dir) { return std::countr_zero(static_cast<unsigned>(dir)); }
    unsigned Dir(std::uint8_t dir, std::uint32_t v, bool light) const {
        return table[light][Index(dir)][v & 0xFF];
    }
    unsigned Mask(std::uint32_t down, std::uint32_t left, std::uint32_t right, std::uint32_t up,
                  bool light) const {
        const auto& t = table[light];
        return t[0][down & 0xFF] | t[1][left & 0xFF] | t[2][right & 0xFF] | t[3][up & 0xFF];
    }
};

// The density jump of a Light molecule at p0 whose pixel above is blocked: scans up from two
// rows above over the column of other liquid. Returns the landing position, or p0.
template <class Access>
std::uint64_t DensityJump(const Access& px, std::uint64_t p0, std::uint64_t w) {
    const std::uint32_t own = px.Get(p0);
    if (p0 < 3 * w) {
        return p0;  // the scan would start above row 1
    }
    std::uint64_t s = p0 - 2 * w;
    bool allSame = true;
    for (;;) {
        const std::uint32_t v = px.Get(s);
        if (v == 0) {
            return allSame ? p0 : s;
        }
        if (v != own) {
            allSame = false;
        }
        if (v == 255 || s < 2 * w) {
            return p0;
        }
        s -= w;
    }
}

// Rows 2 and below of the jump map (JumpMap below) from the pixels, row by row: each entry
// needs only its pixel and the entry above it.
template <class Element>
[[gnu::always_inline]] inline void BuildJumpRowsOf(const Element* pixels, std::uint8_t* safe,
                                                   std::uint64_t w, std::uint64_t n,
                                                   std::uint32_t key) {
    const auto k = static_cast<Element>(key);
    const bool keyStops = k == 0 || k == 255;  // then no pixel is an own pixel
    for (std::uint64_t row = 2 * w; row < n; row += w) {
        const Element* __restrict v = pixels + row;
        const std::uint8_t* __restrict above = safe + row - w;
        std::uint8_t* __restrict out = safe + row;
        if (keyStops) {
            for (std::uint64_t x = 0; x < w; ++x) {
                out[x] = static_cast<std::uint8_t>(((v[x] == 0) | (v[x] == 255)) << 1);
            }
            continue;
        }
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::uint8_t stops = (v[x] == 0) | (v[x] == 255);
            const std::uint8_t own = (v[x] == k) & (above[x] != 0);
            out[x] = static_cast<std::uint8_t>((stops << 1) | own);
        }
    }
}

// The 8-bit picture, the one a game has, also in a form for wider vector units where the
// processor has them (the map is built once a frame over every pixel).
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target_clones("avx2", "default")]]
#endif
void BuildJumpRows(const std::uint8_t* pixels, std::uint8_t* safe, std::uint64_t w,
                   std::uint64_t n, std::uint32_t key) {
    BuildJumpRowsOf(pixels, safe, w, n, key);
}
void BuildJumpRows(const std::uint16_t* pixels, std::uint8_t* safe, std::uint64_t w,
                   std::uint64_t n, std::uint32_t key) {
    BuildJumpRowsOf(pixels, safe, w, n, key);
}
void BuildJumpRows(const std::uint32_t* pixels, std::uint8_t* safe, std::uint64_t w,
                   std::uint64_t n, std::uint32_t key) {
    BuildJumpRowsOf(pixels, safe, w, n, key);
}

// Which density scans cannot jump, kept for one Step over the whole picture. safe[q] != 0
// means: the scan from start q for a molecule whose own pixel is key passes only pixels equal
// to key before it stops (at 0, at 255, or after row 1), so it does not jump. 2 also means that
// q itself stops every scan (its pixel is 0 or 255, or q lies in row 0 or 1), so the entry does
// not depend on the pixels above; 1 means its pixel is key and the entry above is not 0. The
// map is built from the picture when the Step begins and brought up to date at each of the
// Step's own writes, so it never outlives the frame and no other writer has to know of it.
template <class Access>
struct JumpMap {
    static constexpr bool kActive = true;
    std::uint8_t* safe;
    std::uint32_t key;
    std::uint64_t w, n;

    static std::uint8_t Entry(std::uint32_t v, std::uint32_t key, std::uint8_t above) {
        const unsigned stops = static_cast<unsigned>(v == 0) | static_cast<unsigned>(v == 255);
        const unsigned own = static_cast<unsigned>(v == key) & static_cast<unsigned>(above != 0);
        return static_cast<std::uint8_t>(stops ? 2u : own);
    }

    // The whole map from the picture.
    void Build(const Access& px) const {
        const std::uint64_t top = std::min(n, 2 * w);
        std::fill(safe, safe + top, std::uint8_t{2});
        BuildJumpRows(px.pixels, safe, w, n, key);
    }

    // Whether the Light molecule at p0, its pixel above blocked and its own pixel showing
    // shown, certainly does not jump.
    bool CannotJump(std::uint32_t shown, std::uint64_t p0) const {
        if (p0 < 3 * w) {
            return true;  // the scan would start above row 1
        }
        return shown == key && safe[p0 - 2 * w] != 0;
    }

    // Stores v at q and updates the entries that depend on q's pixel.
    void Set(const Access& px, std::uint64_t q, std::uint32_t v) const {
        const std::uint32_t now = Access::Stored(v);
        if (px.Get(q) != now) {
            Store(px, q, now);
        }
    }
    // Stores the value now, which differs from the pixel's, at q and updates the map.
    void Store(const Access& px, std::uint64_t q, std::uint32_t now) const {
        px.Set(q, now);
        const std::uint8_t e = q < 2 * w ? std::uint8_t{2} : Entry(now, key, safe[q - w]);
        safe[q] = e;
        if (e == 0) {
            // Entries of 1 below rested on this one: clear them down to the next stop.
            for (std::uint64_t k = q + w; k < n && safe[k] == 1; k += w) {
                safe[k] = 0;
            }
        }
    }
};

// No map: the plain step, or a density step whose map could not be allocated.
template <class Access>
struct NoJumpMap {
    static constexpr bool kActive = false;
    bool CannotJump(std::uint32_t, std::uint64_t) const { return false; }
    void Set(const Access& px, std::uint64_t q, std::uint32_t v) const { px.Set(q, v); }
};

// The reference form: each try reads its neighbours when it is made, exactly in the order of
// the rules, through any pixel access.
template <class Access, class Pass>
void StepByTries(Molecule* molecules, std::uint32_t count, Access px, Pass pass, const Rules& rules,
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
            if (t >= n || !pass.Dir(kDown, px.Get(t), light)) {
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
            const bool leftFree = p0 >= 1 && pass.Dir(kLeft, px.Get(p0 - 1), light);
            const bool rightFree = p0 + 1 < n && pass.Dir(kRight, px.Get(p0 + 1), light);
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
            if (pass.Dir(kUp, px.Get(p0 - w), light)) {
                p = p0 - w;
                return true;
            }
            if (!densities || !light) {
                return false;
            }
            p = DensityJump(px, p0, w);
            return p != p0;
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

// The outcome of the tries for every combination of what the molecule stands on and which
// of its four neighbours it may enter, worked out once from the same rules.
enum Action : std::uint8_t { kStay, kMoveDown, kMoveLeft, kMoveRight, kMoveUp, kTieBreak };
struct Decision {
    Action action;   // the move made, assuming any density jump tried before it failed
    bool jumpFirst;  // TryUp finds the pixel above blocked before that: a jump may be tried
};
enum Stand { kOnUpPump, kOnSidePump, kOnOther };

constexpr Decision Decide(Stand stand, bool onLeftPump, bool onRightPump, unsigned free) {
    enum Try { Down, Side, Up };
    const Try orders[3][3] = {{Up, Side, Side}, {Side, Up, Down}, {Down, Side, Up}};
    const int tries = stand == kOnUpPump ? 2 : 3;
    bool jumpFirst = false;
    for (int k = 0; k < tries; ++k) {
        switch (orders[stand][k]) {
            case Down:
                if (free & kDown) {
                    return {kMoveDown, jumpFirst};
                }
                break;
            case Side: {
                const bool left = (free & kLeft) != 0, right = (free & kRight) != 0;
                if (left && right) {
                    return {kTieBreak, jumpFirst};
                }
                if (left && !onRightPump) {
                    return {kMoveLeft, jumpFirst};
                }
                if (right && !onLeftPump) {
                    return {kMoveRight, jumpFirst};
                }
                break;
            }
            case Up:
                if (free & kUp) {
                    return {kMoveUp, jumpFirst};
                }
                jumpFirst = true;
                break;
        }
    }
    return {kStay, jumpFirst};
}

struct DecisionTable {
    Decision entries[3][2][2][16];
    constexpr DecisionTable() : entries{} {
        for (int s = 0; s < 3; ++s) {
            for (int l = 0; l < 2; ++l) {
                for (int r = 0; r < 2; ++r) {
                    for (unsigned f = 0; f < 16; ++f) {
                        entries[s][l][r][f] = Decide(static_cast<Stand>(s), l != 0, r != 0, f);
                    }
                }
            }
        }
    }
};
constexpr DecisionTable kDecisions;

// The specialised form for a locked buffer: the four neighbours are read at once (reads have
// no effect, so this changes nothing but speed) and the move is looked up, not branched to.
template <class Access, class Pass, class Map>
void StepByTable(Molecule* molecules, std::uint32_t count, Access px, Pass pass, const Rules& rules,
                 bool densities, std::uint64_t w, std::uint64_t h, Map map) {
    const std::uint64_t n = w * h;
    const std::uint64_t lastRowStart = h > 0 ? (h - 1) * w : 0;
    const std::uint64_t wrapDistance = h > 1 ? (h - 2) * w : 0;
    const std::uint64_t interior = n >= 2 * w ? n - 2 * w : 0;
    const std::int64_t sw = static_cast<std::int64_t>(w);
    const std::int64_t delta[6] = {0, sw, -1, 1, -sw, 0};
    const std::uint32_t jumpFlag = densities ? 1u : 0u;  // Light molecules may jump

    for (std::uint32_t i = 0; i < count; ++i) {
        Molecule& m = molecules[i];
        const std::uint64_t p0 = m.position;
        const std::uint32_t u = m.under;
        const bool light = (m.flags & 1u) != 0;

        unsigned free;
        if (p0 - w < interior) [[likely]] {  // w <= p0 < n - w: all four neighbours exist
            free = pass.Mask(px.Get(p0 + w), px.Get(p0 - 1), px.Get(p0 + 1), px.Get(p0 - w), light);
        } else {
            if (p0 >= n) {
                continue;  // off the picture (a damaged position): left alone
            }
            free = 0;
            if (p0 + w < n) {
                free |= pass.Dir(kDown, px.Get(p0 + w), light);
            }
            if (p0 >= 1) {
                free |= pass.Dir(kLeft, px.Get(p0 - 1), light);
            }
            if (p0 + 1 < n) {
                free |= pass.Dir(kRight, px.Get(p0 + 1), light);
            }
            if (p0 >= w) {
                free |= pass.Dir(kUp, px.Get(p0 - w), light);
            }
        }
        const bool jumps = densities && light;
        if constexpr (Map::kActive) {
            // With the map, a blocked Light molecule whose scan cannot jump stays as well. A
            // molecule redrawn on the value its pixel shows writes nothing.
            if (free == 0) {
                const std::uint32_t shown = px.Get(p0);
                if (!jumps || map.CannotJump(shown, p0)) [[likely]] {
                    if (u != Access::Stored(u)) [[unlikely]] {
                        m.under = Access::Stored(u);
                    }
                    const std::uint32_t drawn = Access::Stored(m.pixel);
                    if (shown != drawn) [[unlikely]] {
                        map.Store(px, p0, drawn);
                    }
                    continue;
                }
            }
        } else if ((free | (m.flags & jumpFlag)) == 0) [[likely]] {
            // Most molecules of a pool can move nowhere: the frame only redraws them in
            // place, which is what the full sequence below leaves.
            if (u != Access::Stored(u)) [[unlikely]] {
                m.under = Access::Stored(u);
            }
            px.Set(p0, m.pixel);
            continue;
        }

        const bool onLeft = u == rules.left, onRight = u == rules.right;
        const Stand stand = u == rules.up         ? kOnUpPump
                            : (onLeft || onRight) ? kOnSidePump
                                                  : kOnOther;
        const Decision d = kDecisions.entries[stand][onLeft][onRight][free];
        std::uint64_t p = p0;
        if (d.jumpFirst && jumps && !map.CannotJump(px.Get(p0), p0)) {
            p = DensityJump(px, p0, w);
        }
        if (p == p0) {
            if (d.action == kTieBreak) {
                const std::uint32_t reg = TieBreakReg.load(std::memory_order_relaxed);
                const std::uint32_t high = reg >> 31;
                TieBreakReg.store((reg << 1) ^ (0x1D872B41u & (0u - high)),
                                  std::memory_order_relaxed);
                p = p0 - 1 + 2 * high;
            } else {
                p = p0 + static_cast<std::uint64_t>(delta[d.action]);
                if (d.action == kMoveDown && p > lastRowStart) {
                    p -= wrapDistance;
                }
            }
        }
        map.Set(px, p0, u);
        m.under = px.Get(p);
        map.Set(px, p, m.pixel);
        m.position = static_cast<std::uint32_t>(p);
    }
}

// The molecule whose pixel keys the jump map: the one of the previous frame while it is still
// Light, else the first Light molecule. Where there is none, the next 63 frames do without the
// map rather than search again (a game of Normal molecules only, with densities on, would
// otherwise pass over every molecule twice a frame).
const Molecule* KeyMolecule(const Molecule* molecules, std::uint32_t count, std::uint32_t& key,
                            std::uint32_t& wait) {
    if (key < count && (molecules[key].flags & 1u) != 0) {
        return molecules + key;
    }
    if (wait > 0) {
        --wait;
        return nullptr;
    }
    const Molecule* found = std::find_if(molecules, molecules + count,
                                         [](const Molecule& m) { return (m.flags & 1u) != 0; });
    if (found == molecules + count) {
        wait = 63;
        return nullptr;
    }
    key = static_cast<std::uint32_t>(found - molecules);
    return found;
}

// The specialised form over one depth's buffer: with densities on and a Light molecule to
// key the map on, through a jump map built for this frame (kept in store between frames so
// that a frame allocates nothing once it has grown); otherwise, or where the map cannot be
// allocated, without one.
template <class Element, class Pass>
void StepBuffer(Molecule* molecules, std::uint32_t count, Element* pixels, Pass pass,
                const Rules& rules, bool densities, std::uint64_t w, std::uint64_t h,
                std::vector<std::uint8_t>& store, std::uint32_t& key, std::uint32_t& keyWait) {
    const BufferAccess<Element> px{pixels};
    const std::uint64_t n = w * h;
    if (densities && n >= 3 * w) {
        // The map is kept for the pixel value of one Light molecule; Light molecules showing
        // any other value are scanned as before.
        const Molecule* keyed = KeyMolecule(molecules, count, key, keyWait);
        bool ready = keyed != nullptr;
        if (ready && store.size() < n) {
            try {
                store.resize(n);
            } catch (const std::bad_alloc&) {
                ready = false;
            }
        }
        if (ready) {
            const JumpMap<BufferAccess<Element>> map{
                store.data(), BufferAccess<Element>::Stored(keyed->pixel), w, n};
            map.Build(px);
            StepByTable(molecules, count, px, pass, rules, densities, w, h, map);
            return;
        }
    }
    StepByTable(molecules, count, px, pass, rules, densities, w, h,
                NoJumpMap<BufferAccess<Element>>{});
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
    StepByTries(molecules.get(), count, SurfaceAccess{surface}, RulePass{rules}, rules, densities,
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
                    for (int light = 0; light < 2; ++light) {
                        for (std::uint32_t v = 0; v < 256; ++v) {
                            const std::uint8_t allowed = rules.Allowed(v, light != 0);
                            for (int d = 0; d < 4; ++d) {
                                passTable_[light][d][v] = allowed & (1u << d);
                            }
                        }
                    }
                    std::copy(key, key + 7, tableKey_);
                    tableValid_ = true;
                }
                StepBuffer(molecules.get(), count, static_cast<std::uint8_t*>(pixels),
                           TablePass{passTable_}, rules, densities, w, h, jumpSafe_, jumpKey_,
                           jumpKeyWait_);
                return;
            }
            break;
        case 16:
            if (Usable<std::uint16_t>(pixels)) {
                StepBuffer(molecules.get(), count, static_cast<std::uint16_t*>(pixels),
                           RulePass{rules}, rules, densities, w, h, jumpSafe_, jumpKey_,
                           jumpKeyWait_);
                return;
            }
            break;
        case 32:
            if (Usable<std::uint32_t>(pixels)) {
                StepBuffer(molecules.get(), count, static_cast<std::uint32_t*>(pixels),
                           RulePass{rules}, rules, densities, w, h, jumpSafe_, jumpKey_,
                           jumpKeyWait_);
                return;
            }
            break;
        default:
            break;
    }
    StepGeneric();
}

}  // namespace kivo
