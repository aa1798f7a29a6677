// Input of the Qt window host: Qt events of our windows become messages posted to the owning
// thread, in the order they happen. Accelerators are translated here, before a focused control
// can take the key.
#include <QAbstractButton>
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
            PostInput(top->handle, WM_CLOSE, 0, 0);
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
            return TranslateKeyOnGui(top, event);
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
    if (drop->type() != QEvent::Drop) {
        drop->acceptProposedAction();
        return true;
    }
    std::vector<std::string> paths;
    for (const QString& f : files) paths.push_back(f.toLocal8Bit().toStdString());
    const DropHandle handle = AddDrop(std::move(paths));
    if (!PostInput(top->handle, WM_DROPFILES, handle, 0)) DragFinish(handle);
    drop->acceptProposedAction();
    return true;
}

bool QtWindowHost::OnWheel(const std::shared_ptr<Record>& top, QWheelEvent* wheel) {
    if (top->kind != Kind::Top) return false;
    const QPoint g = wheel->globalPosition().toPoint();
    const int delta = wheel->angleDelta().y();
    PostInput(
        top->handle, WM_MOUSEWHEEL,
        MakeWParam(static_cast<std::uint32_t>(MouseKeyState(wheel->buttons(), wheel->modifiers())),
                   static_cast<std::uint32_t>(delta)),
        MakeLParam(g.x(), g.y()));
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
        const QPoint client = picture->MapToClient(me->position().toPoint());
        const Point p = ClampToClip(top, picture, Point{client.x(), client.y()});
        lastMouseWidget_[top->owner] = w;
        PostInput(top->handle, id, keys, MakeLParam(p.x, p.y));
        return true;
    }

    // Dialogs: a static that reports clicks sends a command; other statics and the dialog's
    // own background pass the mouse to the dialog, in its client coordinates.
    const bool isStatic = r->kind == Kind::Control && host::IsStaticKind(r->controlKind);
    if (r->kind == Kind::Control && !isStatic) return false;
    lastMouseWidget_[top->owner] = w;
    if (isStatic && (r->controlStyle & kNotify)) {
        if (me->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
            PostInput(top->handle, WM_COMMAND,
                      MakeWParam(static_cast<std::uint32_t>(r->id), STN_CLICKED),
                      static_cast<std::intptr_t>(r->handle));
        return true;
    }
    if (id == WM_NULL) return true;
    QWidget* dialog = Gui(top).widget;
    const QPoint p =
        dialog ? w->mapTo(dialog, me->position().toPoint()) - QPoint(0, Gui(top).clientTop)
               : QPoint();
    PostInput(top->handle, id, keys, MakeLParam(p.x(), p.y()));
    return true;
}

bool QtWindowHost::TranslateKeyOnGui(const std::shared_ptr<Record>& top, QEvent* event) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const std::uint32_t vk = VirtualKeyOf(ke->key());
    const std::uint32_t mods = AcceleratorModifiers(ke->modifiers());
    int command = -1;
    if (const AcceleratorHandle table = top->accel; table && vk)
        command = AcceleratorCommand(table, vk, mods);
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys that become commands are kept from Qt's own shortcuts.
        if (command < 0) return false;
        event->accept();
        return true;
    }
    if (command >= 0) {
        if (event->type() == QEvent::KeyPress)
            PostInput(top->handle, WM_COMMAND,
                      MakeWParam(static_cast<std::uint32_t>(command), kAcceleratorNotification), 0);
        return true;
    }
    if (top->kind == Kind::Top) {
        if (!vk) return true;
        if (event->type() == QEvent::KeyRelease) {
            if (ke->isAutoRepeat()) return true;  // a held key is released once
            PostInput(top->handle, WM_KEYUP, vk, 1 | kKeyRepeatBit | kKeyUpBit);
        } else {
            PostInput(top->handle, WM_KEYDOWN, vk, 1 | (ke->isAutoRepeat() ? kKeyRepeatBit : 0));
        }
        return true;
    }
    // Dialogs: Enter presses the focused push button or the default one, Escape is Cancel.
    if (event->type() != QEvent::KeyPress || (mods & ~kAccelShift)) return false;
    int id = 0;
    if (vk == VK_RETURN) {
        id = top->defaultId;
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (focused && !focused->isCheckable() && HandleOf(focused)) {
            auto fr = Find(HandleOf(focused));
            if (fr && fr->kind == Kind::Control && fr->parent == top->handle) id = fr->id;
        }
    } else if (vk == VK_ESCAPE) {
        id = IDCANCEL;
    } else {
        return false;
    }
    auto control = FindControl(top->handle, id);
    PostInput(top->handle, WM_COMMAND, MakeWParam(static_cast<std::uint32_t>(id), BN_CLICKED),
              static_cast<std::intptr_t>(control ? control->handle : kNoWindow));
    return true;
}

Point QtWindowHost::ClampToClip(const std::shared_ptr<Record>&, QWidget* client, Point p) {
    const std::optional<Rect> clip = CursorClip();
    auto* picture = qobject_cast<PictureWidget*>(client);
    if (!clip || !picture) return p;
    const QPoint lo = picture->MapToClient(picture->mapFromGlobal(QPoint(clip->left, clip->top)));
    const QPoint hi =
        picture->MapToClient(picture->mapFromGlobal(QPoint(clip->right - 1, clip->bottom - 1)));
    const Point clamped{std::clamp(p.x, lo.x(), std::max(lo.x(), hi.x())),
                        std::clamp(p.y, lo.y(), std::max(lo.y(), hi.y()))};
    if (clamped.x != p.x || clamped.y != p.y) {
        // Where the windowing system lets us, the pointer itself stays inside as well.
        QCursor::setPos(picture->mapToGlobal(picture->MapFromClient(QPoint(clamped.x, clamped.y))));
    }
    return clamped;
}

}  // namespace kivo::platform::qt
