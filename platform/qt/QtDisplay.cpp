// The Qt display driver: display objects, the window's-picture primary surface, palettes,
// clippers, emulated display modes and the refresh-rate vertical blank.
#include "platform/qt/QtDisplay.h"

#include <QtGui/qguiapplication_platform.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "platform/SystemMemorySurface.h"
#include "platform/qt/FrameConvert.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::platform::qt {

namespace {

// Display interface codes this backend answers that the shared header does not name.
constexpr HRESULT kNoExclusiveMode = Result(0x887600E1u);
constexpr HRESULT kNoClipperAttached = Result(0x88760238u);
constexpr HRESULT kExclusiveModeAlreadySet = Result(0x88760245u);
constexpr std::uint32_t kWaitBlockBeginEvent = 0x2;
constexpr std::uint32_t kWaitBlockEnd = 0x4;

constexpr double kDefaultRefreshHz = 60.0;

std::uint64_t PackSize(std::uint32_t w, std::uint32_t h) {
    return (std::uint64_t{w} << 32) | h;
}

std::int64_t PeriodFor(double hz) {
    // A rate the screen cannot really have (0, negative, NaN, absurdly high) means unknown.
    if (!(hz >= 1.0 && hz <= 1000.0)) hz = kDefaultRefreshHz;
    return static_cast<std::int64_t>(std::llround(1e9 / hz));
}

// Runs f on the GUI thread, later; never waits for it.
void PostToGui(std::function<void()> f) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

// Any size: a fixed-size constraint would hold the window at its size under a window manager,
// full-screen state or not. The window host fixes the size again when the game fits the window.
void DropSizeConstraint(QWidget* w) {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

constexpr const char* kNormalFramePos = "kivoNormalFramePos";
constexpr const char* kNormalFramed = "kivoNormalFramed";
constexpr int kPlaceKeepingMs = 3000;
constexpr int kPlaceCheckMs = 25;
constexpr int kPlaceSettledChecks = 16;
constexpr const char* kPlaceKeeperName = "kivoPlaceKeeper";

// Keeps a window that has left full screen out of it and at its old frame position.
// - Giving the window its frame back maps it anew, and Qt maps it with the window manager's
//   full-screen state as it last read it: when the manager had not yet taken in that full screen
//   was left, the window comes back full screen (at its fixed size). It is asked out again.
// - Until the window manager has framed it, Qt takes a frame position for the inside's: the
//   window would land lower and to the right by its frame. Once framed, the position is asked
//   for again.
// Nothing tells when the manager is done, so the window is looked at every few milliseconds.
// Ends when the window has stayed in place (framed again, if it was) for a moment, or after a
// while.
class PlaceKeeper final : public QObject {
  public:
    PlaceKeeper(QWidget* top, QPoint framePos, bool framed)
        : QObject(top), top_(top), framePos_(framePos), framed_(framed) {
        setObjectName(kPlaceKeeperName);
        connect(&check_, &QTimer::timeout, this, [this] { Check(); });
        check_.start(kPlaceCheckMs);
        QTimer::singleShot(kPlaceKeepingMs, this, [this] { deleteLater(); });
    }

  private:
    void Check() {
        if (!top_->isVisible()) return;
        if (top_->isFullScreen()) {
            top_->showNormal();
            return;
        }
        const QRect frame = top_->frameGeometry();
        const bool framed = frame != top_->geometry();
        if (framed_ && !framed) {
            settled_ = 0;  // the frame is still to come
        } else if (frame.topLeft() != framePos_) {
            settled_ = 0;
            if (framed) top_->move(framePos_);  // the position now counts the frame
        } else if (++settled_ >= kPlaceSettledChecks) {
            // In place for a while: the window manager has done what mapping it started.
            check_.stop();
            deleteLater();
        }
    }

    QWidget* top_;
    QPoint framePos_;
    bool framed_;
    int settled_ = 0;
    QTimer check_;
};

// Remembers where the window is, framed as it is now, before it is made ready for full screen
// (which takes its frame away).
void RememberNormalPlace(WindowHandle window) {
    PictureWidget* picture = PictureFor(window);
    if (!picture) return;
    QWidget* top = picture->window();
    // Full screen again: whatever was kept from the last time is over.
    for (QObject* keeper :
         top->findChildren<QObject*>(kPlaceKeeperName, Qt::FindDirectChildrenOnly))
        delete keeper;
    if (top->isFullScreen()) return;
    top->setProperty(kNormalFramePos, top->frameGeometry().topLeft());
    top->setProperty(kNormalFramed, top->frameGeometry() != top->geometry());
}

void EnterFullScreen(WindowHandle window, QSize logical) {
    PictureWidget* picture = PictureFor(window);
    if (!picture) return;
    QWidget* top = picture->window();
    picture->SetFullScreenMode(true, logical);
    DropSizeConstraint(picture);
    DropSizeConstraint(top);
    // Without a window manager nobody acts on the full-screen state: the window takes the
    // screen's geometry itself. Before the state is set: a later geometry change ends it.
    QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    if (screen && !top->isFullScreen()) top->setGeometry(screen->geometry());
    top->showFullScreen();
}

// Takes the full-screen state out of the window's _NET_WM_STATE on an X11 display. Qt asks the
// window manager to leave full screen, but when the window is mapped anew before the manager has
// rewritten the property (giving it its frame back does that), Qt maps it with the old property
// and the manager makes it full screen again. Written on Qt's own connection, so that Qt's
// next reading of the property sees it.
void ForgetFullScreenState(QWidget* top) {
#if QT_CONFIG(xcb)
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !top->windowHandle()) return;
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    if (state == XCB_ATOM_NONE || fullScreen == XCB_ATOM_NONE) return;
    const auto window = static_cast<xcb_window_t>(top->winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (!reply) return;
    std::vector<xcb_atom_t> atoms;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            if (data[i] != fullScreen) atoms.push_back(data[i]);
        if (static_cast<int>(atoms.size()) != count)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(atoms.size()), atoms.data());
    }
    std::free(reply);
    xcb_flush(c);
#else
    (void)top;
#endif
}

void LeaveFullScreen(WindowHandle window) {
    PictureWidget* picture = PictureFor(window);
    if (!picture) return;
    picture->SetFullScreenMode(false, {});
    QWidget* top = picture->window();
    if (top->isFullScreen()) top->showNormal();
    ForgetFullScreenState(top);
    const QVariant framePos = top->property(kNormalFramePos);
    if (framePos.isValid()) {
        top->setProperty(kNormalFramePos, QVariant());
        new PlaceKeeper(top, framePos.toPoint(), top->property(kNormalFramed).toBool());
    }
}

}  // namespace

namespace detail {

struct DisplayState {
    std::atomic<std::int64_t> periodNs{PeriodFor(kDefaultRefreshHz)};
    std::atomic<std::uint64_t> screenSize{PackSize(1024, 768)};
    // The phase origin of the vertical blanks.
    const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    // The display object holding exclusive full-screen mode, or null.
    std::atomic<const void*> exclusiveOwner{nullptr};

    std::uint32_t ScreenWidth() const {
        return static_cast<std::uint32_t>(screenSize.load(std::memory_order_acquire) >> 32);
    }
    std::uint32_t ScreenHeight() const {
        return static_cast<std::uint32_t>(screenSize.load(std::memory_order_acquire));
    }

    // Waits for the start of a vertical blank that the caller has not had yet (lastBlank is
    // the one it had last) and returns its number. A caller that comes late for the latest
    // blank, having not had it, gets it at once, however late: every game wakes at the same
    // blanks, so with many games some are scheduled a few milliseconds late, and a narrower
    // window made them lose whole refreshes. A caller never gets one blank twice, and one that
    // missed several gets only the latest, so frames never outrun the refresh.
    std::int64_t WaitForNextBlank(std::int64_t lastBlank) const {
        using namespace std::chrono;
        const nanoseconds period(periodNs.load(std::memory_order_acquire));
        const nanoseconds elapsed = duration_cast<nanoseconds>(steady_clock::now() - origin);
        const std::int64_t current = elapsed / period;
        if (current > lastBlank) return current;
        std::this_thread::sleep_until(origin + (current + 1) * period);
        return current + 1;
    }
};

}  // namespace detail

namespace {

using State = std::shared_ptr<detail::DisplayState>;

// Lives on the GUI thread: reads the primary screen's rate and size now and on every change.
class ScreenWatcher final : public QObject {
  public:
    explicit ScreenWatcher(State state) : state_(std::move(state)) {}

    void Start() {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) return;
        connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { Watch(); });
        Watch();
    }

  private:
    void Watch() {
        for (const auto& c : screenConnections_) disconnect(c);
        screenConnections_.clear();
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            screenConnections_.push_back(
                connect(screen, &QScreen::refreshRateChanged, this, [this] { Read(); }));
            screenConnections_.push_back(
                connect(screen, &QScreen::geometryChanged, this, [this] { Read(); }));
        }
        Read();
    }

    void Read() {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        state_->periodNs.store(PeriodFor(screen->refreshRate()), std::memory_order_release);
        const QSize size = screen->size();
        if (size.width() > 0 && size.height() > 0)
            state_->screenSize.store(PackSize(static_cast<std::uint32_t>(size.width()),
                                              static_cast<std::uint32_t>(size.height())),
                                     std::memory_order_release);
    }

    State state_;
    std::vector<QMetaObject::Connection> screenConnections_;
};

// What a display object shares with its primary surfaces: the cooperative window, which a Blt
// falls back to when no clipper names a window.
struct ObjectShared {
    std::atomic<WindowHandle> window{kNoWindow};
};

class QtPalette final : public DisplayPalette {
  public:
    explicit QtPalette(const PaletteEntry* entries) {
        for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i] = entries[i];
    }
    const PaletteEntry* Entries() const override { return entries_.data(); }

  private:
    std::array<PaletteEntry, 256> entries_{};
};

class QtClipper final : public DisplayClipper {
  public:
    HRESULT SetHWnd(WindowHandle window) override {
        window_->store(window, std::memory_order_release);
        return DD_OK;
    }
    WindowHandle Window() const override { return window_->load(std::memory_order_acquire); }
    // Shared with the surfaces it is attached to, so releasing either first is safe.
    const std::shared_ptr<std::atomic<WindowHandle>>& Shared() const { return window_; }

  private:
    std::shared_ptr<std::atomic<WindowHandle>> window_ =
        std::make_shared<std::atomic<WindowHandle>>(kNoWindow);
};

// The window's picture. Not lockable and without a drawing context: only blits reach it.
class QtPrimarySurface final : public DisplaySurface {
  public:
    QtPrimarySurface(State state, std::shared_ptr<ObjectShared> object)
        : state_(std::move(state)), object_(std::move(object)) {}

    HRESULT Lock(const Rect*, SurfaceDesc*, std::uint32_t) override { return DDERR_UNSUPPORTED; }
    HRESULT Unlock() override { return DDERR_NOTLOCKED; }
    HRESULT GetDC(DrawingContext** dc) override {
        if (dc) *dc = nullptr;
        return DDERR_UNSUPPORTED;
    }
    HRESULT ReleaseDC(DrawingContext*) override { return DDERR_NODC; }
    HRESULT IsLost() override { return DD_OK; }
    HRESULT Restore() override { return DD_OK; }
    HRESULT Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                std::uint32_t flags, std::uint32_t fillValue) override;
    HRESULT BltFast(std::uint32_t x, std::uint32_t y, DisplaySurface* source,
                    const Rect* sourceRect, std::uint32_t flags) override;
    HRESULT SetClipper(DisplayClipper* clipper) override {
        if (!clipper) {
            clipper_.reset();
            return DD_OK;
        }
        auto* ours = dynamic_cast<QtClipper*>(clipper);
        if (!ours) return DDERR_INVALIDPARAMS;
        clipper_ = ours->Shared();
        return DD_OK;
    }
    HRESULT SetPalette(DisplayPalette* palette) override {
        hasPalette_ = palette != nullptr;
        if (palette)
            for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = palette->Entries()[i];
        return DD_OK;
    }
    // The hint goes with the window's picture, so that the GDI-style copy shows it as well.
    void SetHint(const char* text) override {
        if (std::shared_ptr<FrameSink> sink = SinkFor(TargetWindow()))
            sink->SetHint(text ? text : "");
    }
    HRESULT GetSurfaceDesc(SurfaceDesc* desc) override {
        if (!desc) return DDERR_INVALIDPARAMS;
        desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc->width = state_->ScreenWidth();
        desc->height = state_->ScreenHeight();
        desc->pitch = static_cast<std::int32_t>(desc->width * 4);
        desc->surface = nullptr;
        desc->pixelFormat = StandardPixelFormat(32);
        desc->caps = DDSCAPS_PRIMARYSURFACE;
        return DD_OK;
    }

  private:
    WindowHandle TargetWindow() const {
        WindowHandle w = clipper_ ? clipper_->load(std::memory_order_acquire) : kNoWindow;
        return w != kNoWindow ? w : object_->window.load(std::memory_order_acquire);
    }

    State state_;
    std::shared_ptr<ObjectShared> object_;
    std::shared_ptr<std::atomic<WindowHandle>> clipper_;
    std::array<PaletteEntry, 256> palette_{};
    bool hasPalette_ = false;
};

std::int32_t ClampToInt(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

HRESULT QtPrimarySurface::Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                              std::uint32_t flags, std::uint32_t fillValue) {
    const Rect d = dest ? *dest
                        : Rect{0, 0, static_cast<std::int32_t>(state_->ScreenWidth()),
                               static_cast<std::int32_t>(state_->ScreenHeight())};
    const std::int64_t dw = std::int64_t{d.right} - d.left;
    const std::int64_t dh = std::int64_t{d.bottom} - d.top;
    if (dw <= 0 || dh <= 0 || static_cast<std::uint64_t>(dw * dh) > kMaxSurfacePixels)
        return DDERR_INVALIDRECT;

    const SystemMemorySurface* src = nullptr;
    Rect s{};
    int scale = 1;
    const PaletteEntry* palette = nullptr;
    if (!(flags & DDBLT_COLORFILL)) {
        if (!source) return DDERR_INVALIDPARAMS;
        src = dynamic_cast<const SystemMemorySurface*>(source);
        if (!src) return DDERR_UNSUPPORTED;
        const auto sw0 = static_cast<std::int64_t>(src->Width());
        const auto sh0 = static_cast<std::int64_t>(src->Height());
        s = sourceRect ? *sourceRect
                       : Rect{0, 0, static_cast<std::int32_t>(sw0), static_cast<std::int32_t>(sh0)};
        if (s.left < 0 || s.top < 0 || s.left >= s.right || s.top >= s.bottom || s.right > sw0 ||
            s.bottom > sh0)
            return DDERR_INVALIDRECT;
        const std::int64_t sw = s.right - s.left, sh = s.bottom - s.top;
        // The picture is shown at the sizes the game uses: one or two window pixels per pixel.
        if (dw == sw && dh == sh) {
            scale = 1;
        } else if (dw == 2 * sw && dh == 2 * sh) {
            scale = 2;
        } else {
            return DDERR_UNSUPPORTED;
        }
        palette = src->Palette() ? src->Palette() : (hasPalette_ ? palette_.data() : nullptr);
        if (src->Bpp() == 8 && !palette) return DDERR_NOPALETTEATTACHED;
    }

    const WindowHandle window = TargetWindow();
    if (window == kNoWindow) return kNoClipperAttached;
    std::shared_ptr<FrameSink> sink = SinkFor(window);
    // A window without a picture (closing, or never shown) has nothing visible to draw into:
    // like a blit clipped away entirely, that succeeds.
    if (!sink) return DD_OK;
    // Screen to client as the window host maps it: in full screen through the picture's fit.
    const PictureGeometry g = sink->Geometry();
    const QPoint client =
        WidgetToClient(g, QPoint(ClampToInt(std::int64_t{d.left} - g.screenOrigin.x()),
                                 ClampToInt(std::int64_t{d.top} - g.screenOrigin.y())));

    if (flags & DDBLT_COLORFILL) {
        QImage frame = sink->TakeBuffer(QSize(static_cast<int>(dw), static_cast<int>(dh)));
        if (frame.isNull()) return DDERR_OUTOFMEMORY;
        frame.fill(DisplayPixel(fillValue, 32, nullptr));
        sink->Submit(std::move(frame), client);
        return DD_OK;
    }
    const PixelSource pixels{src->Bits(), static_cast<std::int32_t>(src->Width()),
                             static_cast<std::int32_t>(src->Height()), src->Bpp(), palette};
    switch (SubmitConverted(*sink, pixels, s.left, s.top, s.right - s.left, s.bottom - s.top, scale,
                            client)) {
        case SubmitResult::Ok:
            return DD_OK;
        case SubmitResult::OutOfMemory:
            return DDERR_OUTOFMEMORY;
        default:
            return DDERR_INVALIDPARAMS;
    }
}

HRESULT QtPrimarySurface::BltFast(std::uint32_t x, std::uint32_t y, DisplaySurface* source,
                                  const Rect* sourceRect, std::uint32_t) {
    auto* src = dynamic_cast<SystemMemorySurface*>(source);
    if (!src) return source ? DDERR_UNSUPPORTED : DDERR_INVALIDPARAMS;
    const Rect s = sourceRect ? *sourceRect
                              : Rect{0, 0, static_cast<std::int32_t>(src->Width()),
                                     static_cast<std::int32_t>(src->Height())};
    const std::int64_t right = std::int64_t{x} + (std::int64_t{s.right} - s.left);
    const std::int64_t bottom = std::int64_t{y} + (std::int64_t{s.bottom} - s.top);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (x > kMax || y > kMax || right > kMax || bottom > kMax) return DDERR_INVALIDRECT;
    const Rect d{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                 static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    return Blt(&d, source, &s, 0, 0);
}

class QtDisplayObject final : public DisplayObject {
  public:
    explicit QtDisplayObject(State state) : state_(std::move(state)) {}
    ~QtDisplayObject() override { LeaveExclusive(); }

    HRESULT SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override {
        const bool normal = flags & DDSCL_NORMAL;
        const bool exclusive = flags & DDSCL_EXCLUSIVE;
        const bool fullScreen = flags & DDSCL_FULLSCREEN;
        if (normal && !exclusive && !fullScreen) {
            LeaveExclusive();
            object_->window.store(window, std::memory_order_release);
            return DD_OK;
        }
        if (normal || !exclusive || !fullScreen || window == kNoWindow) return DDERR_INVALIDPARAMS;
        // One window at a time owns the full-screen display, as the saved window state assumes.
        const void* expected = nullptr;
        if (!state_->exclusiveOwner.compare_exchange_strong(expected, this) && expected != this)
            return kExclusiveModeAlreadySet;
        if (!exclusive_) PostToGui([window] { RememberNormalPlace(window); });
        exclusive_ = true;
        object_->window.store(window, std::memory_order_release);
        return DD_OK;
    }

    HRESULT CreateSurface(const SurfaceDesc& desc,
                          std::unique_ptr<DisplaySurface>* surface) override {
        if (!surface) return DDERR_INVALIDPARAMS;
        surface->reset();
        if ((desc.flags & DDSD_CAPS) && (desc.caps & DDSCAPS_PRIMARYSURFACE)) {
            surface->reset(new (std::nothrow) QtPrimarySurface(state_, object_));
            return *surface ? DD_OK : DDERR_OUTOFMEMORY;
        }
        std::unique_ptr<SystemMemorySurface> backing;
        if (HRESULT r = SystemMemorySurface::Create(desc, 32, &backing); Failed(r)) return r;
        *surface = std::move(backing);
        return DD_OK;
    }

    HRESULT CreatePalette(std::uint32_t flags, const PaletteEntry* entries,
                          std::unique_ptr<DisplayPalette>* palette) override {
        if (!palette) return DDERR_INVALIDPARAMS;
        palette->reset();
        if (!entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
        palette->reset(new (std::nothrow) QtPalette(entries));
        return *palette ? DD_OK : DDERR_OUTOFMEMORY;
    }

    HRESULT CreateClipper(std::unique_ptr<DisplayClipper>* clipper) override {
        if (!clipper) return DDERR_INVALIDPARAMS;
        clipper->reset(new (std::nothrow) QtClipper());
        return *clipper ? DD_OK : DDERR_OUTOFMEMORY;
    }

    HRESULT GetDisplayMode(SurfaceDesc* desc) override {
        if (!desc) return DDERR_INVALIDPARAMS;
        desc->flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc->width = state_->ScreenWidth();
        desc->height = state_->ScreenHeight();
        desc->pitch = static_cast<std::int32_t>(desc->width * 4);
        desc->pixelFormat = StandardPixelFormat(32);
        return DD_OK;
    }

    // Emulated: the cooperative window goes full screen and its picture scales the mode's
    // width × height to fit. The depth is accepted and changes nothing: the picture is 32-bit.
    HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bpp) override {
        if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
            (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
            return DDERR_INVALIDMODE;
        if (!exclusive_) return kNoExclusiveMode;
        const WindowHandle window = object_->window.load(std::memory_order_acquire);
        const QSize logical(static_cast<int>(width), static_cast<int>(height));
        PostToGui([window, logical] { EnterFullScreen(window, logical); });
        modeWindow_ = window;
        return DD_OK;
    }

    HRESULT RestoreDisplayMode() override {
        if (modeWindow_ != kNoWindow) {
            const WindowHandle window = modeWindow_;
            PostToGui([window] { LeaveFullScreen(window); });
            modeWindow_ = kNoWindow;
        }
        return DD_OK;
    }

    HRESULT WaitForVerticalBlank(std::uint32_t flags) override {
        if (flags & kWaitBlockBeginEvent) return DDERR_UNSUPPORTED;
        if (flags != DDWAITVB_BLOCKBEGIN && flags != kWaitBlockEnd) return DDERR_INVALIDPARAMS;
        lastBlank_ = state_->WaitForNextBlank(lastBlank_);
        return DD_OK;
    }

  private:
    // Leaving exclusive mode ends an emulated display mode with it.
    void LeaveExclusive() {
        RestoreDisplayMode();
        if (exclusive_) {
            const void* expected = this;
            state_->exclusiveOwner.compare_exchange_strong(expected, nullptr);
            exclusive_ = false;
        }
    }

    State state_;
    std::shared_ptr<ObjectShared> object_ = std::make_shared<ObjectShared>();
    bool exclusive_ = false;
    WindowHandle modeWindow_ = kNoWindow;  // the window made full screen, while a mode is set
    std::int64_t lastBlank_ = -1;          // the last vertical blank this object waited for
};

}  // namespace

// ---- QtDisplayDriver ----

namespace {
// The driver's watcher, kept apart from the state the display objects share.
ScreenWatcher* StartWatcher(const State& state) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app)) return nullptr;
    auto* watcher = new ScreenWatcher(state);
    if (QThread::currentThread() == app->thread()) {
        watcher->Start();
    } else {
        watcher->moveToThread(app->thread());
        QMetaObject::invokeMethod(
            watcher, [watcher] { watcher->Start(); }, Qt::QueuedConnection);
    }
    return watcher;
}
}  // namespace

QtDisplayDriver::QtDisplayDriver() : state_(std::make_shared<detail::DisplayState>()) {
    watcher_ = StartWatcher(state_);
}

QtDisplayDriver::~QtDisplayDriver() {
    if (!watcher_) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        watcher_->deleteLater();
    else
        delete watcher_;
}

HRESULT QtDisplayDriver::DirectDrawCreate(std::unique_ptr<DisplayObject>* object) {
    if (!object) return DDERR_INVALIDPARAMS;
    object->reset(new (std::nothrow) QtDisplayObject(state_));
    return *object ? DD_OK : DDERR_OUTOFMEMORY;
}

double QtDisplayDriver::RefreshRate() const {
    return 1e9 / static_cast<double>(state_->periodNs.load(std::memory_order_acquire));
}

std::chrono::nanoseconds QtDisplayDriver::RefreshPeriod() const {
    return std::chrono::nanoseconds(state_->periodNs.load(std::memory_order_acquire));
}

void QtDisplayDriver::WaitForNextBlank() const {
    state_->WaitForNextBlank(std::numeric_limits<std::int64_t>::max());
}

}  // namespace kivo::platform::qt
