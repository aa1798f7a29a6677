// The display side of the pixel surface: display objects, frame-period measurement, the
// backing surface, presentation with its pacing, full-screen mode and the retry policy.
#include <atomic>
#include <new>

#include "core/Error.h"
#include "platform/WindowHost.h"
#include "surface/DisplayCall.h"
#include "surface/DisplayResultText.h"
#include "surface/PixelSurface.h"

namespace kivo {

namespace {

using namespace platform;

constexpr const char* kSource = "win32Bitmap";
constexpr std::uint32_t kExclusiveLevel = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT;
constexpr int kMaxPresentAttempts = 1001;  // rounds beyond the first
// What the display shows over the picture of a paused surface.
constexpr const char* kPausedHintText = "Paused - press P to start, F1 for help";

std::atomic<bool> gdiOnly{false};

// The fixed 3-3-2 palette; entries 0-9 and 246-255 stand for the static system colours.
void BuildPalette(PaletteEntry* entries) {
    for (int i = 0; i < 256; ++i) {
        entries[i].red = static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7);
        entries[i].green = static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7);
        entries[i].blue = static_cast<std::uint8_t>((i & 3) * 255 / 3);
        entries[i].flags = PC_NOCOLLAPSE;
        if (i < 10 || i >= 246) {
            entries[i].flags = PC_EXPLICIT;
            entries[i].red = static_cast<std::uint8_t>(i);
        }
    }
}

// The mean of ten samples after replacing each outlier (at least twice the mean, less one) by
// the mean.
std::uint32_t FramePeriodFrom(const std::uint32_t (&samples)[10]) {
    std::uint64_t sum = 0;
    for (std::uint32_t s : samples) sum += s;
    const auto mean = static_cast<std::uint32_t>(sum / 10);
    const std::uint32_t threshold = 2u * mean - 1u;  // unsigned: wraps for a mean of 0
    sum = 0;
    for (std::uint32_t s : samples) sum += s >= threshold ? mean : s;
    return static_cast<std::uint32_t>(sum / 10);
}

}  // namespace

std::uint32_t PacingDelay(std::uint32_t framePeriod) {
    // The timer refuses a delay of 0 (a vertical-blank wait that returns at once): pace by the
    // shortest delay instead, and never leave the event unset.
    if (framePeriod == 0) return 1;
    // A quarter of a period short: a period measured a few milliseconds long (wake-ups that
    // came late during the measurement, as when many games start at once) or a timer that
    // fires a little late would otherwise miss the next blank every few frames. The
    // vertical-blank wait that follows still holds the frames to the refresh.
    return framePeriod - framePeriod / 4;
}

bool GdiOnly() {
    return gdiOnly.load(std::memory_order_relaxed);
}

void SetGdiOnly(bool on) {
    gdiOnly.store(on, std::memory_order_relaxed);
}

void PixelSurface::InitDisplay() {
    KIVO_DISPLAY_CALL(Display().DirectDrawCreate(&DisplayObject));
    KIVO_DISPLAY_CALL(DisplayObject->SetCooperativeLevel(Window, DDSCL_NORMAL));
    if (Bpp == 8) {
        PaletteEntries.reset(new (std::nothrow) PaletteEntry[256]);
        if (!PaletteEntries) throw Error(kSource, __LINE__, "Out of memory");
        BuildPalette(PaletteEntries.get());
    }
    try {
        FrameEvent = std::make_shared<AutoResetEvent>(true);
    } catch (const std::bad_alloc&) {
        throw Error(kSource, __LINE__, "Out of memory");
    }
    ResetDisplay();
    BackingSurface = CreateBackingSurface(Width, Height);

    // Drawing test: a display that cannot give an 8-bit surface a drawing context asks for
    // 256 colours.
    DrawingContext* dc = nullptr;
    const HRESULT test = BackingSurface->GetDC(&dc);
    if (test != DDERR_CANTCREATEDC) {
        if (!Failed(test) && dc) BackingSurface->ReleaseDC(dc);
        SwitchedTo256 = false;
        return;
    }
    const int answer = Host().MessageBox(
        kNoWindow,
        "It has been detected that your system cannot execute Kivo in non-256 colour modes.\n"
        "Do you want me to temporarily switch to a 256 colour mode?",
        "Question from Kivo", MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
        Host().PostQuitMessage(0);
        return;
    }
    SurfaceDesc mode{};
    KIVO_DISPLAY_CALL(DisplayObject->GetDisplayMode(&mode));
    KIVO_DISPLAY_CALL(DisplayObject->SetCooperativeLevel(Window, kExclusiveLevel));
    KIVO_DISPLAY_CALL(DisplayObject->SetDisplayMode(mode.width, mode.height, 8));
    // From here the mode is ours to restore, even if the rest of construction fails.
    SwitchedTo256 = true;
    KIVO_DISPLAY_CALL(DisplayObject->SetCooperativeLevel(Window, DDSCL_NORMAL));
    Host().PostMessage(Window, WM_DISPLAYCHANGE, 0, 0);
}

void PixelSurface::ResetDisplay() {
    Clock& clock = CurrentClock();
    DisplayObject->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
    std::uint32_t samples[10];
    for (std::uint32_t& sample : samples) {
        const std::uint32_t t0 = clock.TimeGetTime();
        DisplayObject->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
        sample = clock.TimeGetTime() - t0;
    }
    FramePeriod = FramePeriodFrom(samples);
    DisplayBpp = Display().DisplayBitsPerPixel();

    DisplayPalette.reset();
    if (Bpp == 8) {
        KIVO_DISPLAY_CALL(
            DisplayObject->CreatePalette(DDPCAPS_8BIT, PaletteEntries.get(), &DisplayPalette));
    }
    PrimarySurface.reset();
    Description = SurfaceDesc{};
    Description.flags = DDSD_CAPS;
    Description.caps = DDSCAPS_PRIMARYSURFACE;
    KIVO_DISPLAY_CALL(DisplayObject->CreateSurface(Description, &PrimarySurface));
    Clipper.reset();
    KIVO_DISPLAY_CALL(DisplayObject->CreateClipper(&Clipper));
    KIVO_DISPLAY_CALL(Clipper->SetHWnd(Window));
    KIVO_DISPLAY_CALL(PrimarySurface->SetClipper(Clipper.get()));
    ApplyPalette();
}

std::unique_ptr<platform::DisplaySurface> PixelSurface::CreateBackingSurface(std::uint32_t width,
                                                                             std::uint32_t height) {
    // Channel masks: none at first, then those of the current backing surface.
    PixelFormat masks{};
    if (BackingSurface) {
        SurfaceDesc current{};
        KIVO_DISPLAY_CALL(BackingSurface->GetSurfaceDesc(&current));
        masks = current.pixelFormat;
    }
    Description = SurfaceDesc{};
    Description.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    Description.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    Description.width = width;
    Description.height = height;
    Description.pixelFormat.size = 32;
    Description.pixelFormat.flags = Bpp == 8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
    Description.pixelFormat.rgbBitCount = static_cast<std::uint32_t>(Bpp);
    Description.pixelFormat.redMask = masks.redMask;
    Description.pixelFormat.greenMask = masks.greenMask;
    Description.pixelFormat.blueMask = masks.blueMask;

    std::unique_ptr<DisplaySurface> surface;
    KIVO_DISPLAY_CALL(DisplayObject->CreateSurface(Description, &surface));
    if (Bpp == 8) KIVO_DISPLAY_CALL(surface->SetPalette(DisplayPalette.get()));
    KIVO_DISPLAY_CALL(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0));
    return surface;
}

void PixelSurface::ApplyPalette() {
    try {
        if (Bpp == 8 && DisplayPalette && DisplayBpp == 8 && PrimarySurface) {
            KIVO_DISPLAY_CALL(PrimarySurface->SetPalette(DisplayPalette.get()));
        }
    } catch (...) {
        // A palette that cannot be applied leaves the colours as they are.
    }
}

void PixelSurface::Present(platform::DrawingContext* windowDc, std::int32_t x, std::int32_t y,
                           int scale) {
    try {
        // Full screen fits the playfield to the screen whatever the scale: the frame goes at
        // its own size and the display scales it.
        if (FullScreen) scale = 1;
        const auto w = static_cast<std::int32_t>(Width);
        const auto h = static_cast<std::int32_t>(Height);
        const Rect dest{x, y, x + w * scale, y + h * scale};
        const Rect source{0, 0, w, h};
        HRESULT result = DDERR_UNSUPPORTED;
        int attempts = 0;
        // Over the shown picture only: the pixels, and so saves and the engine, never see it.
        PrimarySurface->SetHint(PausedHint ? kPausedHintText : nullptr);
        for (;;) {
            FrameEvent->Wait();
            DisplayObject->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
            const std::uint32_t delay = PacingDelay(FramePeriod);
            bool armed = false;
            try {
                armed = CurrentClock().SetOneShotEvent(delay, FrameEvent);
            } catch (...) {
            }
            if (!armed) FrameEvent->Set();

            if (!GdiOnly()) {
                result = PrimarySurface->Blt(&dest, BackingSurface.get(), &source, DDBLT_ASYNC, 0);
            }
            if (result == DDERR_UNSUPPORTED && DisplayBpp != 8) {
                const Point client = Host().ScreenToClient(Window, Point{dest.left, dest.top});
                DrawingContext* dc = GetDc();
                bool copied = false;
                if (windowDc && dc) {
                    copied = scale == 1
                                 ? windowDc->BitBlt(client.x, client.y, w, h, dc, 0, 0, SRCCOPY)
                                 : windowDc->StretchBlt(client.x, client.y, w * scale, h * scale,
                                                        dc, 0, 0, w, h, SRCCOPY);
                }
                ReleaseDc();
                if (!copied) throw Error(kSource, __LINE__, nullptr);
                result = DD_OK;
            }
            ++attempts;
            if (result == DD_OK || attempts > kMaxPresentAttempts) break;
            if (!CheckDisplayResult(result, __LINE__)) break;
        }
    } catch (...) {
        // Presenting reports nothing: a frame that cannot be shown is skipped.
    }
}

void PixelSurface::SetFullScreen(bool on) {
    if (on == FullScreen) return;
    WindowHost& host = Host();
    if (on) {
        // The display is asked first: a refused request (another window holds full screen)
        // leaves this window, and every other, exactly as it was.
        KIVO_DISPLAY_CALL(DisplayObject->SetCooperativeLevel(Window, kExclusiveLevel));
        SavedWindowStateRecord saved;
        saved.rect = host.GetWindowRect(Window);
        saved.style = host.SetWindowStyle(Window, GWL_STYLE, 0);
        saved.exStyle = host.SetWindowStyle(Window, GWL_EXSTYLE, 0);
        saved.menu = host.GetMenu(Window);
        host.SetMenu(Window, 0);
        try {
            KIVO_DISPLAY_CALL(
                DisplayObject->SetDisplayMode(Width, Height, static_cast<std::uint32_t>(Bpp)));
        } catch (...) {
            // The mode could not be had: give the window back its frame and menu.
            DisplayObject->SetCooperativeLevel(Window, DDSCL_NORMAL);
            host.SetWindowStyle(Window, GWL_STYLE, saved.style);
            host.SetWindowStyle(Window, GWL_EXSTYLE, saved.exStyle);
            host.SetMenu(Window, saved.menu);
            throw;
        }
        SavedState = saved;
        FullScreen = true;
    } else {
        KIVO_DISPLAY_CALL(DisplayObject->RestoreDisplayMode());
        KIVO_DISPLAY_CALL(DisplayObject->SetCooperativeLevel(Window, DDSCL_NORMAL));
        host.SetWindowStyle(Window, GWL_STYLE, SavedState.style);
        host.SetWindowStyle(Window, GWL_EXSTYLE, SavedState.exStyle);
        host.SetMenu(Window, SavedState.menu);
        host.MoveWindow(Window, SavedState.rect.left, SavedState.rect.top);
        FullScreen = false;
    }
    const std::uint32_t size = Width | (Height << 16);
    host.SendMessage(Window, WM_DISPLAYCHANGE, static_cast<std::uintptr_t>(Bpp),
                     static_cast<std::intptr_t>(size));
}

bool PixelSurface::CheckDisplayResult(platform::HRESULT result, int line) {
    if (!Failed(result)) return false;
    if (result == DDERR_SURFACEBUSY || result == DDERR_WASSTILLDRAWING) {
        CurrentClock().Sleep(0);
        return true;
    }
    if (result == DDERR_SURFACELOST) {
        // A Restore that itself answers "lost" is repeated by its own retry loop, not by a
        // deeper restore.
        if (restoring_) {
            CurrentClock().Sleep(0);
            return true;
        }
        restoring_ = true;
        try {
            if (PrimarySurface && PrimarySurface->IsLost() == DDERR_SURFACELOST) {
                KIVO_DISPLAY_CALL(PrimarySurface->Restore());
            }
            if (BackingSurface && BackingSurface->IsLost() == DDERR_SURFACELOST) {
                KIVO_DISPLAY_CALL(BackingSurface->Restore());
            }
        } catch (...) {
            restoring_ = false;
            throw;
        }
        restoring_ = false;
        return true;
    }
    throw Error(kSource, line, static_cast<std::uint32_t>(result), DisplayResultText(result));
}

void PixelSurface::ReleaseDisplay() noexcept {
    // Each step runs even when an earlier one failed; failures here are dropped.
    if (DisplayObject) {
        try {
            ReleaseDc();
        } catch (...) {
        }
        if (FullScreen) {
            try {
                SetFullScreen(false);
            } catch (...) {
                FullScreen = false;
            }
        }
        PaletteEntries.reset();
        if (PrimarySurface) {
            Clipper.reset();
            DisplayPalette.reset();
            PrimarySurface.reset();
        }
        // Left over when construction failed before the primary surface existed.
        Clipper.reset();
        DisplayPalette.reset();
        if (BackingSurface) {
            if (SurfaceDc) BackingSurface->ReleaseDC(SurfaceDc);
            SurfaceDc = nullptr;
            Pixels = nullptr;
            BackingSurface.reset();
        }
        if (SwitchedTo256) {
            try {
                KIVO_DISPLAY_CALL(DisplayObject->SetCooperativeLevel(Window, kExclusiveLevel));
            } catch (...) {
            }
            try {
                KIVO_DISPLAY_CALL(DisplayObject->RestoreDisplayMode());
            } catch (...) {
            }
            try {
                KIVO_DISPLAY_CALL(DisplayObject->SetCooperativeLevel(Window, DDSCL_NORMAL));
            } catch (...) {
            }
            SwitchedTo256 = false;
        }
        DisplayObject.reset();
    }
    FrameEvent.reset();
}

}  // namespace kivo
