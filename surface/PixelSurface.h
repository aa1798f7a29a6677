// The playfield surface: a rectangle of pixels addressed by one linear index, its palette,
// locking, drawing context, colour mapping, image chunk and presentation.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Clock.h"
#include "platform/DisplayDriver.h"
#include "platform/Gdi.h"
#include "platform/Types.h"

namespace kivo {

namespace platform {
class File;
}

// Process-wide: present with the GDI-style copy only ("-gdi", or the menu item "Use GDI Blitting
// only").
bool GdiOnly();
void SetGdiOnly(bool on);

// The delay Present arms its pacing timer with after a vertical blank, for a measured frame
// period: a little short of the period, so that the next blank is not missed.
std::uint32_t PacingDelay(std::uint32_t framePeriod);

// The window state saved while a surface is in full-screen mode: the surface's own window's,
// so that each game gets back its own place, frame and menu.
struct SavedWindowStateRecord {
    platform::Rect rect{};
    std::int32_t style = 0;
    std::int32_t exStyle = 0;
    platform::MenuHandle menu = 0;
};

// How a surface stores and reads one pixel at its depth. One constant object per depth.
class PixelDepth {
  public:
    virtual void SetPixelValue(void* pixels, std::uint32_t index, std::uint32_t value) const = 0;
    virtual std::uint32_t GetPixelValue(const void* pixels, std::uint32_t index) const = 0;
    virtual int Bpp() const = 0;

  protected:
    ~PixelDepth() = default;
};
const PixelDepth& DepthFor(int bpp);  // 8, 16 or 32

class PixelSurface {
  public:
    virtual ~PixelSurface();
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    // The two pixel operations, dispatched on the surface's current depth. No checks: the
    // surface is locked and index < Width * Height.
    void SetPixelValue(std::uint32_t index, std::uint32_t value) {
        depth_->SetPixelValue(Pixels, index, value);
    }
    std::uint32_t GetPixelValue(std::uint32_t index) const {
        return depth_->GetPixelValue(Pixels, index);
    }

    void* Lock();
    void Unlock();
    platform::DrawingContext* GetDc();
    void ReleaseDc();
    std::uint32_t ColourToPixel(platform::Colour colour);
    void SetSize(std::uint32_t width, std::uint32_t height);

    // The image chunk (the surface must be locked for WriteImage, unlocked for ReadImage).
    void WriteImage(platform::File& file);
    void ReadImage(platform::File& file);
    // ReadImage in two steps, so that a caller can refuse a file before changing anything:
    // the header alone, raising for a failed read and for a large picture that the file is too
    // short to cover; then the rest (the header's other checks included).
    struct ImageHeader {
        std::uint8_t bytes[24] = {};
    };
    static ImageHeader ReadImageHeader(platform::File& file);
    void ReadImageBody(platform::File& file, const ImageHeader& header);

    // Presents the surface with its top-left pixel at screen position (x, y). Never raises.
    void Present(platform::DrawingContext* windowDc, std::int32_t x, std::int32_t y, int scale);
    void SetFullScreen(bool on);
    void ResetDisplay();
    void ApplyPalette();
    // The retry policy: true to retry the call; raises for an unrecoverable result.
    bool CheckDisplayResult(platform::HRESULT result, int line);

    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::int32_t Bpp = 0;
    platform::WindowHandle Window = platform::kNoWindow;
    void* Pixels = nullptr;
    platform::DrawingContext* SurfaceDc = nullptr;
    std::unique_ptr<platform::PaletteEntry[]> PaletteEntries;

    std::unique_ptr<platform::DisplayObject> DisplayObject;
    std::unique_ptr<platform::DisplaySurface> PrimarySurface;
    std::unique_ptr<platform::DisplayClipper> Clipper;
    std::unique_ptr<platform::DisplayPalette> DisplayPalette;
    std::unique_ptr<platform::DisplaySurface> BackingSurface;
    std::shared_ptr<platform::AutoResetEvent> FrameEvent;
    std::uint32_t FramePeriod = 0;
    std::int32_t DisplayBpp = 0;
    bool FullScreen = false;
    SavedWindowStateRecord SavedState;  // valid while FullScreen
    bool SwitchedTo256 = false;
    platform::SurfaceDesc Description{};
    // The owner is paused: Present has the display show a hint over the picture saying how
    // to go on (the pixels themselves never get it). Set by the game.
    bool PausedHint = false;

  protected:
    PixelSurface(platform::WindowHandle window, std::uint32_t width, std::uint32_t height, int bpp);

  private:
    void InitDisplay();
    std::unique_ptr<platform::DisplaySurface> CreateBackingSurface(std::uint32_t width,
                                                                   std::uint32_t height);
    void ReleaseDisplay() noexcept;
    // Exchanges every field and the depth with another surface (ReadImage's last step).
    void SwapState(PixelSurface& other) noexcept;

    const PixelDepth* depth_;
    bool restoring_ = false;  // CheckDisplayResult is restoring lost surfaces
};

class PixelSurface8 final : public PixelSurface {
  public:
    PixelSurface8(platform::WindowHandle window, std::uint32_t width, std::uint32_t height);
};
class PixelSurface16 final : public PixelSurface {
  public:
    PixelSurface16(platform::WindowHandle window, std::uint32_t width, std::uint32_t height);
};
class PixelSurface32 final : public PixelSurface {
  public:
    PixelSurface32(platform::WindowHandle window, std::uint32_t width, std::uint32_t height);
};

}  // namespace kivo
