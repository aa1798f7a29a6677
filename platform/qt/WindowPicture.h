// The window's picture: the client area of a game window (or the picture frame of a dialog)
// showing the latest completed 32-bit frame that a game thread handed over. The GUI thread only
// paints what it holds and never waits for a game.
#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Types.h"

class QWindow;

namespace kivo::platform::qt {

class PictureWidget;

// Where a picture is and how it shows the playfield: what a game thread needs to place frames
// and to map screen positions, cached by the GUI thread.
struct PictureGeometry {
    QPoint screenOrigin;      // the widget's top-left pixel on the screen
    QSize size;               // the widget's size
    bool fullScreen = false;  // full-screen emulation: the playfield is scaled to fit
    QSize logical;            // full screen: the playfield's size
    QRect target;             // full screen: where the playfield is shown in the widget
};
// A widget position to playfield (client) coordinates: identity when windowed; in full screen
// the playfield pixel painted at that widget pixel (positions on the bars map outside).
QPoint WidgetToClient(const PictureGeometry& g, QPoint widgetPos);
// The inverse: the first widget pixel showing a playfield position.
QPoint ClientToWidget(const PictureGeometry& g, QPoint clientPos);

// The hint box over a frame of frameSize showing a playfield at scale (window pixels per
// playfield pixel): a fixed size in playfield pixels for the text, so that it looks the same at
// any size, at the playfield's bottom-left corner inside its one-pixel frame, cut to the inside
// of that frame. Empty when there is no text or no room.
QRect HintBox(QSize frameSize, int scale, const std::string& text);
// Draws the hint (text in the bitmap font on a dark box with a grey edge) into a Format_RGB32
// frame at HintBox. Nothing outside the box changes.
void DrawHint(QImage* frame, int scale, const std::string& text);

// The frame hand-off of one picture, shared between the widget (GUI thread) and the game
// threads that present into it. It outlives the widget, so a game thread holding it while the
// window closes submits into nothing instead of into freed memory.
class FrameSink {
  public:
    // A detached Format_RGB32 image of the given size to convert the next frame into: the
    // frame replaced by the last Submit when nobody else uses it, a new image otherwise.
    // Null image when the size is empty or cannot be allocated.
    QImage TakeBuffer(QSize size);
    // Hands over a completed frame whose top-left pixel goes at clientPos of the picture and
    // asks the GUI thread to repaint. Any thread; never waits for the GUI thread.
    void Submit(QImage frame, QPoint clientPos);
    // The latest frame and its client position (a shared copy).
    QImage LatestFrame(QPoint* clientPos = nullptr) const;
    // How many frames were submitted so far.
    std::uint64_t FrameCount() const { return frames_.load(std::memory_order_acquire); }
    // The hint that frames converted for this picture show from now on (empty: none).
    void SetHint(std::string text);
    std::string Hint() const;

    // The picture's geometry as the GUI thread last saw it.
    PictureGeometry Geometry() const;
    // The screen position of the picture's top-left pixel.
    QPoint ScreenOrigin() const { return Geometry().screenOrigin; }
    // The visible logical size of the picture: the widget's size, or the emulated display mode.
    QSize LogicalSize() const;
    // A screen position in the picture's client (playfield) coordinates, as the window host's
    // ScreenToClient gives it.
    QPoint ScreenToClient(QPoint screen) const;

  private:
    friend class PictureWidget;

    mutable std::mutex mutex_;
    QImage latest_;
    QPoint latestPos_;
    QImage spare_;
    PictureWidget* widget_ = nullptr;  // null once the widget is gone; guarded by mutex_
    std::string hint_;                 // guarded by mutex_
    std::atomic<bool> updatePosted_{false};
    std::atomic<std::uint64_t> frames_{0};
    mutable std::mutex geometryMutex_;
    PictureGeometry geometry_;  // guarded by geometryMutex_
};

class PictureWidget : public QWidget {
    Q_OBJECT

  public:
    explicit PictureWidget(QWidget* parent = nullptr);
    ~PictureWidget() override;

    // Any thread: hands over a frame (see FrameSink::Submit).
    void Submit(QImage frame, QPoint clientPos);
    const std::shared_ptr<FrameSink>& Sink() const { return sink_; }

    // GUI thread. Full-screen emulation: the logical playfield of the given size is scaled to
    // fit the widget keeping its aspect, with black bars; off shows frames 1:1.
    void SetFullScreenMode(bool on, QSize logical);
    bool FullScreenMode() const { return fullScreen_; }
    QSize LogicalSize() const { return fullScreen_ ? logical_ : size(); }
    // Where the logical playfield is shown inside the widget.
    QRect TargetRect() const;
    // The current geometry (GUI thread).
    PictureGeometry Geometry() const;
    // Maps a widget position to playfield (client) coordinates; identity when windowed. Points
    // on the bars map outside the playfield.
    QPoint MapToClient(QPoint widgetPos) const;
    // The inverse: the first widget pixel showing a playfield pixel.
    QPoint MapFromClient(QPoint clientPos) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PostUpdate();
    void UpdateGeometryCache();
    void WatchTopLevel();

    std::shared_ptr<FrameSink> sink_;
    bool fullScreen_ = false;
    QSize logical_;
    QWidget* watchedTopLevel_ = nullptr;
    // The native window whose position changes move the picture on the screen (frame margins
    // can move it without a move event).
    QWindow* watchedWindow_ = nullptr;
    QMetaObject::Connection windowX_, windowY_, windowGone_;

    friend class FrameSink;
};

// The pictures of the windows, by handle. Thread-safe.
void RegisterPicture(WindowHandle window, PictureWidget* picture);
void UnregisterPicture(WindowHandle window);
// The widget itself: use it on the GUI thread only (it may be destroyed at any time there).
PictureWidget* PictureFor(WindowHandle window);
// The frame hand-off of the window's picture, safe to keep and use from any thread; null when
// the window has no picture.
std::shared_ptr<FrameSink> SinkFor(WindowHandle window);

}  // namespace kivo::platform::qt
