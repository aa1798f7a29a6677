// Tests of the raster drawing layer: pens, stock objects, colour conversion, lines, text, blits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/BitmapFont.h"
#include "platform/Gdi.h"

namespace kivo::platform {
namespace {

// The game's fixed 8-bit palette.
std::vector<PaletteEntry> GamePalette() {
    std::vector<PaletteEntry> p(256);
    for (int i = 0; i < 256; ++i) {
        p[i].red = static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7);
        p[i].green = static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7);
        p[i].blue = static_cast<std::uint8_t>((i & 3) * 255 / 3);
        p[i].flags = 4;
        if (i < 10 || i >= 246) {
            p[i].red = static_cast<std::uint8_t>(i);
            p[i].flags = 2;
        }
    }
    return p;
}

// A surface of bpp bits over its own memory, with a raster context on it.
class Canvas {
  public:
    Canvas(int w, int h, int bpp = 8)
        : w_(w),
          h_(h),
          bytes_(static_cast<std::size_t>(w * h * bpp / 8) + 64, 0xAB),
          palette_(GamePalette()) {
        // Guard bytes: 32 before and 32 after the pixels must never change.
        std::fill(bytes_.begin() + 32, bytes_.end() - 32, std::uint8_t{0});
        dc_ = std::make_unique<RasterContext>(bytes_.data() + 32, w, h, bpp, palette_.data());
    }
    RasterContext& Dc() { return *dc_; }
    std::uint32_t At(int x, int y) const { return dc_->ValueAt(x, y); }
    bool GuardsIntact() const {
        for (int i = 0; i < 32; ++i) {
            if (bytes_[i] != 0xAB || bytes_[bytes_.size() - 1 - i] != 0xAB) return false;
        }
        return true;
    }
    int Count(std::uint32_t value) const {
        int n = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) n += At(x, y) == value;
        return n;
    }
    // Every pixel is 0 or value.
    bool OnlyZeroOr(std::uint32_t value) const {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (At(x, y) != 0 && At(x, y) != value) return false;
        return true;
    }
    // The painted pixels as a picture, for failure messages.
    std::string Picture() const {
        std::string s;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) s += At(x, y) != 0 ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    const PaletteEntry* Palette() const { return palette_.data(); }
    int W() const { return w_; }
    int H() const { return h_; }

  private:
    int w_, h_;
    std::vector<std::uint8_t> bytes_;
    std::vector<PaletteEntry> palette_;
    std::unique_ptr<RasterContext> dc_;
};

// A line from a to b with a fresh pen of the given width and colour.
void Line(RasterContext& dc, int x0, int y0, int x1, int y1, int width = 1,
          Colour colour = 0xFFFFFF) {
    GdiHandle pen = CreatePen(PS_SOLID, width, colour);
    ASSERT_NE(pen, nullptr);
    dc.SelectObject(pen);
    ASSERT_TRUE(dc.MoveToEx(x0, y0, nullptr));
    ASSERT_TRUE(dc.LineTo(x1, y1));
    dc.SelectObject(GetStockObject(WHITE_PEN));
    ASSERT_TRUE(DeleteObject(pen));
}

// ---- Objects -------------------------------------------------------------------------------

TEST(GdiObjects, StockObjectsSurviveDelete) {
    GdiHandle white = GetStockObject(WHITE_PEN);
    GdiHandle font = GetStockObject(SYSTEM_FONT);
    ASSERT_NE(white, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(ObjectOf(white)->kind, GdiKind::Pen);
    EXPECT_EQ(ObjectOf(white)->colour, 0xFFFFFFu);
    EXPECT_EQ(ObjectOf(white)->width, 1);
    EXPECT_TRUE(ObjectOf(white)->stock);
    EXPECT_EQ(ObjectOf(font)->kind, GdiKind::Font);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetStockObject(WHITE_PEN), white);
    EXPECT_EQ(ObjectOf(white)->colour, 0xFFFFFFu);
    // Still usable for drawing.
    Canvas c(4, 1);
    c.Dc().SelectObject(white);
    c.Dc().MoveToEx(0, 0, nullptr);
    EXPECT_TRUE(c.Dc().LineTo(2, 0));
    EXPECT_EQ(c.At(0, 0), 255u);
    EXPECT_EQ(c.At(1, 0), 255u);
    EXPECT_EQ(c.At(2, 0), 0u);
}

TEST(GdiObjects, OtherStockObjectIsNull) {
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GdiObjects, CreatePenRejectsOtherStyles) {
    errno = 0;
    EXPECT_EQ(CreatePen(1, 1, 0), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

TEST(GdiObjects, DeleteNullFails) {
    errno = 0;
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(errno, EINVAL);
}

TEST(GdiObjects, DeleteTwiceFails) {
    GdiHandle pen = CreatePen(PS_SOLID, 2, 0x123456);
    ASSERT_NE(pen, nullptr);
    ASSERT_TRUE(ObjectOf(pen).has_value());
    EXPECT_EQ(ObjectOf(pen)->width, 2);
    EXPECT_EQ(ObjectOf(pen)->colour, 0x123456u);
    EXPECT_FALSE(ObjectOf(pen)->stock);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(ObjectOf(pen).has_value());
    EXPECT_FALSE(ObjectOf(nullptr).has_value());
}

// A deleted pen's handle is never given to a later pen: it stays dead for deleting, selecting
// and describing, however many pens of the same kind are made and deleted after it.
TEST(GdiObjects, DeletedHandleIsNeverReused) {
    const GdiHandle old = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    ASSERT_TRUE(DeleteObject(old));
    std::vector<GdiHandle> later;
    for (int i = 0; i < 200; ++i) {
        later.push_back(CreatePen(PS_SOLID, 1, 0xFFFFFF));
        if (i % 2 == 0) {
            ASSERT_TRUE(DeleteObject(later.back()));
        }
    }
    for (const GdiHandle pen : later) EXPECT_NE(pen, old);
    Canvas c(2, 1);
    errno = 0;
    EXPECT_EQ(c.Dc().SelectObject(old), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(ObjectOf(old).has_value());
    EXPECT_FALSE(DeleteObject(old));
    for (std::size_t i = 1; i < later.size(); i += 2) EXPECT_TRUE(DeleteObject(later[i]));
}

TEST(GdiObjects, PensFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<std::uint64_t> made[8];
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &made] {
            for (int i = 0; i < 2000; ++i) {
                GdiHandle pen = CreatePen(PS_SOLID, i % 5, static_cast<Colour>(t * 1000 + i));
                ASSERT_NE(pen, nullptr);
                made[t].push_back(pen.Value());
                ASSERT_TRUE(DeleteObject(pen));
            }
        });
    }
    for (auto& th : threads) th.join();
    // No value was handed out twice, whatever the interleaving.
    std::vector<std::uint64_t> all;
    for (const auto& values : made) all.insert(all.end(), values.begin(), values.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(GdiObjects, SelectReturnsPrevious) {
    Canvas c(2, 2);
    GdiHandle pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(c.Dc().SelectObject(pen), nullptr);
    EXPECT_EQ(c.Dc().SelectObject(GetStockObject(WHITE_PEN)), pen);
    EXPECT_EQ(c.Dc().SelectedFont(), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(c.Dc().SelectObject(GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiObjects, SelectingNullOrDeletedObjectFails) {
    Canvas c(2, 2);
    c.Dc().SelectObject(GetStockObject(WHITE_PEN));
    errno = 0;
    EXPECT_EQ(c.Dc().SelectObject(nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    GdiHandle pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_EQ(c.Dc().SelectObject(pen), nullptr);
    EXPECT_EQ(c.Dc().SelectedPen(), GetStockObject(WHITE_PEN));
}

// Also when a new pen is made after the deletion (which could take the old one's memory).
TEST(GdiObjects, DeletedSelectedPenPaintsNothing) {
    Canvas c(4, 1);
    GdiHandle pen = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    c.Dc().SelectObject(pen);
    ASSERT_TRUE(DeleteObject(pen));
    const GdiHandle next = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    c.Dc().MoveToEx(0, 0, nullptr);
    EXPECT_TRUE(c.Dc().LineTo(3, 0));
    EXPECT_EQ(c.Count(0), 4);
    EXPECT_TRUE(DeleteObject(next));
}

TEST(GdiObjects, NoPenPaintsNothingButMoves) {
    Canvas c(4, 1);
    c.Dc().MoveToEx(0, 0, nullptr);
    EXPECT_TRUE(c.Dc().LineTo(3, 0));
    EXPECT_EQ(c.Count(0), 4);
    EXPECT_EQ(c.Dc().CurrentPoint().x, 3);
}

// ---- Colour conversion -----------------------------------------------------------------------

TEST(GdiColour, EightBitsBlackAndWhite) {
    auto pal = GamePalette();
    EXPECT_EQ(ColourToValue(0x000000, 8, pal.data()), 0u);
    EXPECT_EQ(ColourToValue(0xFFFFFF, 8, pal.data()), 255u);
}

TEST(GdiColour, EightBitsNearestEntry) {
    auto pal = GamePalette();
    // 0x808000: red 0, green 128, blue 128. Green 128 is nearest 145 (level 4), blue 128 nearest
    // 170 (level 2): index 0b000'100'10 = 0x12.
    EXPECT_EQ(ColourToValue(0x808000, 8, pal.data()), 0x12u);
    // Every stored entry converts to itself unless an earlier entry has the same bytes.
    for (int i = 0; i < 256; ++i) {
        const Colour c = MakeColour(pal[i].red, pal[i].green, pal[i].blue);
        const std::uint32_t v = ColourToValue(c, 8, pal.data());
        EXPECT_LE(v, static_cast<std::uint32_t>(i));
        EXPECT_EQ(ValueToColour(v, 8, pal.data()), c);
    }
}

TEST(GdiColour, EightBitsTieGoesToLowerIndex) {
    std::vector<PaletteEntry> pal(256);  // all black but two
    for (auto& e : pal) e = PaletteEntry{200, 200, 200, 4};
    pal[10] = PaletteEntry{100, 0, 0, 4};
    pal[20] = PaletteEntry{0, 100, 0, 4};
    // (50, 50, 0) is equally far from both: 50^2 + 50^2.
    EXPECT_EQ(ColourToValue(MakeColour(50, 50, 0), 8, pal.data()), 10u);
    std::swap(pal[10], pal[20]);
    EXPECT_EQ(ColourToValue(MakeColour(50, 50, 0), 8, pal.data()), 10u);
    // Identical entries: the first one.
    pal[30] = pal[40] = PaletteEntry{1, 2, 3, 4};
    EXPECT_EQ(ColourToValue(MakeColour(1, 2, 3), 8, pal.data()), 30u);
}

TEST(GdiColour, EightBitsExplicitEntriesTakePartWithStoredBytes) {
    auto pal = GamePalette();
    // Entry 6 is (6, 36, 170); entry 2 of the 3-3-2 layout would be (0, 0, 170).
    EXPECT_EQ(ColourToValue(MakeColour(6, 36, 170), 8, pal.data()), 6u);
    EXPECT_EQ(ValueToColour(6, 8, pal.data()), MakeColour(6, 36, 170));
}

TEST(GdiColour, Rgb565) {
    EXPECT_EQ(ColourToValue(0x000000, 16, nullptr), 0u);
    EXPECT_EQ(ColourToValue(0xFFFFFF, 16, nullptr), 0xFFFFu);
    EXPECT_EQ(ColourToValue(MakeColour(0xFF, 0, 0), 16, nullptr), 0xF800u);
    EXPECT_EQ(ColourToValue(MakeColour(0, 0xFF, 0), 16, nullptr), 0x07E0u);
    EXPECT_EQ(ColourToValue(MakeColour(0, 0, 0xFF), 16, nullptr), 0x001Fu);
    // 0x808000: red 0, green 0x80 >> 2 = 32, blue 0x80 >> 3 = 16.
    EXPECT_EQ(ColourToValue(0x808000, 16, nullptr), (32u << 5) | 16u);
    EXPECT_EQ(ValueToColour(0xF800, 16, nullptr), MakeColour(0xFF, 0, 0));
    EXPECT_EQ(ValueToColour(0x07E0, 16, nullptr), MakeColour(0, 0xFF, 0));
    EXPECT_EQ(ValueToColour(0x001F, 16, nullptr), MakeColour(0, 0, 0xFF));
    EXPECT_EQ(ValueToColour((16u << 11) | (32u << 5) | 16u, 16, nullptr),
              MakeColour(0x84, 0x82, 0x84));
    for (std::uint32_t v = 0; v < 0x10000; v += 7) {
        EXPECT_EQ(ColourToValue(ValueToColour(v, 16, nullptr), 16, nullptr), v);
    }
}

TEST(GdiColour, ThirtyTwoBits) {
    EXPECT_EQ(ColourToValue(0x000000, 32, nullptr), 0u);
    EXPECT_EQ(ColourToValue(MakeColour(0x12, 0x34, 0x56), 32, nullptr), 0x00123456u);
    EXPECT_EQ(ColourToValue(0x808000, 32, nullptr), 0x00008080u);
    EXPECT_EQ(ValueToColour(0x00123456, 32, nullptr), MakeColour(0x12, 0x34, 0x56));
    EXPECT_NE(ColourToValue(0x000080, 32, nullptr), 0u);
}

TEST(GdiColour, SetPixelReturnsColourActuallySet) {
    Canvas c(3, 3);
    EXPECT_EQ(c.Dc().SetPixel(1, 1, 0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(c.At(1, 1), 255u);
    EXPECT_EQ(c.Dc().GetPixel(1, 1), 0xFFFFFFu);
    const Colour set = c.Dc().SetPixel(0, 0, 0x808000);
    EXPECT_EQ(set, ValueToColour(0x12, 8, c.Palette()));
    EXPECT_EQ(c.Dc().GetPixel(0, 0), set);
    EXPECT_EQ(c.Dc().SetPixel(-1, 0, 0), CLR_INVALID);
    EXPECT_EQ(c.Dc().SetPixel(3, 0, 0), CLR_INVALID);
    EXPECT_EQ(c.Dc().GetPixel(0, 3), CLR_INVALID);
    EXPECT_EQ(c.Dc().GetPixel(std::numeric_limits<std::int32_t>::min(), 0), CLR_INVALID);
    EXPECT_TRUE(c.GuardsIntact());
}

TEST(GdiColour, DeviceCaps) {
    Canvas c8(1, 1, 8), c16(1, 1, 16), c32(1, 1, 32);
    EXPECT_EQ(c8.Dc().GetDeviceCaps(BITSPIXEL), 8);
    EXPECT_EQ(c16.Dc().GetDeviceCaps(BITSPIXEL), 16);
    EXPECT_EQ(c32.Dc().GetDeviceCaps(BITSPIXEL), 32);
}

TEST(GdiColour, SixteenAndThirtyTwoBitPixelsAreLittleEndian) {
    std::vector<std::uint8_t> mem16(4), mem32(8);
    RasterContext d16(mem16.data(), 2, 1, 16, nullptr);
    RasterContext d32(mem32.data(), 2, 1, 32, nullptr);
    d16.SetPixel(1, 0, MakeColour(0xFF, 0, 0));
    d32.SetPixel(1, 0, MakeColour(0x12, 0x34, 0x56));
    EXPECT_EQ(mem16[2], 0x00);
    EXPECT_EQ(mem16[3], 0xF8);
    EXPECT_EQ(mem32[4], 0x56);
    EXPECT_EQ(mem32[5], 0x34);
    EXPECT_EQ(mem32[6], 0x12);
    EXPECT_EQ(mem32[7], 0x00);
    d32.StoreValue(0, 0, 0xA1B2C3D4);
    EXPECT_EQ(d32.ValueAt(0, 0), 0xA1B2C3D4u);
    d16.StoreValue(0, 0, 0x1ABCD);
    EXPECT_EQ(d16.ValueAt(0, 0), 0xABCDu);
    EXPECT_EQ(d16.ValueAt(5, 0), 0u);
}

// ---- One-pixel lines -------------------------------------------------------------------------

TEST(GdiThinLine, ExcludesEndPoint) {
    Canvas c(4, 4);
    Line(c.Dc(), 0, 0, 1, 0);
    EXPECT_EQ(c.At(0, 0), 255u);
    EXPECT_EQ(c.Count(255), 1);
    EXPECT_EQ(c.Dc().CurrentPoint().x, 1);
    EXPECT_EQ(c.Dc().CurrentPoint().y, 0);
}

TEST(GdiThinLine, CoincidentEndsPaintNothing) {
    Canvas c(4, 4);
    Line(c.Dc(), 2, 2, 2, 2);
    EXPECT_EQ(c.Count(0), 16);
}

TEST(GdiThinLine, EveryDirectionOnePixelPerStep) {
    for (int dir = 0; dir < 4; ++dir) {
        Canvas c(10, 10);
        const int dx[] = {5, -5, 0, 0};
        const int dy[] = {0, 0, 5, -5};
        Line(c.Dc(), 5, 5, 5 + dx[dir], 5 + dy[dir]);
        EXPECT_EQ(c.Count(255), 5) << c.Picture();
        EXPECT_EQ(c.At(5, 5), 255u);
        EXPECT_EQ(c.At(5 + dx[dir], 5 + dy[dir]), 0u);
    }
}

TEST(GdiThinLine, Diagonal) {
    Canvas c(8, 8);
    Line(c.Dc(), 0, 0, 5, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.At(i, i), 255u) << c.Picture();
    EXPECT_EQ(c.Count(255), 5);
    Canvas d(8, 8);
    Line(d.Dc(), 6, 0, 0, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.At(6 - i, i), 255u) << d.Picture();
    EXPECT_EQ(d.Count(255), 6);
}

TEST(GdiThinLine, SteepLineOnePixelPerRow) {
    Canvas c(10, 20);
    Line(c.Dc(), 2, 1, 5, 17);
    EXPECT_EQ(c.Count(255), 16) << c.Picture();
    for (int y = 1; y < 17; ++y) {
        int inRow = 0;
        int col = -1;
        for (int x = 0; x < 10; ++x) {
            if (c.At(x, y) == 255u) {
                ++inRow;
                col = x;
            }
        }
        EXPECT_EQ(inRow, 1) << "row " << y;
        // Within half a pixel of the ideal line.
        const double ideal = 2 + 3.0 * (y - 1) / 16.0;
        EXPECT_LE(std::fabs(col - ideal), 0.5 + 1e-9) << "row " << y;
    }
    EXPECT_EQ(c.At(2, 1), 255u);
    EXPECT_EQ(c.At(5, 17), 0u);
}

TEST(GdiThinLine, ShallowLineConnected) {
    Canvas c(40, 10);
    Line(c.Dc(), 1, 2, 37, 7);
    EXPECT_EQ(c.Count(255), 36) << c.Picture();
    for (int x = 1; x < 37; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 10; ++y) inColumn += c.At(x, y) == 255u;
        EXPECT_EQ(inColumn, 1) << "column " << x;
    }
}

TEST(GdiThinLine, ClippedAtAllEdgesMatchesUnclipped) {
    // Draw the same lines on a big canvas and on a small window into it: the small one must
    // show exactly the big one's pixels.
    const int lines[][4] = {{-5, 3, 12, 4}, {3, -7, 5, 14},   {14, 2, -3, 6},
                            {4, 13, 6, -9}, {-4, -4, 12, 12}, {12, -3, -3, 12}};
    for (const auto& l : lines) {
        Canvas big(40, 40);
        Canvas small(8, 8);
        Line(big.Dc(), l[0] + 16, l[1] + 16, l[2] + 16, l[3] + 16);
        Line(small.Dc(), l[0], l[1], l[2], l[3]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(small.At(x, y), big.At(x + 16, y + 16)) << x << "," << y;
        EXPECT_TRUE(small.GuardsIntact());
    }
}

TEST(GdiThinLine, FarAwayCoordinates) {
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    Canvas c(16, 16);
    Line(c.Dc(), lo, 5, hi, 5);  // through row 5
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 5), 255u);
    EXPECT_EQ(c.Count(255), 16);
    Canvas d(16, 16);
    Line(d.Dc(), 7, lo, 7, hi);
    EXPECT_EQ(d.Count(255), 16);
    Canvas e(16, 16);
    Line(e.Dc(), lo, lo, hi, hi);  // the main diagonal
    for (int i = 0; i < 16; ++i) EXPECT_EQ(e.At(i, i), 255u) << e.Picture();
    EXPECT_EQ(e.Count(255), 16);
    Canvas f(16, 16);
    Line(f.Dc(), lo, hi, hi, lo);
    Line(f.Dc(), lo, lo, lo, hi);
    Line(f.Dc(), hi, 3, lo + 5, 9);
    EXPECT_TRUE(f.OnlyZeroOr(255));
    EXPECT_TRUE(c.GuardsIntact() && d.GuardsIntact() && e.GuardsIntact() && f.GuardsIntact());
}

// ---- Wide lines ------------------------------------------------------------------------------

// Is (x, y) within w/2 of the segment (ax, ay)-(bx, by)? (double reference)
bool NearSegment(double x, double y, double ax, double ay, double bx, double by, double w) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x - ax - t * dx, ey = y - ay - t * dy;
    return ex * ex + ey * ey <= w * w / 4 + 1e-9;
}

TEST(GdiWideLine, HorizontalStrokeIsSymmetricWithRoundCaps) {
    Canvas c(30, 15);
    Line(c.Dc(), 8, 7, 20, 7, 5);
    const std::uint32_t white = 255;
    EXPECT_TRUE(c.OnlyZeroOr(white));
    // Symmetric about row 7 and about the middle column 14.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 30; ++x) {
            EXPECT_EQ(c.At(x, y), c.At(x, 14 - y)) << c.Picture();
            EXPECT_EQ(c.At(x, y), c.At(28 - x, y)) << c.Picture();
        }
    // Five rows thick between the ends, and round: the cap is narrower than the body.
    for (int y = 5; y <= 9; ++y) EXPECT_EQ(c.At(14, y), white);
    EXPECT_EQ(c.At(14, 4), 0u);
    EXPECT_EQ(c.At(14, 10), 0u);
    EXPECT_EQ(c.At(6, 7), white);  // cap reaches 2.5 beyond the end
    EXPECT_EQ(c.At(5, 7), 0u);
    EXPECT_EQ(c.At(6, 5), 0u);  // corner cut off: round, not square
    EXPECT_EQ(c.At(22, 7), white);
    EXPECT_EQ(c.At(22, 5), 0u);
}

TEST(GdiWideLine, MatchesDistanceRule) {
    const int cases[][5] = {{5, 5, 30, 17, 3}, {30, 3, 9, 28, 4},   {17, 17, 18, 17, 6},
                            {4, 30, 33, 2, 7}, {20, 20, 20, 20, 9}, {10, 5, 12, 31, 2}};
    for (const auto& k : cases) {
        Canvas c(40, 36);
        Line(c.Dc(), k[0], k[1], k[2], k[3], k[4], 0xC0C0C0);
        const std::uint32_t v = ColourToValue(0xC0C0C0, 8, c.Palette());
        EXPECT_TRUE(c.OnlyZeroOr(v));
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 40; ++x)
                EXPECT_EQ(c.At(x, y) == v, NearSegment(x, y, k[0], k[1], k[2], k[3], k[4]))
                    << "case width " << k[4] << " at " << x << "," << y << "\n"
                    << c.Picture();
    }
}

TEST(GdiWideLine, SymmetricAboutTheLine) {
    // A diagonal stroke mirrored across its own line (x <-> y for a line on the diagonal).
    Canvas c(40, 40);
    Line(c.Dc(), 6, 6, 31, 31, 6);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(c.At(x, y), c.At(y, x));
    // And the same stroke drawn the other way round is identical.
    Canvas d(40, 40);
    Line(d.Dc(), 31, 31, 6, 6, 6);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(c.At(x, y), d.At(x, y));
}

TEST(GdiWideLine, ZeroLengthIsRoundDot) {
    Canvas c(11, 11);
    Line(c.Dc(), 5, 5, 5, 5, 5);
    // Disc of radius 2.5: 21 pixels (5x5 less the corners).
    EXPECT_EQ(c.Count(255), 21) << c.Picture();
    EXPECT_EQ(c.At(5, 5), 255u);
    EXPECT_EQ(c.At(3, 3), 0u);
    EXPECT_EQ(c.At(3, 4), 255u);
}

TEST(GdiWideLine, ExactColourAtEveryDepth) {
    for (int bpp : {8, 16, 32}) {
        Canvas c(24, 24, bpp);
        Line(c.Dc(), 3, 4, 19, 15, 4, 0x808000);
        const std::uint32_t v = ColourToValue(0x808000, bpp, c.Palette());
        EXPECT_NE(v, 0u);
        EXPECT_TRUE(c.OnlyZeroOr(v)) << bpp;
        EXPECT_GT(c.Count(v), 40);
        EXPECT_TRUE(c.GuardsIntact());
    }
}

TEST(GdiWideLine, WidthBelowOneDrawsAsOne) {
    for (int width : {0, -3}) {
        Canvas c(4, 1);
        Line(c.Dc(), 0, 0, 1, 0, width);
        EXPECT_EQ(c.Count(255), 1);
        EXPECT_EQ(c.At(0, 0), 255u);
    }
}

TEST(GdiWideLine, ClippedAtAllEdgesMatchesUnclipped) {
    const int lines[][5] = {{-5, 3, 12, 4, 5},   {3, -7, 5, 14, 4},   {14, 2, -3, 6, 3},
                            {4, 13, 6, -9, 7},   {-4, -4, 12, 12, 6}, {12, -3, -3, 12, 10},
                            {-3, -3, -3, -3, 9}, {10, 4, 10, 4, 8}};
    for (const auto& l : lines) {
        Canvas big(50, 50);
        Canvas small(8, 8);
        Line(big.Dc(), l[0] + 20, l[1] + 20, l[2] + 20, l[3] + 20, l[4]);
        Line(small.Dc(), l[0], l[1], l[2], l[3], l[4]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(small.At(x, y), big.At(x + 20, y + 20)) << x << "," << y;
        EXPECT_TRUE(small.GuardsIntact());
    }
}

TEST(GdiWideLine, FarAwayCoordinates) {
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    Canvas c(16, 16);
    Line(c.Dc(), lo, 8, hi, 8, 3);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(c.At(x, 7), 255u);
        EXPECT_EQ(c.At(x, 8), 255u);
        EXPECT_EQ(c.At(x, 9), 255u);
    }
    EXPECT_EQ(c.Count(255), 48) << c.Picture();
    Canvas d(16, 16);
    Line(d.Dc(), lo, lo, hi, hi, 5);
    Line(d.Dc(), hi, lo, lo, hi, hi);  // a huge pen far away covers everything
    EXPECT_EQ(d.Count(255), 256);
    Canvas e(16, 16);
    Line(e.Dc(), lo, lo, lo, hi, 100);     // far to the left: nothing
    Line(e.Dc(), lo, lo, lo + 1, lo, hi);  // a huge dot far away: centre 2^31 off, radius 2^30
    EXPECT_EQ(e.Count(255), 0) << e.Picture();
    EXPECT_TRUE(c.GuardsIntact() && d.GuardsIntact() && e.GuardsIntact());
}

TEST(GdiWideLine, HugePenOnSmallSurfaceFillsIt) {
    Canvas c(20, 10);
    Line(c.Dc(), 3, 3, 4, 3, 1000);
    EXPECT_EQ(c.Count(255), 200);
    EXPECT_TRUE(c.GuardsIntact());
}

// ---- Text ------------------------------------------------------------------------------------

// Fills a canvas with a sentinel value that text never paints.
void FillWith(Canvas& c, std::uint32_t v) {
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x) c.Dc().StoreValue(x, y, v);
}

TEST(GdiText, BlackOnWhiteWithinItsCellsOnly) {
    Canvas c(120, 30);
    FillWith(c, 0x55);
    const std::string text = "99999, FPS: 60  ";
    ASSERT_TRUE(c.Dc().TextOutA(3, 4, text.data(), static_cast<int>(text.size())));
    const int right = 3 + font::kCellWidth * static_cast<int>(text.size());
    EXPECT_LE(font::kCellWidth * static_cast<int>(text.size()), 100);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool inCells = x >= 3 && x < right && y >= 4 && y < 4 + font::kCellHeight;
            if (inCells) {
                EXPECT_TRUE(c.At(x, y) == 0u || c.At(x, y) == 255u) << x << "," << y;
                ink += c.At(x, y) == 0u;
            } else {
                EXPECT_EQ(c.At(x, y), 0x55u) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 100);
    // Each cell shows its glyph's rows exactly.
    for (std::size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < font::kCellHeight; ++row)
            for (int col = 0; col < font::kCellWidth; ++col) {
                const bool on = (font::GlyphRow(static_cast<unsigned char>(text[i]), row) >>
                                 (font::kCellWidth - 1 - col)) &
                                1;
                EXPECT_EQ(c.At(3 + static_cast<int>(i) * font::kCellWidth + col, 4 + row),
                          on ? 0u : 255u);
            }
}

TEST(GdiText, EveryPrintableCharacterHasInkAndSpaceHasNone) {
    for (int ch = 0x21; ch <= 0x7E; ++ch) {
        int ink = 0;
        for (int row = 0; row < font::kCellHeight; ++row) {
            const std::uint32_t bits = font::GlyphRow(static_cast<unsigned char>(ch), row);
            EXPECT_EQ(bits & 1u, 0u) << "column 5 is the gap, char " << ch;
            EXPECT_LT(bits, 64u);
            ink += bits != 0;
        }
        EXPECT_GT(ink, 0) << "char " << ch;
    }
    for (int row = 0; row < font::kCellHeight; ++row) EXPECT_EQ(font::GlyphRow(' ', row), 0u);
    // Rows 0 and 11 stay empty, so lines of text never touch.
    for (int ch = 0x20; ch <= 0x7E; ++ch) {
        EXPECT_EQ(font::GlyphRow(static_cast<unsigned char>(ch), 0), 0u);
        EXPECT_EQ(font::GlyphRow(static_cast<unsigned char>(ch), 11), 0u);
    }
}

TEST(GdiText, DigitsAreDistinct) {
    for (int a = '0'; a <= '9'; ++a)
        for (int b = a + 1; b <= '9'; ++b) {
            bool differ = false;
            for (int row = 0; row < font::kCellHeight; ++row)
                differ |= font::GlyphRow(static_cast<unsigned char>(a), row) !=
                          font::GlyphRow(static_cast<unsigned char>(b), row);
            EXPECT_TRUE(differ) << static_cast<char>(a) << static_cast<char>(b);
        }
}

TEST(GdiText, UnknownCharactersDrawABox) {
    Canvas c(6, 12);
    const char text[] = {'\x01'};
    ASSERT_TRUE(c.Dc().TextOutA(0, 0, text, 1));
    EXPECT_EQ(c.At(0, 1), 0u);
    EXPECT_EQ(c.At(4, 7), 0u);
    EXPECT_EQ(c.At(2, 4), 255u);
    EXPECT_EQ(c.At(5, 4), 255u);
    const char high[] = {'\xE9'};
    Canvas d(6, 12);
    ASSERT_TRUE(d.Dc().TextOutA(0, 0, high, 1));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(d.At(x, y), c.At(x, y));
}

TEST(GdiText, ClippedAtEveryEdge) {
    const std::int32_t far = std::numeric_limits<std::int32_t>::max();
    const std::pair<std::int32_t, std::int32_t> origins[] = {
        {-7, 2}, {2, -5}, {15, 3}, {4, 8}, {-far, 0}, {far, far}, {-far - 1, -far - 1}};
    for (const auto& [x, y] : origins) {
        Canvas c(20, 14);
        FillWith(c, 0x55);
        ASSERT_TRUE(c.Dc().TextOutA(x, y, "Kivo!", 5));
        EXPECT_TRUE(c.GuardsIntact());
        // Reference: draw on a big canvas and compare the window.
        if (x > -100 && x < 100 && y > -100 && y < 100) {
            Canvas big(60, 60);
            FillWith(big, 0x55);
            big.Dc().TextOutA(x + 20, y + 20, "Kivo!", 5);
            for (int yy = 0; yy < 14; ++yy)
                for (int xx = 0; xx < 20; ++xx) EXPECT_EQ(c.At(xx, yy), big.At(xx + 20, yy + 20));
        } else {
            EXPECT_EQ(c.Count(0x55), 20 * 14);
        }
    }
}

TEST(GdiText, LengthZeroAndBadArguments) {
    Canvas c(10, 12);
    EXPECT_TRUE(c.Dc().TextOutA(0, 0, "abc", 0));
    EXPECT_EQ(c.Count(0), 120);
    EXPECT_FALSE(c.Dc().TextOutA(0, 0, "abc", -1));
    EXPECT_FALSE(c.Dc().TextOutA(0, 0, nullptr, 2));
}

TEST(GdiText, SixteenAndThirtyTwoBits) {
    for (int bpp : {16, 32}) {
        Canvas c(12, 12, bpp);
        ASSERT_TRUE(c.Dc().TextOutA(0, 0, "A", 1));
        const std::uint32_t white = ColourToValue(0xFFFFFF, bpp, nullptr);
        EXPECT_EQ(c.At(0, 0), white);
        EXPECT_EQ(c.At(0, 3), 0u);  // the left stroke of A
        EXPECT_EQ(c.At(1, 2), 0u);  // its top
        EXPECT_EQ(c.Count(white) + c.Count(0), 144);
        EXPECT_GT(c.Count(0), 72);  // the untouched right half plus the ink
    }
}

// ---- Blits -----------------------------------------------------------------------------------

// A drawing context that is not a raster context.
class OtherContext final : public DrawingContext {
  public:
    bool LineTo(std::int32_t, std::int32_t) override { return true; }
    Colour GetPixel(std::int32_t, std::int32_t) override { return 0; }
    Colour SetPixel(std::int32_t, std::int32_t, Colour c) override { return c; }
    bool TextOutA(std::int32_t, std::int32_t, const char*, int) override { return true; }
    bool BitBlt(std::int32_t, std::int32_t, std::int32_t, std::int32_t, DrawingContext*,
                std::int32_t, std::int32_t, std::uint32_t) override {
        return true;
    }
    bool StretchBlt(std::int32_t, std::int32_t, std::int32_t, std::int32_t, DrawingContext*,
                    std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::uint32_t) override {
        return true;
    }
    int GetDeviceCaps(int) override { return 32; }
};

// A source with a distinct value at every pixel.
void Pattern(Canvas& c) {
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x)
            c.Dc().StoreValue(x, y, static_cast<std::uint32_t>((y * 16 + x + 1) & 0xFF));
}

TEST(GdiBlit, SameDepthCopiesValues) {
    Canvas src(8, 8), dst(8, 8);
    Pattern(src);
    ASSERT_TRUE(dst.Dc().BitBlt(2, 1, 4, 3, &src.Dc(), 1, 2, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(dst.At(x, y), in ? src.At(x - 1, y + 1) : 0u) << x << "," << y;
        }
}

TEST(GdiBlit, ClippedOnBothSides) {
    Canvas src(6, 6), dst(6, 6);
    Pattern(src);
    FillWith(dst, 0x77);
    // Destination starts left/above the surface, source runs off its right/bottom.
    ASSERT_TRUE(dst.Dc().BitBlt(-2, -1, 10, 10, &src.Dc(), 3, 2, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const int sx = x + 2 + 3, sy = y + 1 + 2;
            const std::uint32_t expect = (sx < 6 && sy < 6) ? src.At(sx, sy) : 0x77u;
            EXPECT_EQ(dst.At(x, y), expect) << x << "," << y;
        }
    const std::int32_t far = std::numeric_limits<std::int32_t>::max();
    EXPECT_TRUE(dst.Dc().BitBlt(-far, -far, far, far, &src.Dc(), far, -far, SRCCOPY));
    EXPECT_TRUE(dst.Dc().StretchBlt(far, 0, far, far, &src.Dc(), -far - 1, 0, far, far, SRCCOPY));
    EXPECT_TRUE(dst.Dc().BitBlt(0, 0, far, far, &src.Dc(), -far - 1, -far - 1, SRCCOPY));
    EXPECT_TRUE(dst.GuardsIntact());
}

TEST(GdiBlit, ConvertsBetweenDepths) {
    Canvas src(4, 4, 8), dst(4, 4, 32), back(4, 4, 8);
    Pattern(src);
    ASSERT_TRUE(dst.Dc().BitBlt(0, 0, 4, 4, &src.Dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, y),
                      ColourToValue(ValueToColour(src.At(x, y), 8, src.Palette()), 32, nullptr));
    // 32 -> 8: each pixel maps to the nearest palette entry of the shown colour.
    ASSERT_TRUE(back.Dc().BitBlt(0, 0, 4, 4, &dst.Dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(back.At(x, y),
                      ColourToValue(ValueToColour(dst.At(x, y), 32, nullptr), 8, back.Palette()));
    Canvas c16(4, 4, 16);
    ASSERT_TRUE(c16.Dc().BitBlt(0, 0, 4, 4, &dst.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c16.At(3, 3), ColourToValue(ValueToColour(dst.At(3, 3), 32, nullptr), 16, nullptr));
}

TEST(GdiBlit, StretchDoublesByNearestNeighbour) {
    Canvas src(3, 2), dst(8, 6);
    Pattern(src);
    ASSERT_TRUE(dst.Dc().StretchBlt(1, 1, 6, 4, &src.Dc(), 0, 0, 3, 2, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 1 && x < 7 && y >= 1 && y < 5;
            EXPECT_EQ(dst.At(x, y), in ? src.At((x - 1) / 2, (y - 1) / 2) : 0u) << x << "," << y;
        }
    // Halving takes every second pixel.
    Canvas half(2, 1);
    ASSERT_TRUE(half.Dc().StretchBlt(0, 0, 2, 1, &src.Dc(), 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(half.At(0, 0), src.At(0, 0));
    EXPECT_EQ(half.At(1, 0), src.At(2, 0));
}

TEST(GdiBlit, OverlappingCopyWithinOneSurface) {
    Canvas c(6, 1);
    Pattern(c);
    ASSERT_TRUE(c.Dc().BitBlt(1, 0, 5, 1, &c.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 0), 1u);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(c.At(x, 0), static_cast<std::uint32_t>(x));
}

TEST(GdiBlit, RejectsOtherSourcesAndRops) {
    Canvas src(2, 2), dst(2, 2);
    OtherContext other;
    EXPECT_FALSE(dst.Dc().BitBlt(0, 0, 2, 2, &other, 0, 0, SRCCOPY));
    EXPECT_FALSE(dst.Dc().BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(dst.Dc().BitBlt(0, 0, 2, 2, &src.Dc(), 0, 0, 0x00EE0086));
    EXPECT_FALSE(dst.Dc().StretchBlt(0, 0, 2, 2, &other, 0, 0, 1, 1, SRCCOPY));
    EXPECT_TRUE(other.MoveToEx(1, 1, nullptr));
}

// ---- Contexts that cannot draw -----------------------------------------------------------------

TEST(GdiContext, NullPixelsCannotDraw) {
    RasterContext dc(nullptr, 10, 10, 8, nullptr);
    EXPECT_FALSE(dc.MoveToEx(0, 0, nullptr));
    EXPECT_FALSE(dc.LineTo(1, 1));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
}

TEST(GdiContext, MoveToExReportsPrevious) {
    Canvas c(2, 2);
    Point previous{};
    c.Dc().MoveToEx(5, 6, nullptr);
    EXPECT_TRUE(c.Dc().MoveToEx(-1, 1, &previous));
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 6);
}

}  // namespace
}  // namespace kivo::platform
