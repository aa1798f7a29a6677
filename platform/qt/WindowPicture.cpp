// The window's picture: frame hand-off, painting, full-screen fitting and the registry.
#include "platform/qt/WindowPicture.h"

#include <QEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "platform/BitmapFont.h"

namespace kivo::platform::qt {

namespace {
void ForgetPicture(const PictureWidget* picture);
}

// ---- The hint ----

namespace {

constexpr int kHintMargin = 2;   // playfield pixels between the playfield's frame and the box
constexpr int kHintPadding = 3;  // playfield pixels between the box's edge and the text
constexpr std::uint32_t kHintBackground = 0xFF202020u;
constexpr std::uint32_t kHintEdge = 0xFF707070u;
constexpr std::uint32_t kHintInk = 0xFFD8D8D8u;
constexpr std::size_t kHintMaxChars = 200;

}  // namespace

namespace {

// The hint box in playfield pixels, before it is cut to the inside of the frame.
QRect WholeHintBox(QSize playfield, const std::string& text) {
    const int chars = static_cast<int>(std::min(text.size(), kHintMaxChars));
    const int width = chars * font::kCellWidth + 2 * kHintPadding;
    const int height = font::kCellHeight + 2 * kHintPadding;
    return QRect(1 + kHintMargin, playfield.height() - 1 - kHintMargin - height, width, height);
}

}  // namespace

QRect HintBox(QSize frameSize, int scale, const std::string& text) {
    if (text.empty() || scale < 1 || frameSize.isEmpty()) return {};
    const QSize playfield = frameSize / scale;
    // Inside the playfield's one-pixel frame.
    const QRect inside(1, 1, playfield.width() - 2, playfield.height() - 2);
    if (inside.isEmpty()) return {};
    const QRect box = WholeHintBox(playfield, text).intersected(inside);
    if (box.isEmpty()) return {};
    return QRect(box.topLeft() * scale, box.size() * scale);
}

void DrawHint(QImage* frame, int scale, const std::string& text) {
    if (!frame || frame->isNull() || frame->format() != QImage::Format_RGB32) return;
    const QRect box = HintBox(frame->size(), scale, text);
    if (box.isEmpty()) return;
    // Drawn in playfield pixels, each scale x scale window pixels, from the whole box's corner
    // (where the text starts even when the box was cut), so that it looks the same at any size.
    const QRect whole = WholeHintBox(frame->size() / scale, text);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame->scanLine(y));
        const int by = y / scale - whole.top();
        for (int x = box.left(); x <= box.right(); ++x) {
            const int bx = x / scale - whole.left();
            std::uint32_t v = kHintBackground;
            if (bx == 0 || by == 0 || bx == whole.width() - 1 || by == whole.height() - 1) {
                v = kHintEdge;
            } else if (bx >= kHintPadding && by >= kHintPadding &&
                       by < whole.height() - kHintPadding) {
                const int column = bx - kHintPadding;
                const auto index = static_cast<std::size_t>(column / font::kCellWidth);
                if (index < text.size() && index < kHintMaxChars) {
                    const std::uint32_t ink =
                        font::GlyphRow(static_cast<unsigned char>(text[index]), by - kHintPadding);
                    const int bit = font::kCellWidth - 1 - column % font::kCellWidth;
                    if ((ink >> bit) & 1u) v = kHintInk;
                }
            }
            row[x] = v;
        }
    }
}

// ---- FrameSink ----

void FrameSink::SetHint(std::string text) {
    std::lock_guard lock(mutex_);
    hint_ = std::move(text);
}

std::string FrameSink::Hint() const {
    std::lock_guard lock(mutex_);
    return hint_;
}

QImage FrameSink::TakeBuffer(QSize size) {
    if (size.isEmpty()) return {};
    QImage spare;
    {
        std::lock_guard lock(mutex_);
        spare = std::move(spare_);
        spare_ = QImage();
    }
    // Reuse only an image nobody else shares: writing into a shared one would copy it.
    if (spare.size() == size && spare.format() == QImage::Format_RGB32 && spare.isDetached())
        return spare;
    spare = QImage();
    return QImage(size, QImage::Format_RGB32);  // null when it cannot be allocated
}

void FrameSink::Submit(QImage frame, QPoint clientPos) {
    std::lock_guard lock(mutex_);
    spare_ = std::move(latest_);
    latest_ = std::move(frame);
    latestPos_ = clientPos;
    frames_.fetch_add(1, std::memory_order_acq_rel);
    if (widget_ && !updatePosted_.exchange(true, std::memory_order_acq_rel)) {
        // Posted while widget_ is known alive: its destructor clears widget_ under this mutex,
        // and a call still queued when it goes is dropped with it.
        widget_->PostUpdate();
    }
}

QImage FrameSink::LatestFrame(QPoint* clientPos) const {
    std::lock_guard lock(mutex_);
    if (clientPos) *clientPos = latestPos_;
    return latest_;
}

PictureGeometry FrameSink::Geometry() const {
    std::lock_guard lock(geometryMutex_);
    return geometry_;
}

QSize FrameSink::LogicalSize() const {
    const PictureGeometry g = Geometry();
    return g.fullScreen ? g.logical : g.size;
}

QPoint FrameSink::ScreenToClient(QPoint screen) const {
    const PictureGeometry g = Geometry();
    return WidgetToClient(g, screen - g.screenOrigin);
}

// ---- PictureWidget ----

PictureWidget::PictureWidget(QWidget* parent)
    : QWidget(parent), sink_(std::make_shared<FrameSink>()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    std::lock_guard lock(sink_->mutex_);
    sink_->widget_ = this;
}

PictureWidget::~PictureWidget() {
    {
        std::lock_guard lock(sink_->mutex_);
        sink_->widget_ = nullptr;
    }
    if (watchedTopLevel_) watchedTopLevel_->removeEventFilter(this);
    ForgetPicture(this);
}

void PictureWidget::Submit(QImage frame, QPoint clientPos) {
    sink_->Submit(std::move(frame), clientPos);
}

void PictureWidget::PostUpdate() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            sink_->updatePosted_.store(false, std::memory_order_release);
            update();
        },
        Qt::QueuedConnection);
}

void PictureWidget::SetFullScreenMode(bool on, QSize logical) {
    fullScreen_ = on && !logical.isEmpty();
    logical_ = fullScreen_ ? logical : QSize();
    UpdateGeometryCache();
    update();
}

namespace {

// The largest rectangle with the playfield's aspect that fits the widget, centred.
QRect FitTarget(QSize widget, QSize logical) {
    if (widget.isEmpty() || logical.isEmpty()) return {};
    const std::int64_t w = widget.width(), h = widget.height();
    const std::int64_t lw = logical.width(), lh = logical.height();
    std::int64_t tw, th;
    if (w * lh <= h * lw) {  // compares w / lw with h / lh exactly
        tw = w;
        th = lh * w / lw;
    } else {
        th = h;
        tw = lw * h / lh;
    }
    return QRect(static_cast<int>((w - tw) / 2), static_cast<int>((h - th) / 2),
                 static_cast<int>(tw), static_cast<int>(th));
}

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Floor division for possibly negative numerators (positions on the left or top bar).
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

QPoint WidgetToClient(const PictureGeometry& g, QPoint widgetPos) {
    if (!g.fullScreen) return widgetPos;
    const QRect t = g.target;
    if (t.isEmpty()) return {};
    // The playfield pixel painted there: the one under the widget pixel's centre, the left
    // (upper) one when the centre falls on the border between two, as the painter samples.
    auto map = [](int p, int origin, int logical, int target) {
        const std::int64_t num = (2 * (std::int64_t{p} - origin) + 1) * logical;
        return ClampToInt(-FloorDiv(-num, 2 * std::int64_t{target}) - 1);
    };
    return {map(widgetPos.x(), t.x(), g.logical.width(), t.width()),
            map(widgetPos.y(), t.y(), g.logical.height(), t.height())};
}

QPoint ClientToWidget(const PictureGeometry& g, QPoint clientPos) {
    if (!g.fullScreen) return clientPos;
    const QRect t = g.target;
    if (t.isEmpty()) return t.topLeft();
    auto map = [](int c, int origin, int logical, int target) {
        const std::int64_t num = 2 * std::int64_t{c} * target - logical;
        return ClampToInt(origin + FloorDiv(num, 2 * std::int64_t{logical}) + 1);
    };
    return {map(clientPos.x(), t.x(), g.logical.width(), t.width()),
            map(clientPos.y(), t.y(), g.logical.height(), t.height())};
}

QRect PictureWidget::TargetRect() const {
    return fullScreen_ ? FitTarget(size(), logical_) : QRect(QPoint(0, 0), size());
}

PictureGeometry PictureWidget::Geometry() const {
    PictureGeometry g;
    g.screenOrigin = mapToGlobal(QPoint(0, 0));
    g.size = size();
    g.fullScreen = fullScreen_;
    g.logical = logical_;
    g.target = TargetRect();
    return g;
}

QPoint PictureWidget::MapToClient(QPoint widgetPos) const {
    return WidgetToClient(Geometry(), widgetPos);
}

QPoint PictureWidget::MapFromClient(QPoint clientPos) const {
    return ClientToWidget(Geometry(), clientPos);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    QPoint pos;
    QImage frame = sink_->LatestFrame(&pos);
    QPainter painter(this);
    if (!fullScreen_) {
        QRect frameRect(pos, frame.size());
        QRegion background = QRegion(event->rect()).subtracted(QRegion(frameRect));
        for (const QRect& r : background) painter.fillRect(r, Qt::black);
        if (!frame.isNull()) painter.drawImage(pos, frame);
        return;
    }
    QRect target = TargetRect();
    QRegion bars = QRegion(rect()).subtracted(QRegion(target));
    for (const QRect& r : bars) painter.fillRect(r, Qt::black);
    if (target.isEmpty()) return;
    // Nearest-neighbour scaling (no smooth transform): every shown pixel is a frame pixel.
    painter.setClipRect(target);
    painter.fillRect(target, Qt::black);
    painter.translate(target.topLeft());
    painter.scale(static_cast<double>(target.width()) / logical_.width(),
                  static_cast<double>(target.height()) / logical_.height());
    if (!frame.isNull()) painter.drawImage(pos, frame);
}

void PictureWidget::UpdateGeometryCache() {
    const PictureGeometry g = Geometry();
    std::lock_guard lock(sink_->geometryMutex_);
    sink_->geometry_ = g;
}

void PictureWidget::WatchTopLevel() {
    QWidget* top = window();
    if (top == this) top = nullptr;
    if (top != watchedTopLevel_) {
        if (watchedTopLevel_) watchedTopLevel_->removeEventFilter(this);
        watchedTopLevel_ = top;
        if (top) top->installEventFilter(this);
    }
    QWindow* native = window()->windowHandle();
    if (native == watchedWindow_) return;
    disconnect(windowX_);
    disconnect(windowY_);
    disconnect(windowGone_);
    watchedWindow_ = native;
    if (!native) return;
    windowX_ = connect(native, &QWindow::xChanged, this, [this] { UpdateGeometryCache(); });
    windowY_ = connect(native, &QWindow::yChanged, this, [this] { UpdateGeometryCache(); });
    windowGone_ = connect(native, &QObject::destroyed, this, [this] { watchedWindow_ = nullptr; });
}

void PictureWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    UpdateGeometryCache();
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateGeometryCache();
}

void PictureWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    WatchTopLevel();
    UpdateGeometryCache();
}

bool PictureWidget::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::WinIdChange) {
        WatchTopLevel();
        UpdateGeometryCache();
    }
    return QWidget::event(event);
}

bool PictureWidget::eventFilter(QObject* watched, QEvent* event) {
    // The client origin moves on the screen with the top-level window.
    if (watched == watchedTopLevel_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange ||
         event->type() == QEvent::WinIdChange)) {
        WatchTopLevel();
        UpdateGeometryCache();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Registry ----

namespace {

struct Entry {
    PictureWidget* widget = nullptr;
    std::shared_ptr<FrameSink> sink;
};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<WindowHandle, Entry>& Registry() {
    static auto* map = new std::unordered_map<WindowHandle, Entry>();  // lives to process end
    return *map;
}

// A widget destroyed while still registered leaves no dangling entry behind.
void ForgetPicture(const PictureWidget* picture) {
    std::lock_guard lock(RegistryMutex());
    std::erase_if(Registry(), [picture](const auto& kv) { return kv.second.widget == picture; });
}

}  // namespace

void RegisterPicture(WindowHandle window, PictureWidget* picture) {
    if (window == kNoWindow) return;
    std::lock_guard lock(RegistryMutex());
    if (!picture) {
        Registry().erase(window);
        return;
    }
    Registry()[window] = Entry{picture, picture->Sink()};
}

void UnregisterPicture(WindowHandle window) {
    std::lock_guard lock(RegistryMutex());
    Registry().erase(window);
}

PictureWidget* PictureFor(WindowHandle window) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(window);
    return it == Registry().end() ? nullptr : it->second.widget;
}

std::shared_ptr<FrameSink> SinkFor(WindowHandle window) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(window);
    return it == Registry().end() ? nullptr : it->second.sink;
}

}  // namespace kivo::platform::qt
