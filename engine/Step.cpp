// One frame of the liquid: every molecule in index order tries its moves and is redrawn.
//
// Two forms of the same rules: StepByTries makes the tries one after another through the
// surface's pixel operations (StepGeneric, the reference); StepByTable reads the four
// neighbours straight from the locked buffer of each depth and looks the move up (Step).
// Neighbours outside the surface (where the white frame was erased) are obstacles and are
// never read or written.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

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
    static constexpr bool kDirect = false;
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
    static constexpr bool kDirect = true;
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

// The column of a position by multiplication with a reciprocal of the width, which stays the
// same for the whole Step. Exact for every position and width below 2^32.
__extension__ typedef unsigned __int128 Wide;
class ColumnOf {
  public:
    explicit ColumnOf(std::uint64_t w) : reciprocal_(~std::uint64_t{0} / w + 1), w_(w) {}
    std::uint64_t operator()(std::uint64_t p) const {
        return static_cast<std::uint64_t>((static_cast<Wide>(reciprocal_ * p) * w_) >> 64);
    }

  private:
    std::uint64_t reciprocal_, w_;
};

// What the density scans of one Step have seen, per column. runs[c] holds for column c only if
// its stamp is the Step's: the pixels from top (exclusive, except that a scan starting at a
// 0 or 255 top stops there) down to bottom are neither 0 nor 255, and those from top
// (exclusive) down to same all hold value. Touch drops the run of a pixel before it changes,
// so a run never describes a pixel other than as it is.
template <class Run>
struct RunMemo {
    Run* runs;
    std::uint32_t stamp;
    ColumnOf column;

    void Touch(std::uint64_t p) const {
        Run& r = runs[column(p)];
        if (r.stamp == stamp && p >= r.top && p <= r.bottom) {
            r.stamp = 0;
        }
    }
};

// A scan up a column from s over pixels that are neither 0 nor 255. It stops at such a pixel
// (at), or when the next pixel would be at or above `limit` (at is then that pixel, not read);
// a limit of w - 1 lets it read up to row 1. value and same: the run of equal pixels just
// below `at` and its lowest position (same is at itself when the first pixel read stops it).
struct Scan {
    std::uint64_t at;
    bool stopped;
    bool empty;  // stopped at a 0 pixel
    std::uint32_t value;
    std::uint64_t same;
};

template <class Access>
Scan ScanUp(const Access& px, std::uint64_t s, std::uint64_t limit, std::uint64_t w) {
    std::uint64_t same = s;
    std::uint32_t value = 0;
    std::uint32_t v = px.Get(s);
    while (v != 0 && v != 255) {
        value = v;
        same = s;
        // Nearly all of a scan climbs through one run: only that comparison in the loop.
        do {
            s -= w;
        } while (s > limit && (v = px.Get(s)) == value);
        if (s <= limit) {
            return {s, false, false, value, same};
        }
    }
    return {s, true, v == 0, value, same};
}

// The answer of a run r for a scan from s inside it (r.top <= s <= r.bottom): the landing
// position, or p0.
template <class Run>
std::uint64_t JumpByRun(const Run& r, std::uint64_t s, std::uint32_t own, std::uint64_t p0) {
    if (!r.empty || s == r.top || (s <= r.same && own == r.value)) {
        return p0;  // stopped at 255 or row 1, or every pixel passed over equals own
    }
    return r.top;
}

// DensityJump answered from the runs of the Step where they cover the scan, extending or
// replacing the column's run otherwise. The same result as DensityJump.
template <class Access, class Run>
std::uint64_t DensityJump(const Access& px, std::uint64_t p0, std::uint64_t w,
                          const RunMemo<Run>& memo) {
    if (p0 < 3 * w) {
        return p0;  // the scan would start above row 1
    }
    const std::uint32_t own = px.Get(p0);
    const std::uint64_t s = p0 - 2 * w;
    Run& r = memo.runs[memo.column(p0)];
    const bool known = r.stamp == memo.stamp;
    if (known && s >= r.top && s <= r.bottom) {
        return JumpByRun(r, s, own, p0);
    }
    const bool below = known && s > r.bottom;
    const Scan scan = ScanUp(px, s, below ? r.bottom : w - 1, w);
    if (below && !scan.stopped) {  // reached the run: it now reaches down to s
        // The run of equal pixels below top grows when it reached bottom and continues in
        // the pixels scanned (or was empty: top was bottom).
        if (r.same == r.bottom && (r.top == r.bottom || scan.value == r.value)) {
            r.same = static_cast<std::uint32_t>(scan.same);
            r.value = scan.value;
        }
        r.bottom = static_cast<std::uint32_t>(s);
    } else {
        r.stamp = memo.stamp;
        r.top = static_cast<std::uint32_t>(scan.at);
        r.bottom = static_cast<std::uint32_t>(s);
        r.same = static_cast<std::uint32_t>(scan.same);
        r.value = scan.value;
        r.empty = scan.empty ? 1u : 0u;
    }
    return JumpByRun(r, s, own, p0);
}

// No runs: StepByTable scans every column afresh.
struct NoMemo {
    void Touch(std::uint64_t) const {}
};
template <class Access>
std::uint64_t DensityJump(const Access& px, std::uint64_t p0, std::uint64_t w, const NoMemo&) {
    return DensityJump(px, p0, w);
}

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

// A molecule that does not move: the sequence of a move onto its own pixel leaves under as
// stored and the pixel drawn. Only a pixel that held something else (another molecule, or the
// picture painted over it) changes.
template <class Access, class Memo>
void Redraw(const Access& px, Molecule& m, std::uint64_t p0, const Memo& memo) {
    if (m.under != Access::Stored(m.under)) [[unlikely]] {
        m.under = Access::Stored(m.under);
    }
    if (px.Get(p0) != Access::Stored(m.pixel)) [[unlikely]] {
        memo.Touch(p0);
    }
    px.Set(p0, m.pixel);
}

// The specialised form for a locked buffer: the four neighbours are read at once (reads have
// no effect, so this changes nothing but speed) and the move is looked up, not branched to.
template <class Access, class Pass, class Memo>
void StepByTable(Molecule* molecules, std::uint32_t count, Access px, Pass pass, const Rules& rules,
                 bool densities, std::uint64_t w, std::uint64_t h, const Memo& memo) {
    const std::uint64_t n = w * h;
    const std::uint64_t lastRowStart = h > 0 ? (h - 1) * w : 0;
    const std::uint64_t wrapDistance = h > 1 ? (h - 2) * w : 0;
    const std::uint64_t interior = n >= 2 * w ? n - 2 * w : 0;
    const std::int64_t sw = static_cast<std::int64_t>(w);
    const std::int64_t delta[6] = {0, sw, -1, 1, -sw, 0};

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
        std::uint64_t p = p0;
        if (free == 0) [[likely]] {
            // Most molecules of a pool can move nowhere (and a Light one there, with densities
            // on, rarely jumps): the frame only redraws them in place, which is what the full
            // sequence below leaves.
            if (!(densities && light) || (p = DensityJump(px, p0, w, memo)) == p0) [[likely]] {
                Redraw(px, m, p0, memo);
                continue;
            }
        } else {
            const bool onLeft = u == rules.left, onRight = u == rules.right;
            const Stand stand = u == rules.up         ? kOnUpPump
                                : (onLeft || onRight) ? kOnSidePump
                                                      : kOnOther;
            const Decision d = kDecisions.entries[stand][onLeft][onRight][free];
            if (d.jumpFirst && densities && light) {
                p = DensityJump(px, p0, w, memo);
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
                if (p == p0) {  // kStay (or a wrap onto itself on a three-row picture)
                    Redraw(px, m, p0, memo);
                    continue;
                }
            }
        }
        memo.Touch(p0);
        memo.Touch(p);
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
    StepByTries(molecules.get(), count, SurfaceAccess{surface}, RulePass{rules}, rules, densities,
                surface.Width, surface.Height);
}

void MelveEngine::Step() {
    const Rules rules{upPumpPixel,      leftPumpPixel,     rightPumpPixel, filterPixel,
                      lightFilterPixel, normalFilterPixel, filterOpen};
    const std::uint64_t w = surface.Width;
    const std::uint64_t h = surface.Height;
    void* pixels = surface.Pixels;

    // The runs of the density scans, for a picture tall enough to have scans and wide enough
    // to hold no more of them than pixels (a narrow picture's scans are short anyway).
    ColumnRun* runs = nullptr;
    if (densities && h >= 3 && w * sizeof(ColumnRun) <= w * h * (surface.Bpp / 8)) {
        if (columnRunsWidth_ != w) {
            columnRuns_.reset(new (std::nothrow) ColumnRun[w]());
            columnRunsWidth_ = columnRuns_ ? static_cast<std::uint32_t>(w) : 0;
            runStamp_ = 0;
        }
        if (columnRuns_) {
            if (++runStamp_ == 0) {  // stamps start again: none of the old ones may match
                std::fill_n(columnRuns_.get(), w, ColumnRun{});
                runStamp_ = 1;
            }
            runs = columnRuns_.get();
        }
    }
    const auto run = [&](auto access, auto pass) {
        if (runs != nullptr) {
            StepByTable(molecules.get(), count, access, pass, rules, densities, w, h,
                        RunMemo<ColumnRun>{runs, runStamp_, ColumnOf(w)});
        } else {
            StepByTable(molecules.get(), count, access, pass, rules, densities, w, h, NoMemo{});
        }
    };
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
                run(BufferAccess<std::uint8_t>{static_cast<std::uint8_t*>(pixels)},
                    TablePass{passTable_});
                return;
            }
            break;
        case 16:
            if (Usable<std::uint16_t>(pixels)) {
                run(BufferAccess<std::uint16_t>{static_cast<std::uint16_t*>(pixels)},
                    RulePass{rules});
                return;
            }
            break;
        case 32:
            if (Usable<std::uint32_t>(pixels)) {
                run(BufferAccess<std::uint32_t>{static_cast<std::uint32_t*>(pixels)},
                    RulePass{rules});
                return;
            }
            break;
        default:
            break;
    }
    StepGeneric();
}

}  // namespace kivo
