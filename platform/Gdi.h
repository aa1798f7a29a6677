// The raster drawing layer: pens, stock objects and drawing contexts.
// A drawing context paints exact pixel values: no blending, dithering or anti-aliasing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Types.h"

namespace kivo::platform {

inline constexpr int PS_SOLID = 0;
inline constexpr int WHITE_PEN = 6;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int BITSPIXEL = 12;  // GetDeviceCaps index
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr Colour CLR_INVALID = 0xFFFFFFFF;

enum class GdiKind { Pen, Font };

// What a pen or font is. Stock objects live for the whole process and are never deleted.
struct GdiObject {
    GdiKind kind = GdiKind::Pen;
    int style = PS_SOLID;
    int width = 1;
    Colour colour = 0;
    bool stock = false;
};

// Names a pen or font. Every object ever made gets a value of its own that no later object
// takes while the process runs, so a deleted pen's handle stays dead however many pens are
// made after it. Null is the handle of no object.
class GdiHandle {
  public:
    constexpr GdiHandle() = default;
    constexpr GdiHandle(std::nullptr_t) {}
    explicit constexpr GdiHandle(std::uint64_t value) : value_(value) {}
    explicit constexpr operator bool() const { return value_ != 0; }
    constexpr std::uint64_t Value() const { return value_; }
    friend constexpr bool operator==(GdiHandle, GdiHandle) = default;

  private:
    std::uint64_t value_ = 0;
};

// Creates a solid pen; returns null (with errno set) on failure or for another style.
GdiHandle CreatePen(int style, int width, Colour colour);
// Deletes a pen made by CreatePen; stock objects are left alone. False (errno EINVAL) for a
// null, deleted or unknown handle.
bool DeleteObject(GdiHandle object);
// WHITE_PEN or SYSTEM_FONT; null for anything else.
GdiHandle GetStockObject(int which);
// What a live object is; nothing for a null, deleted or unknown handle.
std::optional<GdiObject> ObjectOf(GdiHandle object);

// The colour conversion of the drawing layer, shared by every drawing context and by the
// surface's colour mapping. 8 bits: the nearest of the 256 palette entries by squared RGB
// distance (lowest index on a tie); 16 bits: RGB565; 32 bits: 0x00RRGGBB.
std::uint32_t ColourToValue(Colour colour, int bpp, const PaletteEntry* palette);
// The other way: the colour (0x00BBGGRR) a pixel value shows.
Colour ValueToColour(std::uint32_t value, int bpp, const PaletteEntry* palette);

class DrawingContext {
  public:
    virtual ~DrawingContext() = default;

    // Selects a pen or font; returns the previously selected object of that kind.
    GdiHandle SelectObject(GdiHandle object);
    // Sets the current point; returns false only for a context that cannot draw.
    bool MoveToEx(std::int32_t x, std::int32_t y, Point* previous);
    // A line from the current point to (x, y), the end point excluded; the end point becomes the
    // current point. Wider pens paint a round-capped stroke symmetric about the line.
    virtual bool LineTo(std::int32_t x, std::int32_t y) = 0;
    // CLR_INVALID outside the context.
    virtual Colour GetPixel(std::int32_t x, std::int32_t y) = 0;
    // Returns the colour actually set, or CLR_INVALID outside the context.
    virtual Colour SetPixel(std::int32_t x, std::int32_t y, Colour colour) = 0;
    // Text in the selected font: black on an opaque white background.
    virtual bool TextOutA(std::int32_t x, std::int32_t y, const char* text, int length) = 0;
    // Copies from a raster context (SRCCOPY only).
    virtual bool BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        DrawingContext* source, std::int32_t sx, std::int32_t sy,
                        std::uint32_t rop) = 0;
    virtual bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                            DrawingContext* source, std::int32_t sx, std::int32_t sy,
                            std::int32_t sw, std::int32_t sh, std::uint32_t rop) = 0;
    virtual int GetDeviceCaps(int index) = 0;

    GdiHandle SelectedPen() const { return pen_; }
    GdiHandle SelectedFont() const { return font_; }
    Point CurrentPoint() const { return current_; }

  protected:
    GdiHandle pen_ = nullptr;  // no pen selected: lines paint nothing
    GdiHandle font_ = GetStockObject(SYSTEM_FONT);
    Point current_{};
};

// A drawing context over pixel memory of exactly width pixels per row.
class RasterContext final : public DrawingContext {
  public:
    // palette: 256 entries at 8 bits (not owned), ignored otherwise.
    RasterContext(void* pixels, std::int32_t width, std::int32_t height, int bpp,
                  const PaletteEntry* palette);

    bool LineTo(std::int32_t x, std::int32_t y) override;
    Colour GetPixel(std::int32_t x, std::int32_t y) override;
    Colour SetPixel(std::int32_t x, std::int32_t y, Colour colour) override;
    bool TextOutA(std::int32_t x, std::int32_t y, const char* text, int length) override;
    bool BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                DrawingContext* source, std::int32_t sx, std::int32_t sy,
                std::uint32_t rop) override;
    bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    DrawingContext* source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                    std::int32_t sh, std::uint32_t rop) override;
    int GetDeviceCaps(int index) override;

    void* Pixels() const { return pixels_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    int Bpp() const { return bpp_; }
    const PaletteEntry* Palette() const { return palette_; }
    // Raw pixel value access, clipped (0 outside).
    std::uint32_t ValueAt(std::int32_t x, std::int32_t y) const;
    void StoreValue(std::int32_t x, std::int32_t y, std::uint32_t value);

  private:
    void* pixels_;
    std::int32_t width_;
    std::int32_t height_;
    int bpp_;
    const PaletteEntry* palette_;
};

}  // namespace kivo::platform
