#include "platform/memory/MemoryDisplay.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <new>

#include "platform/Clock.h"
#include "platform/SystemMemorySurface.h"

namespace kivo::platform {

namespace detail {

struct Fault {
    HRESULT code;
    int remaining;
};

struct MemoryDisplayState {
    mutable std::mutex mutex;
    std::map<std::string, Fault> faults;
    std::map<std::string, int> calls;
    std::vector<std::uint32_t> cooperativeLevels;
    DisplayMode desktop{1920, 1080, 32};
    DisplayMode current{1920, 1080, 32};
    std::function<void()> vblankHook;
    int presents = 0;
    PresentedFrame lastFrame;
    std::vector<std::weak_ptr<std::atomic<bool>>> lostFlags;
    int liveObjects = 0;

    // Counts the call and answers an injected fault, or DD_OK. qualifier is "Primary" or
    // "Offscreen" for surfaces, empty otherwise.
    HRESULT Enter(const char* operation, const char* qualifier = nullptr) {
        std::lock_guard lock(mutex);
        ++calls[operation];
        if (qualifier) {
            if (HRESULT r = TakeFault(std::string(qualifier) + "." + operation); Failed(r)) {
                return r;
            }
        }
        return TakeFault(operation);
    }

    HRESULT TakeFault(const std::string& key) {
        auto it = faults.find(key);
        if (it == faults.end()) return DD_OK;
        HRESULT code = it->second.code;
        if (--it->second.remaining <= 0) faults.erase(it);
        return code;
    }

    std::shared_ptr<std::atomic<bool>> NewLostFlag() {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(mutex);
        std::erase_if(lostFlags, [](const auto& w) { return w.expired(); });
        lostFlags.push_back(flag);
        ++liveObjects;
        return flag;
    }

    void Born() {
        std::lock_guard lock(mutex);
        ++liveObjects;
    }
    void Died() {
        std::lock_guard lock(mutex);
        --liveObjects;
    }
};

}  // namespace detail

namespace {

using State = std::shared_ptr<detail::MemoryDisplayState>;

// The lost flag shared by both kinds of memory surface.
class MemorySurfaceBase {
  public:
    explicit MemorySurfaceBase(std::shared_ptr<std::atomic<bool>> lost) : lost_(std::move(lost)) {}
    virtual ~MemorySurfaceBase() = default;
    void MarkLost() { lost_->store(true); }
    bool Lost() const { return lost_->load(); }
    void Restored() { lost_->store(false); }

  private:
    std::shared_ptr<std::atomic<bool>> lost_;
};

class MemoryPalette final : public DisplayPalette {
  public:
    MemoryPalette(State state, const PaletteEntry* entries) : state_(std::move(state)) {
        for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i] = entries[i];
        state_->Born();
    }
    ~MemoryPalette() override { state_->Died(); }
    const PaletteEntry* Entries() const override { return entries_.data(); }

  private:
    State state_;
    std::array<PaletteEntry, 256> entries_{};
};

class MemoryClipper final : public DisplayClipper {
  public:
    explicit MemoryClipper(State state) : state_(std::move(state)) { state_->Born(); }
    ~MemoryClipper() override { state_->Died(); }
    HRESULT SetHWnd(WindowHandle window) override {
        if (HRESULT r = state_->Enter("SetHWnd"); Failed(r)) return r;
        window_ = window;
        return DD_OK;
    }
    WindowHandle Window() const override { return window_; }

  private:
    State state_;
    WindowHandle window_ = kNoWindow;
};

// An off-screen surface: system memory, every call open to fault injection and loss.
class MemoryOffscreenSurface final : public SystemMemorySurface, public MemorySurfaceBase {
  public:
    MemoryOffscreenSurface(State state, Storage storage)
        : SystemMemorySurface(std::move(storage)),
          MemorySurfaceBase(state->NewLostFlag()),
          state_(std::move(state)) {}
    ~MemoryOffscreenSurface() override { state_->Died(); }

    HRESULT Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags) override {
        if (HRESULT r = Enter("Lock"); Failed(r)) return r;
        return SystemMemorySurface::Lock(rect, desc, flags);
    }
    HRESULT Unlock() override {
        if (HRESULT r = Enter("Unlock"); Failed(r)) return r;
        return SystemMemorySurface::Unlock();
    }
    HRESULT GetDC(DrawingContext** dc) override {
        if (dc) *dc = nullptr;
        if (HRESULT r = Enter("GetDC"); Failed(r)) return r;
        return SystemMemorySurface::GetDC(dc);
    }
    HRESULT ReleaseDC(DrawingContext* dc) override {
        if (HRESULT r = state_->Enter("ReleaseDC", "Offscreen"); Failed(r)) return r;
        return SystemMemorySurface::ReleaseDC(dc);
    }
    HRESULT IsLost() override {
        if (HRESULT r = state_->Enter("IsLost", "Offscreen"); Failed(r)) return r;
        return Lost() ? DDERR_SURFACELOST : DD_OK;
    }
    HRESULT Restore() override {
        if (HRESULT r = state_->Enter("Restore", "Offscreen"); Failed(r)) return r;
        Restored();  // system memory keeps its pixels
        return DD_OK;
    }
    HRESULT Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                std::uint32_t flags, std::uint32_t fillValue) override {
        if (HRESULT r = Enter("Blt"); Failed(r)) return r;
        if (SourceLost(source)) return DDERR_SURFACELOST;
        return SystemMemorySurface::Blt(dest, source, sourceRect, flags, fillValue);
    }
    HRESULT BltFast(std::uint32_t x, std::uint32_t y, DisplaySurface* source,
                    const Rect* sourceRect, std::uint32_t flags) override {
        if (HRESULT r = Enter("BltFast"); Failed(r)) return r;
        if (SourceLost(source)) return DDERR_SURFACELOST;
        return SystemMemorySurface::BltFast(x, y, source, sourceRect, flags);
    }
    HRESULT SetClipper(DisplayClipper* clipper) override {
        if (HRESULT r = state_->Enter("SetClipper", "Offscreen"); Failed(r)) return r;
        return SystemMemorySurface::SetClipper(clipper);
    }
    HRESULT SetPalette(DisplayPalette* palette) override {
        if (HRESULT r = state_->Enter("SetPalette", "Offscreen"); Failed(r)) return r;
        return SystemMemorySurface::SetPalette(palette);
    }
    HRESULT GetSurfaceDesc(SurfaceDesc* desc) override {
        if (HRESULT r = state_->Enter("GetSurfaceDesc", "Offscreen"); Failed(r)) return r;
        return SystemMemorySurface::GetSurfaceDesc(desc);
    }

    static bool SourceLost(DisplaySurface* source) {
        auto* m = dynamic_cast<MemorySurfaceBase*>(source);
        return m && m->Lost();
    }

  private:
    // A fault first, then loss: a lost surface refuses pixel access until restored.
    HRESULT Enter(const char* operation) {
        if (HRESULT r = state_->Enter(operation, "Offscreen"); Failed(r)) return r;
        return Lost() ? DDERR_SURFACELOST : DD_OK;
    }
    State state_;
};

// The primary surface: no pixels of its own; a copy into it is recorded as a presented frame.
class MemoryPrimarySurface final : public DisplaySurface, public MemorySurfaceBase {
  public:
    explicit MemoryPrimarySurface(State state)
        : MemorySurfaceBase(state->NewLostFlag()), state_(std::move(state)) {}
    ~MemoryPrimarySurface() override { state_->Died(); }

    HRESULT Lock(const Rect*, SurfaceDesc*, std::uint32_t) override {
        return Checked("Lock", DDERR_UNSUPPORTED);
    }
    HRESULT Unlock() override { return Checked("Unlock", DDERR_NOTLOCKED); }
    HRESULT GetDC(DrawingContext** dc) override {
        if (dc) *dc = nullptr;
        return Checked("GetDC", DDERR_UNSUPPORTED);
    }
    HRESULT ReleaseDC(DrawingContext*) override {
        if (HRESULT r = state_->Enter("ReleaseDC", "Primary"); Failed(r)) return r;
        return DDERR_NODC;
    }
    HRESULT IsLost() override {
        if (HRESULT r = state_->Enter("IsLost", "Primary"); Failed(r)) return r;
        return Lost() ? DDERR_SURFACELOST : DD_OK;
    }
    HRESULT Restore() override {
        if (HRESULT r = state_->Enter("Restore", "Primary"); Failed(r)) return r;
        Restored();
        return DD_OK;
    }
    HRESULT Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                std::uint32_t flags, std::uint32_t) override;
    HRESULT BltFast(std::uint32_t x, std::uint32_t y, DisplaySurface* source,
                    const Rect* sourceRect, std::uint32_t flags) override {
        Rect s;
        auto* src = dynamic_cast<SystemMemorySurface*>(source);
        if (!src) return Checked("BltFast", DDERR_UNSUPPORTED);
        s = sourceRect ? *sourceRect
                       : Rect{0, 0, static_cast<std::int32_t>(src->Width()),
                              static_cast<std::int32_t>(src->Height())};
        Rect d{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
               static_cast<std::int32_t>(x) + (s.right - s.left),
               static_cast<std::int32_t>(y) + (s.bottom - s.top)};
        return Blt(&d, source, &s, flags, 0);
    }
    HRESULT SetClipper(DisplayClipper* clipper) override {
        if (HRESULT r = state_->Enter("SetClipper", "Primary"); Failed(r)) return r;
        window_ = clipper ? clipper->Window() : kNoWindow;
        return DD_OK;
    }
    HRESULT SetPalette(DisplayPalette* palette) override {
        if (HRESULT r = state_->Enter("SetPalette", "Primary"); Failed(r)) return r;
        if (Lost()) return DDERR_SURFACELOST;
        return palette ? DD_OK : DDERR_INVALIDPARAMS;
    }
    HRESULT GetSurfaceDesc(SurfaceDesc* desc) override {
        if (HRESULT r = state_->Enter("GetSurfaceDesc", "Primary"); Failed(r)) return r;
        if (!desc) return DDERR_INVALIDPARAMS;
        DisplayMode mode;
        {
            std::lock_guard lock(state_->mutex);
            mode = state_->current;
        }
        *desc = SurfaceDesc{};
        desc->flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        desc->width = mode.width;
        desc->height = mode.height;
        desc->pixelFormat = StandardPixelFormat(mode.bpp);
        desc->caps = DDSCAPS_PRIMARYSURFACE;
        return DD_OK;
    }

  private:
    // A fault, then loss, then the operation's own answer.
    HRESULT Checked(const char* operation, HRESULT answer) {
        if (HRESULT r = state_->Enter(operation, "Primary"); Failed(r)) return r;
        if (Lost()) return DDERR_SURFACELOST;
        return answer;
    }

    State state_;
    WindowHandle window_ = kNoWindow;
};

HRESULT MemoryPrimarySurface::Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                                  std::uint32_t flags, std::uint32_t) {
    if (HRESULT r = Checked("Blt", DD_OK); Failed(r)) return r;
    if (flags & DDBLT_COLORFILL) return DD_OK;
    auto* src = dynamic_cast<SystemMemorySurface*>(source);
    if (!src) return DDERR_UNSUPPORTED;
    if (MemoryOffscreenSurface::SourceLost(source)) return DDERR_SURFACELOST;
    Rect s = sourceRect ? *sourceRect
                        : Rect{0, 0, static_cast<std::int32_t>(src->Width()),
                               static_cast<std::int32_t>(src->Height())};
    if (s.left < 0 || s.top < 0 || s.left >= s.right || s.top >= s.bottom ||
        s.right > static_cast<std::int64_t>(src->Width()) ||
        s.bottom > static_cast<std::int64_t>(src->Height())) {
        return DDERR_INVALIDRECT;
    }
    Rect d = dest ? *dest : s;
    const std::int64_t dw = static_cast<std::int64_t>(d.right) - d.left;
    const std::int64_t dh = static_cast<std::int64_t>(d.bottom) - d.top;
    if (dw <= 0 || dh <= 0 ||
        static_cast<std::uint64_t>(dw) * static_cast<std::uint64_t>(dh) > kMaxSurfacePixels) {
        return DDERR_INVALIDRECT;
    }
    const PaletteEntry* palette = src->Palette();
    if (src->Bpp() == 8 && !palette) return DDERR_NOPALETTEATTACHED;

    // 0x00BBGGRR to 0x00RRGGBB.
    auto toPixel = [](Colour c) {
        return (static_cast<std::uint32_t>(RedOf(c)) << 16) |
               (static_cast<std::uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
    };
    std::array<std::uint32_t, 256> lut{};
    if (src->Bpp() == 8) {
        for (std::uint32_t i = 0; i < 256; ++i) lut[i] = toPixel(ValueToColour(i, 8, palette));
    }
    PresentedFrame frame;
    frame.dest = d;
    frame.width = static_cast<std::uint32_t>(dw);
    frame.height = static_cast<std::uint32_t>(dh);
    frame.pixels.resize(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
    const std::int64_t sw = s.right - s.left;
    const std::int64_t sh = s.bottom - s.top;
    for (std::int64_t y = 0; y < dh; ++y) {
        const auto sy = static_cast<std::uint32_t>(s.top + y * sh / dh);
        for (std::int64_t x = 0; x < dw; ++x) {
            const auto sx = static_cast<std::uint32_t>(s.left + x * sw / dw);
            const std::uint32_t v = src->ValueAt(sx, sy);
            frame.pixels[static_cast<std::size_t>(y * dw + x)] =
                src->Bpp() == 8 ? lut[v & 0xFF] : toPixel(ValueToColour(v, src->Bpp(), nullptr));
        }
    }
    frame.time = CurrentClock().TimeGetTime();
    std::lock_guard lock(state_->mutex);
    state_->lastFrame = std::move(frame);
    ++state_->presents;
    return DD_OK;
}

class MemoryDisplayObject final : public DisplayObject {
  public:
    explicit MemoryDisplayObject(State state) : state_(std::move(state)) { state_->Born(); }
    ~MemoryDisplayObject() override { state_->Died(); }

    HRESULT SetCooperativeLevel(WindowHandle, std::uint32_t flags) override {
        if (HRESULT r = state_->Enter("SetCooperativeLevel"); Failed(r)) return r;
        std::lock_guard lock(state_->mutex);
        state_->cooperativeLevels.push_back(flags);
        return DD_OK;
    }
    HRESULT CreateSurface(const SurfaceDesc& desc,
                          std::unique_ptr<DisplaySurface>* surface) override {
        if (!surface) return DDERR_INVALIDPARAMS;
        surface->reset();
        if (HRESULT r = state_->Enter("CreateSurface"); Failed(r)) return r;
        if ((desc.flags & DDSD_CAPS) && (desc.caps & DDSCAPS_PRIMARYSURFACE)) {
            surface->reset(new (std::nothrow) MemoryPrimarySurface(state_));
            return *surface ? DD_OK : DDERR_OUTOFMEMORY;
        }
        int bpp;
        {
            std::lock_guard lock(state_->mutex);
            bpp = state_->current.bpp;
        }
        SystemMemorySurface::Storage storage;
        if (HRESULT r = SystemMemorySurface::Prepare(desc, bpp, &storage); Failed(r)) return r;
        surface->reset(new (std::nothrow) MemoryOffscreenSurface(state_, std::move(storage)));
        return *surface ? DD_OK : DDERR_OUTOFMEMORY;
    }
    HRESULT CreatePalette(std::uint32_t flags, const PaletteEntry* entries,
                          std::unique_ptr<DisplayPalette>* palette) override {
        if (!palette) return DDERR_INVALIDPARAMS;
        palette->reset();
        if (HRESULT r = state_->Enter("CreatePalette"); Failed(r)) return r;
        if (!entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
        palette->reset(new (std::nothrow) MemoryPalette(state_, entries));
        return *palette ? DD_OK : DDERR_OUTOFMEMORY;
    }
    HRESULT CreateClipper(std::unique_ptr<DisplayClipper>* clipper) override {
        if (!clipper) return DDERR_INVALIDPARAMS;
        clipper->reset();
        if (HRESULT r = state_->Enter("CreateClipper"); Failed(r)) return r;
        clipper->reset(new (std::nothrow) MemoryClipper(state_));
        return *clipper ? DD_OK : DDERR_OUTOFMEMORY;
    }
    HRESULT GetDisplayMode(SurfaceDesc* desc) override {
        if (HRESULT r = state_->Enter("GetDisplayMode"); Failed(r)) return r;
        if (!desc) return DDERR_INVALIDPARAMS;
        std::lock_guard lock(state_->mutex);
        desc->flags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        desc->width = state_->current.width;
        desc->height = state_->current.height;
        desc->pixelFormat = StandardPixelFormat(state_->current.bpp);
        return DD_OK;
    }
    HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bpp) override {
        if (HRESULT r = state_->Enter("SetDisplayMode"); Failed(r)) return r;
        if (width == 0 || height == 0 || (bpp != 8 && bpp != 16 && bpp != 32)) {
            return DDERR_INVALIDMODE;
        }
        std::lock_guard lock(state_->mutex);
        state_->current = DisplayMode{width, height, static_cast<int>(bpp)};
        return DD_OK;
    }
    HRESULT RestoreDisplayMode() override {
        if (HRESULT r = state_->Enter("RestoreDisplayMode"); Failed(r)) return r;
        std::lock_guard lock(state_->mutex);
        state_->current = state_->desktop;
        return DD_OK;
    }
    HRESULT WaitForVerticalBlank(std::uint32_t) override {
        if (HRESULT r = state_->Enter("WaitForVerticalBlank"); Failed(r)) return r;
        std::function<void()> hook;
        {
            std::lock_guard lock(state_->mutex);
            hook = state_->vblankHook;
        }
        if (hook) hook();
        return DD_OK;
    }

  private:
    State state_;
};

}  // namespace

MemoryDisplayDriver::MemoryDisplayDriver()
    : state_(std::make_shared<detail::MemoryDisplayState>()) {}

MemoryDisplayDriver::~MemoryDisplayDriver() = default;

HRESULT MemoryDisplayDriver::DirectDrawCreate(std::unique_ptr<DisplayObject>* object) {
    if (!object) return DDERR_INVALIDPARAMS;
    object->reset();
    if (HRESULT r = state_->Enter("DirectDrawCreate"); Failed(r)) return r;
    object->reset(new (std::nothrow) MemoryDisplayObject(state_));
    return *object ? DD_OK : DDERR_OUTOFMEMORY;
}

int MemoryDisplayDriver::DisplayBitsPerPixel() {
    std::lock_guard lock(state_->mutex);
    ++state_->calls["DisplayBitsPerPixel"];
    return state_->current.bpp;
}

void MemoryDisplayDriver::SetDesktopMode(std::uint32_t width, std::uint32_t height, int bpp) {
    std::lock_guard lock(state_->mutex);
    state_->desktop = DisplayMode{width, height, bpp};
    state_->current = state_->desktop;
}

void MemoryDisplayDriver::SetDisplayBpp(int bpp) {
    std::lock_guard lock(state_->mutex);
    state_->desktop.bpp = bpp;
    state_->current = state_->desktop;
}

DisplayMode MemoryDisplayDriver::CurrentMode() const {
    std::lock_guard lock(state_->mutex);
    return state_->current;
}

void MemoryDisplayDriver::SetVerticalBlankHook(std::function<void()> hook) {
    std::lock_guard lock(state_->mutex);
    state_->vblankHook = std::move(hook);
}

void MemoryDisplayDriver::FailNext(const std::string& operation, HRESULT code, int count) {
    std::lock_guard lock(state_->mutex);
    if (count <= 0) {
        state_->faults.erase(operation);
        return;
    }
    state_->faults[operation] = detail::Fault{code, count};
}

void MemoryDisplayDriver::ClearFaults() {
    std::lock_guard lock(state_->mutex);
    state_->faults.clear();
}

int MemoryDisplayDriver::CallCount(const std::string& operation) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->calls.find(operation);
    return it == state_->calls.end() ? 0 : it->second;
}

std::vector<std::uint32_t> MemoryDisplayDriver::CooperativeLevels() const {
    std::lock_guard lock(state_->mutex);
    return state_->cooperativeLevels;
}

int MemoryDisplayDriver::PresentCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->presents;
}

PresentedFrame MemoryDisplayDriver::LastFrame() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastFrame;
}

void MemoryDisplayDriver::LoseAllSurfaces() {
    std::lock_guard lock(state_->mutex);
    for (auto& weak : state_->lostFlags) {
        if (auto flag = weak.lock()) flag->store(true);
    }
}

bool MemoryDisplayDriver::MarkLost(DisplaySurface& surface) {
    auto* m = dynamic_cast<MemorySurfaceBase*>(&surface);
    if (!m) return false;
    m->MarkLost();
    return true;
}

bool MemoryDisplayDriver::SurfaceIsLost(DisplaySurface& surface) {
    auto* m = dynamic_cast<MemorySurfaceBase*>(&surface);
    return m && m->Lost();
}

int MemoryDisplayDriver::LiveObjects() const {
    std::lock_guard lock(state_->mutex);
    return state_->liveObjects;
}

}  // namespace kivo::platform
