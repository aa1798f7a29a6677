// The pixel surface: construction, depths, palette, locking, drawing context, colour mapping
// and resizing. The display operations are in surface/Display.cpp.
#include "surface/PixelSurface.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/Error.h"
#include "surface/DisplayCall.h"

namespace kivo {

namespace {

using namespace platform;

constexpr const char* kSource = "win32Bitmap";

class Depth8 final : public PixelDepth {
  public:
    void SetPixelValue(void* pixels, std::uint32_t index, std::uint32_t value) const override {
        static_cast<std::uint8_t*>(pixels)[index] = static_cast<std::uint8_t>(value);
    }
    std::uint32_t GetPixelValue(const void* pixels, std::uint32_t index) const override {
        return static_cast<const std::uint8_t*>(pixels)[index];
    }
    int Bpp() const override { return 8; }
};

// 16 and 32 bits are stored little-endian whatever the host's byte order.
class Depth16 final : public PixelDepth {
  public:
    void SetPixelValue(void* pixels, std::uint32_t index, std::uint32_t value) const override {
        auto* p = static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(index) * 2;
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint32_t GetPixelValue(const void* pixels, std::uint32_t index) const override {
        const auto* p =
            static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(index) * 2;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
    }
    int Bpp() const override { return 16; }
};

class Depth32 final : public PixelDepth {
  public:
    void SetPixelValue(void* pixels, std::uint32_t index, std::uint32_t value) const override {
        auto* p = static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(index) * 4;
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
        p[3] = static_cast<std::uint8_t>(value >> 24);
    }
    std::uint32_t GetPixelValue(const void* pixels, std::uint32_t index) const override {
        const auto* p =
            static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(index) * 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    int Bpp() const override { return 32; }
};

const Depth8 kDepth8{};
const Depth16 kDepth16{};
const Depth32 kDepth32{};

}  // namespace

const PixelDepth& DepthFor(int bpp) {
    switch (bpp) {
        case 8:
            return kDepth8;
        case 16:
            return kDepth16;
        case 32:
            return kDepth32;
        default:
            throw Error(kSource, __LINE__, "Unknown bpp");
    }
}

PixelSurface::PixelSurface(platform::WindowHandle window, std::uint32_t width, std::uint32_t height,
                           int bpp)
    : Width(width), Height(height), Bpp(bpp), Window(window), depth_(&DepthFor(bpp)) {
    try {
        InitDisplay();
    } catch (...) {
        ReleaseDisplay();
        throw;
    }
}

PixelSurface::~PixelSurface() {
    ReleaseDisplay();
}

PixelSurface8::PixelSurface8(platform::WindowHandle window, std::uint32_t width,
                             std::uint32_t height)
    : PixelSurface(window, width, height, 8) {}

PixelSurface16::PixelSurface16(platform::WindowHandle window, std::uint32_t width,
                               std::uint32_t height)
    : PixelSurface(window, width, height, 16) {}

PixelSurface32::PixelSurface32(platform::WindowHandle window, std::uint32_t width,
                               std::uint32_t height)
    : PixelSurface(window, width, height, 32) {}

void* PixelSurface::Lock() {
    if (!Pixels) {
        const Rect whole{0, 0, static_cast<std::int32_t>(Width), static_cast<std::int32_t>(Height)};
        KIVO_DISPLAY_CALL(BackingSurface->Lock(&whole, &Description, 0));
        Pixels = Description.surface;
    }
    return Pixels;
}

void PixelSurface::Unlock() {
    if (!Pixels) return;
    KIVO_DISPLAY_CALL(BackingSurface->Unlock());
    Pixels = nullptr;
}

platform::DrawingContext* PixelSurface::GetDc() {
    if (!SurfaceDc) {
        DrawingContext* dc = nullptr;
        KIVO_DISPLAY_CALL(BackingSurface->GetDC(&dc));
        SurfaceDc = dc;
    }
    return SurfaceDc;
}

void PixelSurface::ReleaseDc() {
    if (!SurfaceDc) return;
    KIVO_DISPLAY_CALL(BackingSurface->ReleaseDC(SurfaceDc));
    SurfaceDc = nullptr;
}

std::uint32_t PixelSurface::ColourToPixel(platform::Colour colour) {
    GdiHandle pen = CreatePen(PS_SOLID, 1, colour);
    if (!pen) throw Error(kSource, __LINE__, nullptr);
    Colour saved = 0;
    try {
        DrawingContext* dc = GetDc();
        saved = dc->GetPixel(0, 0);
        GdiHandle old = dc->SelectObject(pen);
        dc->MoveToEx(0, 0, nullptr);
        dc->LineTo(1, 0);
        dc->SelectObject(old);
        ReleaseDc();
    } catch (...) {
        DeleteObject(pen);
        throw;
    }
    DeleteObject(pen);

    Lock();
    const std::uint32_t value = GetPixelValue(0);
    Unlock();

    if (DrawingContext* dc = GetDc()) {
        dc->SetPixel(0, 0, saved);
        ReleaseDc();
    }
    return value;
}

void PixelSurface::SetSize(std::uint32_t width, std::uint32_t height) {
    // Both end the caller's pixel access and drawing: the backing surface is replaced.
    Unlock();
    ReleaseDc();
    std::unique_ptr<DisplaySurface> grown = CreateBackingSurface(width, height);
    // The old picture at the top left; a smaller new size keeps what fits.
    const Rect old{0, 0, static_cast<std::int32_t>(std::min(Width, width)),
                   static_cast<std::int32_t>(std::min(Height, height))};
    KIVO_DISPLAY_CALL(grown->BltFast(0, 0, BackingSurface.get(), &old, DDBLTFAST_NOCOLORKEY));
    BackingSurface = std::move(grown);
    Width = width;
    Height = height;
}

void PixelSurface::SwapState(PixelSurface& other) noexcept {
    using std::swap;
    swap(Width, other.Width);
    swap(Height, other.Height);
    swap(Bpp, other.Bpp);
    swap(Window, other.Window);
    swap(Pixels, other.Pixels);
    swap(SurfaceDc, other.SurfaceDc);
    swap(PaletteEntries, other.PaletteEntries);
    swap(DisplayObject, other.DisplayObject);
    swap(PrimarySurface, other.PrimarySurface);
    swap(Clipper, other.Clipper);
    swap(DisplayPalette, other.DisplayPalette);
    swap(BackingSurface, other.BackingSurface);
    swap(FrameEvent, other.FrameEvent);
    swap(FramePeriod, other.FramePeriod);
    swap(DisplayBpp, other.DisplayBpp);
    swap(FullScreen, other.FullScreen);
    swap(SavedState, other.SavedState);
    swap(SwitchedTo256, other.SwitchedTo256);
    swap(Description, other.Description);
    swap(depth_, other.depth_);
}

}  // namespace kivo
