// The raster drawing layer: pens, stock objects, colour conversion and RasterContext.
//
// Choices this file makes (see also docs/raster.md):
// - A one-pixel line is Bresenham's: step i of n = max(|dx|, |dy|) paints the major coordinate
//   start + i and the minor coordinate start + round(i * dminor / n), halves rounded towards the
//   end point; steps 0 .. n-1 are painted, so the end point is excluded.
// - A wider line of width w paints every pixel whose centre lies within w / 2 of the segment
//   (both ends capped by half discs). Odd widths are exactly w pixels thick across an axis-aligned
//   line; an even width is w + 1 thick there, since a stroke symmetric about a line through pixel
//   centres covers an odd number of rows. A wide line whose two ends coincide paints a round dot
//   of diameter w centred on the point.
// - Coordinates of any size are clipped arithmetically before pixels are visited, so a line's cost
//   is bounded by the pixels it can touch on the surface.
#include "platform/Gdi.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/BitmapFont.h"

namespace kivo::platform {
namespace {

__extension__ typedef __int128 Int128;
using Real = long double;

constexpr GdiObject kWhitePen{GdiKind::Pen, PS_SOLID, 1, 0xFFFFFF, true};
constexpr GdiObject kSystemFont{GdiKind::Font, PS_SOLID, 1, 0x000000, true};
constexpr GdiHandle kWhitePenHandle{1};
constexpr GdiHandle kSystemFontHandle{2};

// Every pen made by CreatePen and not yet deleted, by handle value. Values are counted up from
// above the stock objects' and never given out twice. Deliberately never destroyed, so that
// pens may be deleted during static destruction.
struct PenRegistry {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, GdiObject> live;
    std::uint64_t next = 3;
};
PenRegistry& Registry() {
    static PenRegistry* registry = new PenRegistry;
    return *registry;
}

// The width and colour of a pen that is still alive; false for a deleted or foreign object.
bool ReadPen(GdiHandle pen, int& width, Colour& colour) {
    const std::optional<GdiObject> object = ObjectOf(pen);
    if (!object || object->kind != GdiKind::Pen) return false;
    width = object->width;
    colour = object->colour;
    return true;
}

// The game's 3-3-2 palette, used at 8 bits when a caller passes no palette.
const PaletteEntry* DefaultPalette() {
    static const auto* palette = [] {
        auto* p = new PaletteEntry[256];
        for (int i = 0; i < 256; ++i) {
            p[i].red = static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7);
            p[i].green = static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7);
            p[i].blue = static_cast<std::uint8_t>((i & 3) * 255 / 3);
            p[i].flags = PC_NOCOLLAPSE;
            if (i < 10 || i >= 246) {
                p[i].red = static_cast<std::uint8_t>(i);
                p[i].flags = PC_EXPLICIT;
            }
        }
        return p;
    }();
    return palette;
}

bool ValidBpp(int bpp) {
    return bpp == 8 || bpp == 16 || bpp == 32;
}

std::uint32_t LoadValue(const std::uint8_t* base, int bpp, std::size_t index) {
    switch (bpp) {
        case 8:
            return base[index];
        case 16: {
            const std::uint8_t* p = base + index * 2;
            return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
        }
        default: {
            const std::uint8_t* p = base + index * 4;
            return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                   (static_cast<std::uint32_t>(p[2]) << 16) |
                   (static_cast<std::uint32_t>(p[3]) << 24);
        }
    }
}

void StoreValueAt(std::uint8_t* base, int bpp, std::size_t index, std::uint32_t value) {
    switch (bpp) {
        case 8:
            base[index] = static_cast<std::uint8_t>(value);
            break;
        case 16: {
            std::uint8_t* p = base + index * 2;
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>(value >> 8);
            break;
        }
        default: {
            std::uint8_t* p = base + index * 4;
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>(value >> 8);
            p[2] = static_cast<std::uint8_t>(value >> 16);
            p[3] = static_cast<std::uint8_t>(value >> 24);
            break;
        }
    }
}

// Paints one pixel span [x0, x1] of row y (already clipped).
void FillSpan(std::uint8_t* base, int bpp, std::int64_t width, std::int64_t y, std::int64_t x0,
              std::int64_t x1, std::uint32_t value) {
    const auto row = static_cast<std::size_t>(y * width);
    if (bpp == 8) {
        std::memset(base + row + static_cast<std::size_t>(x0), static_cast<int>(value & 0xFF),
                    static_cast<std::size_t>(x1 - x0 + 1));
        return;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
        StoreValueAt(base, bpp, row + static_cast<std::size_t>(x), value);
}

bool Drawable(const RasterContext& rc) {
    return rc.Pixels() != nullptr && ValidBpp(rc.Bpp());
}

std::int64_t FloorClamp(Real v, std::int64_t lo, std::int64_t hi) {
    if (!(v >= static_cast<Real>(lo))) return lo;  // also NaN
    if (v >= static_cast<Real>(hi)) return hi;
    return static_cast<std::int64_t>(std::floor(v));
}
std::int64_t CeilClamp(Real v, std::int64_t lo, std::int64_t hi) {
    if (!(v >= static_cast<Real>(lo))) return lo;
    if (v >= static_cast<Real>(hi)) return hi;
    return static_cast<std::int64_t>(std::ceil(v));
}

// A small direct-mapped cache of colour → value conversions for blits between depths.
class ConversionCache {
  public:
    ConversionCache(int bpp, const PaletteEntry* palette) : bpp_(bpp), palette_(palette) {}
    std::uint32_t Convert(Colour colour) {
        colour &= 0xFFFFFF;
        Slot& slot = slots_[(colour ^ (colour >> 11) ^ (colour >> 19)) & (kSlots - 1)];
        if (!slot.used || slot.colour != colour) {
            slot.used = true;
            slot.colour = colour;
            slot.value = ColourToValue(colour, bpp_, palette_);
        }
        return slot.value;
    }

  private:
    static constexpr std::size_t kSlots = 4096;
    struct Slot {
        bool used = false;
        Colour colour = 0;
        std::uint32_t value = 0;
    };
    int bpp_;
    const PaletteEntry* palette_;
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

}  // namespace

// ---- Objects -------------------------------------------------------------------------------

GdiHandle CreatePen(int style, int width, Colour colour) {
    if (style != PS_SOLID) {
        errno = EINVAL;
        return nullptr;
    }
    PenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const GdiHandle pen{registry.next++};
    registry.live.emplace(pen.Value(), GdiObject{GdiKind::Pen, PS_SOLID, width, colour, false});
    return pen;
}

bool DeleteObject(GdiHandle object) {
    if (!object) {
        errno = EINVAL;
        return false;
    }
    if (object == kWhitePenHandle || object == kSystemFontHandle) return true;
    PenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.live.erase(object.Value()) == 0) {
        errno = EINVAL;  // not ours, or deleted already
        return false;
    }
    return true;
}

GdiHandle GetStockObject(int which) {
    switch (which) {
        case WHITE_PEN:
            return kWhitePenHandle;
        case SYSTEM_FONT:
            return kSystemFontHandle;
        default:
            errno = EINVAL;
            return nullptr;
    }
}

std::optional<GdiObject> ObjectOf(GdiHandle object) {
    if (object == kWhitePenHandle) return kWhitePen;
    if (object == kSystemFontHandle) return kSystemFont;
    if (!object) return std::nullopt;
    PenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.live.find(object.Value());
    if (found == registry.live.end()) return std::nullopt;
    return found->second;
}

// ---- Colour conversion ---------------------------------------------------------------------

std::uint32_t ColourToValue(Colour colour, int bpp, const PaletteEntry* palette) {
    const int r = RedOf(colour);
    const int g = GreenOf(colour);
    const int b = BlueOf(colour);
    switch (bpp) {
        case 8: {
            const PaletteEntry* pal = palette != nullptr ? palette : DefaultPalette();
            int best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            for (int i = 0; i < 256; ++i) {
                const int dr = r - pal[i].red;
                const int dg = g - pal[i].green;
                const int db = b - pal[i].blue;
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                    if (distance == 0) break;
                }
            }
            return static_cast<std::uint32_t>(best);
        }
        case 16:
            return (static_cast<std::uint32_t>(r >> 3) << 11) |
                   (static_cast<std::uint32_t>(g >> 2) << 5) | static_cast<std::uint32_t>(b >> 3);
        case 32:
            return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
                   static_cast<std::uint32_t>(b);
        default:
            return 0;
    }
}

Colour ValueToColour(std::uint32_t value, int bpp, const PaletteEntry* palette) {
    switch (bpp) {
        case 8: {
            const PaletteEntry* pal = palette != nullptr ? palette : DefaultPalette();
            const PaletteEntry& e = pal[value & 0xFF];
            return MakeColour(e.red, e.green, e.blue);
        }
        case 16: {
            const std::uint32_t r5 = (value >> 11) & 31;
            const std::uint32_t g6 = (value >> 5) & 63;
            const std::uint32_t b5 = value & 31;
            return MakeColour(static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2)),
                              static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4)),
                              static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2)));
        }
        case 32:
            return MakeColour(static_cast<std::uint8_t>(value >> 16),
                              static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value));
        default:
            return CLR_INVALID;
    }
}

// ---- DrawingContext ------------------------------------------------------------------------

GdiHandle DrawingContext::SelectObject(GdiHandle object) {
    const std::optional<GdiObject> known = ObjectOf(object);
    if (!known) {  // null, deleted or never made here
        errno = EINVAL;
        return nullptr;
    }
    GdiHandle previous;
    if (known->kind == GdiKind::Font) {
        previous = font_;
        font_ = object;
    } else {
        previous = pen_;
        pen_ = object;
    }
    return previous;
}

bool DrawingContext::MoveToEx(std::int32_t x, std::int32_t y, Point* previous) {
    if (const auto* raster = dynamic_cast<const RasterContext*>(this);
        raster != nullptr && !Drawable(*raster)) {
        errno = EINVAL;
        return false;
    }
    if (previous != nullptr) *previous = current_;
    current_ = Point{x, y};
    return true;
}

// ---- RasterContext -------------------------------------------------------------------------

RasterContext::RasterContext(void* pixels, std::int32_t width, std::int32_t height, int bpp,
                             const PaletteEntry* palette)
    : pixels_(pixels),
      width_(width),
      height_(height),
      bpp_(bpp),
      palette_(palette != nullptr ? palette : DefaultPalette()) {
    if (pixels_ == nullptr || !ValidBpp(bpp_) || width_ < 0 || height_ < 0) {
        width_ = 0;
        height_ = 0;
    }
}

int RasterContext::GetDeviceCaps(int index) {
    if (index == BITSPIXEL) return bpp_;
    return 0;
}

std::uint32_t RasterContext::ValueAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return LoadValue(static_cast<const std::uint8_t*>(pixels_), bpp_,
                     static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x));
}

void RasterContext::StoreValue(std::int32_t x, std::int32_t y, std::uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    StoreValueAt(static_cast<std::uint8_t*>(pixels_), bpp_,
                 static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(x),
                 value);
}

Colour RasterContext::GetPixel(std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    return ValueToColour(ValueAt(x, y), bpp_, palette_);
}

Colour RasterContext::SetPixel(std::int32_t x, std::int32_t y, Colour colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    const std::uint32_t value = ColourToValue(colour, bpp_, palette_);
    StoreValue(x, y, value);
    return ValueToColour(value, bpp_, palette_);
}

namespace {

// A one-pixel line from (x0, y0) towards (x1, y1), the end excluded, clipped to w × h.
void ThinLine(std::uint8_t* base, int bpp, std::int64_t w, std::int64_t h, std::int64_t x0,
              std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t value) {
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const std::int64_t n = std::max(adx, ady);
    if (n == 0) return;
    const bool xMajor = adx >= ady;
    const std::int64_t major0 = xMajor ? x0 : y0;
    const std::int64_t minor0 = xMajor ? y0 : x0;
    const std::int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t dMinor = xMajor ? ady : adx;
    const std::int64_t majorLimit = xMajor ? w : h;
    const std::int64_t minorLimit = xMajor ? h : w;

    // Steps whose major coordinate lies on the surface.
    std::int64_t first = 0;
    std::int64_t last = n - 1;
    if (majorStep > 0) {
        first = std::max(first, -major0);
        last = std::min(last, majorLimit - 1 - major0);
    } else {
        first = std::max(first, major0 - (majorLimit - 1));
        last = std::min(last, major0);
    }
    if (first > last) return;

    // minor(i) = minor0 + minorStep * floor((2 i dMinor + n) / 2n), kept as quotient + remainder.
    const std::int64_t twoN = 2 * n;
    const Int128 numerator = static_cast<Int128>(2) * first * dMinor + n;
    std::int64_t q = static_cast<std::int64_t>(numerator / twoN);
    std::int64_t rem = static_cast<std::int64_t>(numerator % twoN);
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t minor = minor0 + minorStep * q;
        if (minor >= 0 && minor < minorLimit) {
            const std::int64_t major = major0 + majorStep * i;
            const std::int64_t px = xMajor ? major : minor;
            const std::int64_t py = xMajor ? minor : major;
            StoreValueAt(base, bpp, static_cast<std::size_t>(py * w + px), value);
        } else if ((minorStep > 0 && minor >= minorLimit) || (minorStep < 0 && minor < 0)) {
            break;  // the line has left the surface for good
        }
        rem += 2 * dMinor;
        if (rem >= twoN) {
            rem -= twoN;
            ++q;
        }
    }
}

// The geometry of a wide stroke: the segment A-B (possibly clipped) and the radius.
struct Stroke {
    Real ax, ay, bx, by, r;
};

// The x interval where row y meets the capsule of s, widened by a pixel on each side (the
// caller trims it with the exact test and extends it if rounding cut it short).
bool RowEstimate(const Stroke& s, Real y, Real& lo, Real& hi) {
    const Real r = s.r * (1 + 1e-9L) + 1e-3L;  // a little generous against rounding
    lo = std::numeric_limits<Real>::infinity();
    hi = -lo;
    auto disc = [&](Real cx, Real cy) {
        const Real d = y - cy;
        if (d * d <= r * r) {
            const Real half = std::sqrt(r * r - d * d);
            lo = std::min(lo, cx - half);
            hi = std::max(hi, cx + half);
        }
    };
    disc(s.ax, s.ay);
    disc(s.bx, s.by);
    const Real dx = s.bx - s.ax;
    const Real dy = s.by - s.ay;
    const Real len2 = dx * dx + dy * dy;
    if (len2 > 0) {
        const Real len = std::sqrt(len2);
        const Real inf = std::numeric_limits<Real>::infinity();
        Real l1 = -inf, h1 = inf, l2 = -inf, h2 = inf;
        const Real ry = y - s.ay;
        // Projection s(x) = (x - ax) dx + ry dy in [0, len2].
        if (dx != 0) {
            const Real p = (0 - ry * dy) / dx;
            const Real q = (len2 - ry * dy) / dx;
            l1 = s.ax + std::min(p, q);
            h1 = s.ax + std::max(p, q);
        } else if (!(ry * dy >= 0 && ry * dy <= len2)) {
            l1 = inf;
            h1 = -inf;
        }
        // Cross c(x) = (x - ax) dy - ry dx in [-r len, r len].
        if (dy != 0) {
            const Real p = (-r * len + ry * dx) / dy;
            const Real q = (r * len + ry * dx) / dy;
            l2 = s.ax + std::min(p, q);
            h2 = s.ax + std::max(p, q);
        } else if (!(std::fabs(ry * dx) <= r * len)) {
            l2 = inf;
            h2 = -inf;
        }
        const Real bl = std::max(l1, l2);
        const Real bh = std::min(h1, h2);
        if (bl <= bh) {
            lo = std::min(lo, bl);
            hi = std::max(hi, bh);
        }
    }
    if (!(lo <= hi)) return false;
    lo -= 1;
    hi += 1;
    return true;
}

// Fills every row of the stroke: the estimate of RowEstimate, trimmed by the exact test inside.
template <typename Inside>
void FillStroke(std::uint8_t* base, int bpp, std::int64_t w, std::int64_t h, const Stroke& s,
                Inside inside, std::uint32_t value) {
    if (w <= 0 || h <= 0) return;
    const Real r = s.r + 2;
    const std::int64_t yFirst = FloorClamp(std::min(s.ay, s.by) - r, 0, h - 1);
    const std::int64_t yLast = CeilClamp(std::max(s.ay, s.by) + r, -1, h - 1);
    for (std::int64_t y = yFirst; y <= yLast; ++y) {
        Real lo, hi;
        if (!RowEstimate(s, static_cast<Real>(y), lo, hi)) continue;
        std::int64_t x0 = CeilClamp(lo, 0, w);
        std::int64_t x1 = FloorClamp(hi, -1, w - 1);
        while (x0 <= x1 && !inside(x0, y)) ++x0;
        while (x1 >= x0 && !inside(x1, y)) --x1;
        if (x0 > x1) continue;
        // The estimate is generous; still, never stop short of the real interval.
        while (x0 > 0 && inside(x0 - 1, y)) --x0;
        while (x1 < w - 1 && inside(x1 + 1, y)) ++x1;
        FillSpan(base, bpp, w, y, x0, x1, value);
    }
}

// Liang-Barsky: clips the segment to the rectangle [xmin, xmax] x [ymin, ymax]; false if it misses.
bool ClipSegment(Real& x0, Real& y0, Real& x1, Real& y1, Real xmin, Real ymin, Real xmax,
                 Real ymax) {
    Real t0 = 0, t1 = 1;
    const Real dx = x1 - x0;
    const Real dy = y1 - y0;
    const Real p[4] = {-dx, dx, -dy, dy};
    const Real q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const Real t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const Real nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    const Real nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

void WideLine(std::uint8_t* base, int bpp, std::int64_t w, std::int64_t h, std::int64_t x0,
              std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
              std::uint32_t value) {
    constexpr std::int64_t kExact = std::int64_t{1} << 24;
    const auto small = [](std::int64_t v) { return v >= -kExact && v <= kExact; };
    if (small(x0) && small(y0) && small(x1) && small(y1) && width <= kExact) {
        // Exact integer geometry: a pixel P is inside when 4 dist(P, AB)^2 <= width^2.
        const Int128 dx = x1 - x0;
        const Int128 dy = y1 - y0;
        const Int128 len2 = dx * dx + dy * dy;
        const Int128 w2 = static_cast<Int128>(width) * width;
        auto inside = [&](std::int64_t px, std::int64_t py) {
            const Int128 ax = px - x0;
            const Int128 ay = py - y0;
            const Int128 s = ax * dx + ay * dy;
            if (s <= 0) return 4 * (ax * ax + ay * ay) <= w2;
            if (s >= len2) {
                const Int128 bx = px - x1;
                const Int128 by = py - y1;
                return 4 * (bx * bx + by * by) <= w2;
            }
            const Int128 cross = ax * dy - ay * dx;
            return 4 * cross * cross <= w2 * len2;
        };
        const Stroke s{static_cast<Real>(x0), static_cast<Real>(y0), static_cast<Real>(x1),
                       static_cast<Real>(y1), static_cast<Real>(width) / 2};
        FillStroke(base, bpp, w, h, s, inside, value);
        return;
    }
    // Far-away coordinates: clip the segment to the surface grown by more than the radius (no
    // pixel of the surface is within reach of the parts cut off), then measure in long double.
    Stroke s{static_cast<Real>(x0), static_cast<Real>(y0), static_cast<Real>(x1),
             static_cast<Real>(y1), static_cast<Real>(width) / 2};
    const Real margin = s.r + 2;
    if (!ClipSegment(s.ax, s.ay, s.bx, s.by, -margin, -margin, static_cast<Real>(w - 1) + margin,
                     static_cast<Real>(h - 1) + margin)) {
        return;
    }
    const Real dx = s.bx - s.ax;
    const Real dy = s.by - s.ay;
    const Real len2 = dx * dx + dy * dy;
    const Real r2 = s.r * s.r;
    auto inside = [&](std::int64_t px, std::int64_t py) {
        const Real ax = static_cast<Real>(px) - s.ax;
        const Real ay = static_cast<Real>(py) - s.ay;
        const Real t = len2 > 0 ? std::clamp((ax * dx + ay * dy) / len2, Real{0}, Real{1}) : 0;
        const Real ex = ax - t * dx;
        const Real ey = ay - t * dy;
        return ex * ex + ey * ey <= r2;
    };
    FillStroke(base, bpp, w, h, s, inside, value);
}

}  // namespace

bool RasterContext::LineTo(std::int32_t x, std::int32_t y) {
    if (!Drawable(*this)) {
        errno = EINVAL;
        return false;
    }
    const Point from = current_;
    current_ = Point{x, y};
    int width = 1;
    Colour colour = 0;
    if (!ReadPen(pen_, width, colour)) return true;  // no (live) pen: nothing to paint
    const std::uint32_t value = ColourToValue(colour, bpp_, palette_);
    auto* base = static_cast<std::uint8_t*>(pixels_);
    if (width <= 1) {
        ThinLine(base, bpp_, width_, height_, from.x, from.y, x, y, value);
    } else {
        WideLine(base, bpp_, width_, height_, from.x, from.y, x, y, width, value);
    }
    return true;
}

bool RasterContext::TextOutA(std::int32_t x, std::int32_t y, const char* text, int length) {
    if (!Drawable(*this) || length < 0 || (text == nullptr && length > 0)) {
        errno = EINVAL;
        return false;
    }
    const std::uint32_t ink = ColourToValue(0x000000, bpp_, palette_);
    const std::uint32_t paper = ColourToValue(0xFFFFFF, bpp_, palette_);
    if (static_cast<std::int64_t>(y) + font::kCellHeight <= 0 || y >= height_) return true;
    // The first character whose cell reaches column 0.
    const std::int64_t first = x >= 0 ? 0 : (-static_cast<std::int64_t>(x)) / font::kCellWidth;
    for (std::int64_t i = first; i < length; ++i) {
        const std::int64_t cellX = static_cast<std::int64_t>(x) + i * font::kCellWidth;
        if (cellX >= width_) break;
        const auto c = static_cast<unsigned char>(text[i]);
        for (int row = 0; row < font::kCellHeight; ++row) {
            const std::int64_t py = static_cast<std::int64_t>(y) + row;
            if (py < 0 || py >= height_) continue;
            const std::uint32_t bits = font::GlyphRow(c, row);
            for (int col = 0; col < font::kCellWidth; ++col) {
                const std::int64_t px = cellX + col;
                if (px < 0 || px >= width_) continue;
                const bool on = (bits >> (font::kCellWidth - 1 - col)) & 1;
                StoreValue(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py),
                           on ? ink : paper);
            }
        }
    }
    return true;
}

bool RasterContext::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                           DrawingContext* source, std::int32_t sx, std::int32_t sy,
                           std::uint32_t rop) {
    return StretchBlt(x, y, w, h, source, sx, sy, w, h, rop);
}

bool RasterContext::StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                               DrawingContext* source, std::int32_t sx, std::int32_t sy,
                               std::int32_t sw, std::int32_t sh, std::uint32_t rop) {
    auto* src = dynamic_cast<RasterContext*>(source);
    if (src == nullptr || rop != SRCCOPY || !Drawable(*this) || !Drawable(*src)) {
        errno = EINVAL;
        return false;
    }
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return true;  // nothing to copy

    // Destination pixels (x + i, y + j) take source (sx + i * sw / w, sy + j * sh / h).
    const std::int64_t i0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
    const std::int64_t i1 = std::min<std::int64_t>(w, static_cast<std::int64_t>(width_) - x);
    const std::int64_t j0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(y));
    const std::int64_t j1 = std::min<std::int64_t>(h, static_cast<std::int64_t>(height_) - y);
    if (i0 >= i1 || j0 >= j1) return true;

    // Copy from a snapshot when source and destination share memory, so overlaps are safe.
    const auto* srcBase = static_cast<const std::uint8_t*>(src->Pixels());
    std::vector<std::uint8_t> snapshot;
    if (src->Pixels() == pixels_) {
        const std::size_t bytes = static_cast<std::size_t>(src->Width()) *
                                  static_cast<std::size_t>(src->Height()) *
                                  static_cast<std::size_t>(src->Bpp() / 8);
        snapshot.assign(srcBase, srcBase + bytes);
        srcBase = snapshot.data();
    }
    const bool same = src->Bpp() == bpp_;
    ConversionCache cache(bpp_, palette_);
    auto* dstBase = static_cast<std::uint8_t*>(pixels_);
    for (std::int64_t j = j0; j < j1; ++j) {
        const std::int64_t srcY = sy + j * sh / h;
        if (srcY < 0 || srcY >= src->Height()) continue;
        const std::int64_t dstY = y + j;
        for (std::int64_t i = i0; i < i1; ++i) {
            const std::int64_t srcX = sx + i * sw / w;
            if (srcX < 0 || srcX >= src->Width()) continue;
            const std::uint32_t v = LoadValue(srcBase, src->Bpp(),
                                              static_cast<std::size_t>(srcY * src->Width() + srcX));
            const std::uint32_t out =
                same ? v : cache.Convert(ValueToColour(v, src->Bpp(), src->Palette()));
            StoreValueAt(dstBase, bpp_, static_cast<std::size_t>(dstY * width_ + x + i), out);
        }
    }
    return true;
}

}  // namespace kivo::platform
