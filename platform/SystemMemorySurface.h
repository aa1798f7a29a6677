// An off-screen display surface whose pixels live in system memory: rows of exactly Width
// pixels, Bpp / 8 bytes each, cleared to 0. Backend-neutral: the memory and Qt display drivers
// use it for every backing surface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/DisplayDriver.h"
#include "platform/Gdi.h"

namespace kivo::platform {

// The channel masks of the RGB layouts the drawing layer uses: RGB565 and 0x00RRGGBB.
PixelFormat StandardPixelFormat(int bpp);

class SystemMemorySurface : public DisplaySurface {
  public:
    // Creates a surface from an off-screen description (DDSD_WIDTH | DDSD_HEIGHT, and a
    // pixel format of 8, 16 or 32 bits when DDSD_PIXELFORMAT is given; defaultBpp otherwise).
    // Checks the size before allocating; DD_OK and the surface in *surface on success.
    static HRESULT Create(const SurfaceDesc& desc, int defaultBpp,
                          std::unique_ptr<SystemMemorySurface>* surface);

    // The checked shape and zeroed pixel memory of a surface to be made (for derived backends).
    struct Storage {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        int bpp = 0;
        std::unique_ptr<std::uint8_t[]> pixels;
    };
    static HRESULT Prepare(const SurfaceDesc& desc, int defaultBpp, Storage* storage);

    explicit SystemMemorySurface(Storage storage);

    HRESULT Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags) override;
    HRESULT Unlock() override;
    HRESULT GetDC(DrawingContext** dc) override;
    HRESULT ReleaseDC(DrawingContext* dc) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;
    // Colour fill (DDBLT_COLORFILL) of a rectangle, or a copy of equal-sized rectangles from
    // another system-memory surface of the same depth; anything else is DDERR_UNSUPPORTED.
    HRESULT Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                std::uint32_t flags, std::uint32_t fillValue) override;
    HRESULT BltFast(std::uint32_t x, std::uint32_t y, DisplaySurface* source,
                    const Rect* sourceRect, std::uint32_t flags) override;
    HRESULT SetClipper(DisplayClipper* clipper) override;
    // Keeps a copy of the palette's entries (null detaches): the palette may be released later.
    HRESULT SetPalette(DisplayPalette* palette) override;
    HRESULT GetSurfaceDesc(SurfaceDesc* desc) override;

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    int Bpp() const { return bpp_; }
    std::uint8_t* Bits() { return pixels_.get(); }
    const std::uint8_t* Bits() const { return pixels_.get(); }
    // The attached palette's entries, or null when none is attached.
    const PaletteEntry* Palette() const { return hasPalette_ ? palette_.data() : nullptr; }
    bool IsLocked() const { return locked_; }
    bool HasDc() const { return dc_ != nullptr; }
    // The raw value at (x, y); no bounds check.
    std::uint32_t ValueAt(std::uint32_t x, std::uint32_t y) const;

  private:
    // True when r (null: the whole surface) lies inside the surface; the clipped rect in *out.
    bool ResolveRect(const Rect* r, Rect* out) const;

    std::uint32_t width_;
    std::uint32_t height_;
    int bpp_;
    std::unique_ptr<std::uint8_t[]> pixels_;
    std::array<PaletteEntry, 256> palette_{};
    bool hasPalette_ = false;
    bool locked_ = false;
    std::unique_ptr<RasterContext> dc_;
};

}  // namespace kivo::platform
