// Input of the Qt window host: Qt events of our windows become the model's input calls, which post
// messages to the owning thread in the order they happen. Keys reach the model (and its
// accelerator tables) here, before a focused control can take them.
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include "platform/host/ControlKinds.h"
#include "platform/host/WindowModel.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/HostRecord.h"
#include "platform/qt/KeyMap.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/qt/ToolWindow.h"

namespace kivo::platform::qt {

namespace detail {
class InputFilter : public QObject {
  public:
    explicit InputFilter(QtWindowHost* host) : host_(host) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        return host_->FilterEvent(watched, event);
    }

  private:
    QtWindowHost* host_;
};
}  // namespace detail

void QtWindowHost::InstallInputFilter() {
    filter_ = new detail::InputFilter(this);
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_);
}

void QtWindowHost::RemoveInputFilter() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_);
    delete filter_;
    filter_ = nullptr;
}

namespace {

QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

}  // namespace

namespace {

// The events of our widgets that become messages.
bool IsInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

std::uint32_t ButtonMessage(Qt::MouseButton button, bool down) {
    switch (button) {
        case Qt::LeftButton:
            return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case Qt::RightButton:
            return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case Qt::MiddleButton:
            return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default:
            return WM_NULL;
    }
}

}  // namespace

bool QtWindowHost::FilterEvent(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose) {
        auto* window = qobject_cast<QWindow*>(watched);
        const QVariant v = window ? window->property("kivoHandle") : QVariant();
        if (v.isValid() && window->isExposed())
            InvalidateRect(static_cast<WindowHandle>(v.toULongLong()), nullptr, false);
        return false;
    }
    if (!watched->isWidgetType() || !IsInputEvent(event->type())) return false;
    auto* w = static_cast<QWidget*>(watched);
    // A tool window's caption handles its own mouse (dragging the window).
    if (dynamic_cast<ToolCaption*>(w)) return false;
    const WindowHandle h = HandleOf(w);
    if (!h) return false;
    auto r = Find(h);
    if (!r) return false;
    auto top = r->kind == Kind::Control ? Find(r->parent) : r;
    if (!top || top->destroying) return false;
    const bool isTopWidget = w == Gui(top).widget.data();

    switch (event->type()) {
        case QEvent::Move:
            if (isTopWidget && w->isWindow()) OnWindowMoved(top, w);
            return false;
        case QEvent::Resize:
            if (top->kind == Kind::Top && w == Gui(top).picture.data())
                ReportFrame(top, kClientResized);
            return false;
        case QEvent::Close:
            if (!isTopWidget) return false;
            event->ignore();
            UserClose(top->handle);
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (!isTopWidget || !(top->exStyle & WS_EX_ACCEPTFILES)) return false;
            return OnDropEvent(top, static_cast<QDropEvent*>(event));
        default:
            break;
    }

    // Input: nothing reaches a disabled window.
    if (!top->enabled) return event->type() != QEvent::ShortcutOverride;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return OnKey(top, static_cast<QKeyEvent*>(event));
        case QEvent::Wheel:
            return OnWheel(top, static_cast<QWheelEvent*>(event));
        default:
            return OnMouse(r, top, w, static_cast<QMouseEvent*>(event));
    }
}

void QtWindowHost::OnWindowMoved(const std::shared_ptr<Record>& top, QWidget* w) {
    ReportFrame(top, kFrameMoved);
    if (top->kind == Kind::Dialog && !Gui(top).ownMoves.Take(w->pos())) {
        Gui(top).ownMoves.MovedElsewhere(w->pos());
        UserMove(top->handle, w->x(), w->y());
    }
}

void QtWindowHost::ReportFrame(const std::shared_ptr<Record>& top, unsigned changes) {
    QWidget* w = Gui(top).widget;
    if (!w) return;
    QWidget* client = ClientWidget(top);
    const int clientTop = top->kind == Kind::Dialog ? Gui(top).clientTop : 0;
    const QPoint origin = client ? client->mapToGlobal(QPoint(0, clientTop)) : w->pos();
    QSize size = w->size() - QSize(0, Gui(top).clientTop);
    if (top->kind == Kind::Top && Gui(top).picture) size = Gui(top).picture->LogicalSize();
    const QRect f = w->frameGeometry();
    UserFrameChanged(
        top->handle, Rect{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()},
        Rect{origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()},
        changes);
}

bool QtWindowHost::OnDropEvent(const std::shared_ptr<Record>& top, QDropEvent* drop) {
    const QStringList files = LocalFiles(drop->mimeData());
    if (files.isEmpty()) return false;
    if (drop->type() == QEvent::Drop) {
        std::vector<std::string> paths;
        for (const QString& f : files) paths.push_back(f.toLocal8Bit().toStdString());
        UserDrop(top->handle, paths);
    }
    drop->acceptProposedAction();
    return true;
}

bool QtWindowHost::OnWheel(const std::shared_ptr<Record>& top, QWheelEvent* wheel) {
    if (top->kind != Kind::Top) return false;
    const QPoint g = wheel->globalPosition().toPoint();
    UserWheel(top->handle, MouseKeyState(wheel->buttons(), wheel->modifiers()),
              wheel->angleDelta().y(), Point{g.x(), g.y()});
    return true;
}

bool QtWindowHost::OnMouse(const std::shared_ptr<Record>& r, const std::shared_ptr<Record>& top,
                           QWidget* w, QMouseEvent* me) {
    const std::uintptr_t keys = MouseKeyState(me->buttons(), me->modifiers());
    std::uint32_t id = WM_MOUSEMOVE;
    if (me->type() == QEvent::MouseButtonPress || me->type() == QEvent::MouseButtonDblClick)
        id = ButtonMessage(me->button(), true);
    else if (me->type() == QEvent::MouseButtonRelease)
        id = ButtonMessage(me->button(), false);

    if (top->kind == Kind::Top) {
        PictureWidget* picture = Gui(top).picture;
        if (!picture || w != picture) return false;
        if (id == WM_NULL) return true;
        lastMouseWidget_[top->owner] = w;
        const QPoint client = picture->MapToClient(me->position().toPoint());
        Point posted{client.x(), client.y()};
        UserMouse(top->handle, id, keys, posted, &posted);
        if (posted.x != client.x() || posted.y != client.y()) {
            // Kept inside the clip: where the windowing system lets us, the pointer itself
            // stays inside as well.
            QCursor::setPos(
                picture->mapToGlobal(picture->MapFromClient(QPoint(posted.x, posted.y))));
        }
        return true;
    }

    // Dialogs: a static that reports clicks sends a command (for a press, not a double click);
    // other statics and the dialog's own background pass the mouse to the dialog, in its client
    // coordinates.
    const bool isStatic = r->kind == Kind::Control && host::IsStaticKind(r->controlKind);
    if (r->kind == Kind::Control && !isStatic) return false;
    lastMouseWidget_[top->owner] = w;
    if (isStatic && (r->controlStyle & kNotify)) {
        if (me->type() == QEvent::MouseButtonPress) UserMouse(r->handle, id, keys, Point{});
        return true;
    }
    if (id == WM_NULL) return true;
    QWidget* dialog = Gui(top).widget;
    const QPoint p =
        dialog ? w->mapTo(dialog, me->position().toPoint()) - QPoint(0, Gui(top).clientTop)
               : QPoint();
    UserMouse(top->handle, id, keys, Point{p.x(), p.y()});
    return true;
}

bool QtWindowHost::OnKey(const std::shared_ptr<Record>& top, QKeyEvent* key) {
    const std::uint32_t vk = VirtualKeyOf(key->key());
    const std::uint32_t mods = AcceleratorModifiers(key->modifiers());
    const bool accelerator = IsAcceleratorKey(top->handle, vk, mods);
    if (key->type() == QEvent::ShortcutOverride) {
        // Keys that become commands are kept from Qt's own shortcuts.
        if (!accelerator) return false;
        key->accept();
        return true;
    }
    const bool up = key->type() == QEvent::KeyRelease;
    if (accelerator) {
        UserKey(top->handle, vk, mods, up);
        return true;
    }
    if (top->kind == Kind::Top) {
        // A held key is released once.
        if (vk && !(up && key->isAutoRepeat()))
            UserKey(top->handle, vk, mods, up, key->isAutoRepeat());
        return true;
    }
    // Dialogs: Enter and Escape are the model's (the focused push button or the default one,
    // Cancel); every other key, Tab and Space among them, is the focused widget's.
    if (up || (vk != VK_RETURN && vk != VK_ESCAPE) || (mods & ~kAccelShift)) return false;
    const WindowHandle focused = HandleOf(QApplication::focusWidget());
    auto fr = Find(focused);
    NoteFocus(fr && fr->kind == Kind::Control && fr->parent == top->handle ? focused : kNoWindow);
    UserKey(top->handle, vk, mods, false);
    return true;
}

}  // namespace kivo::platform::qt
