// The display driver: display objects, surfaces, palettes and clippers, with the result codes
// of the display interface. Backends: platform/memory (pixels only, fault injection) and
// platform/qt (the window's picture). Every operation returns a result code; DD_OK is success.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Gdi.h"
#include "platform/Types.h"

namespace kivo::platform {

using HRESULT = std::int32_t;

constexpr HRESULT Result(std::uint32_t code) { return static_cast<HRESULT>(code); }
inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT DDERR_UNSUPPORTED = Result(0x80004001u);
inline constexpr HRESULT DDERR_GENERIC = Result(0x80004005u);
inline constexpr HRESULT DDERR_OUTOFMEMORY = Result(0x8007000Eu);
inline constexpr HRESULT DDERR_INVALIDPARAMS = Result(0x80070057u);
inline constexpr HRESULT DDERR_INVALIDMODE = Result(0x88760078u);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = Result(0x88760091u);
inline constexpr HRESULT DDERR_INVALIDRECT = Result(0x88760096u);
inline constexpr HRESULT DDERR_NOTFOUND = Result(0x887600FFu);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = Result(0x8876017Cu);
inline constexpr HRESULT DDERR_SURFACEBUSY = Result(0x887601AEu);
inline constexpr HRESULT DDERR_SURFACELOST = Result(0x887601C2u);
inline constexpr HRESULT DDERR_TOOBIGHEIGHT = Result(0x887601D6u);
inline constexpr HRESULT DDERR_TOOBIGSIZE = Result(0x887601E0u);
inline constexpr HRESULT DDERR_TOOBIGWIDTH = Result(0x887601EAu);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = Result(0x8876021Cu);
inline constexpr HRESULT DDERR_NOTLOCKED = Result(0x88760248u);
inline constexpr HRESULT DDERR_CANTCREATEDC = Result(0x88760249u);
inline constexpr HRESULT DDERR_NODC = Result(0x8876024Au);
inline constexpr HRESULT DDERR_INVALIDOBJECT = Result(0x88760082u);
inline constexpr HRESULT DDERR_NOCLIPLIST = Result(0x887600CDu);
inline constexpr HRESULT DDERR_NOPALETTEATTACHED = Result(0x8876023Cu);
inline constexpr HRESULT DDERR_NOTPALETTIZED = Result(0x8876024Du);
constexpr bool Failed(HRESULT r) { return r < 0; }

// The largest surface a driver creates: 16,384 pixels per side and 64 Mi pixels in all.
// Larger requests fail with DDERR_TOOBIGWIDTH, DDERR_TOOBIGHEIGHT or DDERR_TOOBIGSIZE and a
// zero side with DDERR_INVALIDPARAMS, before any pixel memory is allocated.
inline constexpr std::uint32_t kMaxSurfaceSide = 16384;
inline constexpr std::uint64_t kMaxSurfacePixels = 64ull * 1024 * 1024;
// Checks a requested size against those bounds; DD_OK when it can be created.
HRESULT CheckSurfaceSize(std::uint32_t width, std::uint32_t height);

// Cooperative levels.
inline constexpr std::uint32_t DDSCL_FULLSCREEN = 0x1;
inline constexpr std::uint32_t DDSCL_ALLOWREBOOT = 0x2;
inline constexpr std::uint32_t DDSCL_NORMAL = 0x8;
inline constexpr std::uint32_t DDSCL_EXCLUSIVE = 0x10;
// Surface description flags and capabilities.
inline constexpr std::uint32_t DDSD_CAPS = 0x1;
inline constexpr std::uint32_t DDSD_HEIGHT = 0x2;
inline constexpr std::uint32_t DDSD_WIDTH = 0x4;
inline constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
inline constexpr std::uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr std::uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr std::uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr std::uint32_t DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr std::uint32_t DDPF_RGB = 0x40;
inline constexpr std::uint32_t DDPCAPS_8BIT = 0x4;
inline constexpr std::uint32_t DDWAITVB_BLOCKBEGIN = 0x1;
inline constexpr std::uint32_t DDBLT_ASYNC = 0x200;
inline constexpr std::uint32_t DDBLT_COLORFILL = 0x400;
inline constexpr std::uint32_t DDBLTFAST_NOCOLORKEY = 0x0;

struct PixelFormat {
    std::uint32_t size = 32;
    std::uint32_t flags = 0;
    std::uint32_t rgbBitCount = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};

// The surface description record (size field 108), reused for creation and for Lock.
struct SurfaceDesc {
    std::uint32_t size = 108;
    std::uint32_t flags = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::int32_t pitch = 0;
    void* surface = nullptr;  // Lock's result: the pixel memory, rows of exactly width pixels
    PixelFormat pixelFormat{};
    std::uint32_t caps = 0;
};

class DisplayPalette {
public:
    virtual ~DisplayPalette() = default;
    // The 256 entries the palette was made from.
    virtual const PaletteEntry* Entries() const = 0;
};

class DisplayClipper {
public:
    virtual ~DisplayClipper() = default;
    virtual HRESULT SetHWnd(WindowHandle window) = 0;
    virtual WindowHandle Window() const = 0;
};

class DisplaySurface {
public:
    virtual ~DisplaySurface() = default;  // Release

    // Locks the rectangle (null: all) and puts the pixel address into desc->surface.
    virtual HRESULT Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    // A drawing context on the surface's pixels, valid until ReleaseDC.
    virtual HRESULT GetDC(DrawingContext** dc) = 0;
    virtual HRESULT ReleaseDC(DrawingContext* dc) = 0;
    // DD_OK, or DDERR_SURFACELOST when the surface must be restored.
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
    // Copies (or with DDBLT_COLORFILL fills with fillValue) dest rect from source's rect.
    virtual HRESULT Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                        std::uint32_t flags, std::uint32_t fillValue) = 0;
    virtual HRESULT BltFast(std::uint32_t x, std::uint32_t y, DisplaySurface* source,
                            const Rect* sourceRect, std::uint32_t flags) = 0;
    // Neither keeps the object past the call: a surface copies what it needs (the clipper's
    // window, the palette's entries), so the clipper and palette may be released first.
    virtual HRESULT SetClipper(DisplayClipper* clipper) = 0;
    virtual HRESULT SetPalette(DisplayPalette* palette) = 0;
    virtual HRESULT GetSurfaceDesc(SurfaceDesc* desc) = 0;
    // A primary surface: a line of text that the display shows in a small box over every
    // picture copied to it from now on (null or empty: none). Only the shown picture gets it,
    // never the source's pixels. Surfaces that show nothing ignore it.
    virtual void SetHint(const char* text) { (void)text; }
};

class DisplayObject {
public:
    virtual ~DisplayObject() = default;  // Release

    virtual HRESULT SetCooperativeLevel(WindowHandle window, std::uint32_t flags) = 0;
    virtual HRESULT CreateSurface(const SurfaceDesc& desc,
                                  std::unique_ptr<DisplaySurface>* surface) = 0;
    virtual HRESULT CreatePalette(std::uint32_t flags, const PaletteEntry* entries,
                                  std::unique_ptr<DisplayPalette>* palette) = 0;
    virtual HRESULT CreateClipper(std::unique_ptr<DisplayClipper>* clipper) = 0;
    virtual HRESULT GetDisplayMode(SurfaceDesc* desc) = 0;
    virtual HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height,
                                   std::uint32_t bpp) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT WaitForVerticalBlank(std::uint32_t flags) = 0;
};

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    virtual HRESULT DirectDrawCreate(std::unique_ptr<DisplayObject>* object) = 0;
    // The bits per pixel of the display (GetDeviceCaps BITSPIXEL of a screen-compatible context).
    virtual int DisplayBitsPerPixel() = 0;
};

// The installed driver. While none is installed, a display that is not there: creating a
// display object fails with DDERR_GENERIC.
DisplayDriver& Display();
void InstallDisplay(DisplayDriver* driver);
// The driver that answers while none is installed, for a program that chooses one backend for
// its whole run (test programs choose the memory driver); null returns to no display.
void InstallDefaultDisplay(DisplayDriver* driver);

}  // namespace kivo::platform
