// The Qt window host: the window table, message routing and the windows themselves.
#include "platform/qt/QtWindowHost.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/qt/GuiCall.h"
#include "platform/qt/HostRecord.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/ToolWindow.h"
#include "platform/qt/WindowDc.h"

namespace kivo::platform::qt {

namespace {
const char* const kHandleProperty = "kivoHandle";

Rect ToRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
}  // namespace

// ---- Construction and the table ------------------------------------------------------------

QtWindowHost::QtWindowHost() : mainThread_(CurrentThreadId()) {
    StartGuiCalls();
    menus_.SetChangeHandler([this](MenuHandle menu) { MenuChanged(menu); });
    SetThreadPoster(mainThread_, [this](const Message& m) {
        PostToGui([this, m] { DeliverMainThreadMessage(m); });
    });
    InstallInputFilter();
    // The program's icon for every window that has none of its own (dialogs, boxes).
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(IconForResource(101));
}

QtWindowHost::~QtWindowHost() {
    SetThreadPoster(mainThread_, nullptr);
    menus_.SetChangeHandler(nullptr);
    RemoveInputFilter();
    StopGuiCalls();
    std::vector<std::shared_ptr<Record>> records;
    {
        std::lock_guard lock(mutex_);
        for (auto& [h, r] : windows_) records.push_back(r);
        windows_.clear();
    }
    for (auto& r : records)
        if (r->kind != Kind::Control) UnregisterPicture(r->handle);
    // Widgets still here, or only waiting for their deferred deletion, go with the host.
    for (auto& w : topWidgets_)
        if (w) delete w.data();
    for (auto& [h, m] : qmenus_)
        if (m) delete m.data();
}

std::shared_ptr<QtWindowHost::Record> QtWindowHost::Find(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<QtWindowHost::Record> QtWindowHost::FindControl(WindowHandle dialog, int id) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(dialog);
    if (it == windows_.end() || it->second->kind != Kind::Dialog) return nullptr;
    for (WindowHandle c : it->second->controls) {
        auto ct = windows_.find(c);
        if (ct != windows_.end() && ct->second->id == id) return ct->second;
    }
    return nullptr;
}

WindowHandle QtWindowHost::NewHandle() {
    std::lock_guard lock(mutex_);
    return nextHandle_++;
}

void QtWindowHost::Forget(WindowHandle window) {
    std::lock_guard lock(mutex_);
    windows_.erase(window);
}

QWidget* QtWindowHost::WidgetOf(WindowHandle window) {
    auto r = Find(window);
    return r ? r->widget.data() : nullptr;
}

WindowHandle QtWindowHost::HandleOf(const QWidget* widget) {
    // Up to the widget's own window only: a box or file dialog over a game window is not part
    // of it.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHandleProperty);
        if (v.isValid()) return static_cast<WindowHandle>(v.toULongLong());
        if (w->isWindow()) break;
    }
    return kNoWindow;
}

void QtWindowHost::SetThreadMessageHandler(std::function<void(const Message&)> handler) {
    {
        std::lock_guard lock(mutex_);
        threadHandler_ = std::move(handler);
        ++handlerGeneration_;
    }
    if (OnGuiThread())
        DrainThreadMessages();
    else
        PostToGui([this] { DrainThreadMessages(); });
}

void QtWindowHost::DrainThreadMessages() {
    // In order, for as long as the same handler stays set (the quit message unsets it).
    std::unique_lock lock(mutex_);
    const std::uint64_t generation = handlerGeneration_;
    while (threadHandler_ && generation == handlerGeneration_ && !pendingThreadMessages_.empty()) {
        const Message m = pendingThreadMessages_.front();
        pendingThreadMessages_.erase(pendingThreadMessages_.begin());
        auto handler = threadHandler_;
        lock.unlock();
        handler(m);
        lock.lock();
    }
}

void QtWindowHost::DeliverMainThreadMessage(const Message& m) {
    if (m.window != kNoWindow) {
        RouteOnGui(m);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pendingThreadMessages_.push_back(m);
        if (!threadHandler_) return;  // kept until a handler is set
    }
    DrainThreadMessages();
}

void QtWindowHost::RouteOnGui(const Message& m) {
    auto r = Find(m.window);
    if (!r) return;
    auto dialog = r->kind == Kind::Control ? Find(r->parent) : r;
    try {
        if (dialog && dialog->kind == Kind::Dialog)
            IsDialogMessage(dialog->handle, m);
        else
            DispatchMessage(m);
    } catch (...) {
        // No exception may cross the Qt event loop: keep it for the modal loop that waits.
        std::lock_guard lock(mutex_);
        if (!guiError_) guiError_ = std::current_exception();
    }
}

bool QtWindowHost::PostInput(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    auto r = Find(window);
    if (!r || r->destroying) return false;
    return PostToThread(r->owner, Message{window, id, wParam, lParam});
}

// ---- Messages ---------------------------------------------------------------------------------

bool QtWindowHost::PostMessage(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                               std::intptr_t lParam) {
    if (window == kNoWindow)
        return PostToThread(CurrentThreadId(), Message{kNoWindow, id, wParam, lParam});
    return PostInput(window, id, wParam, lParam);
}

std::intptr_t QtWindowHost::SendMessage(WindowHandle window, std::uint32_t id,
                                        std::uintptr_t wParam, std::intptr_t lParam) {
    auto r = Find(window);
    if (!r) return 0;
    if (r->owner != CurrentThreadId()) {
        // Another thread's window: delivered through its queue; nobody waits for the answer.
        PostInput(window, id, wParam, lParam);
        return 0;
    }
    return CallProcedure(r, id, wParam, lParam);
}

void QtWindowHost::PostQuitMessage(int code) {
    const ThreadId self = CurrentThreadId();
    if (self == mainThread_ || HasThreadPoster(self)) {
        PostToThread(self, Message{kNoWindow, WM_QUIT, static_cast<std::uintptr_t>(code), 0});
        return;
    }
    MessageQueue::Current().PostQuit(code);
}

std::intptr_t QtWindowHost::CallProcedure(const std::shared_ptr<Record>& r, std::uint32_t id,
                                          std::uintptr_t wParam, std::intptr_t lParam) {
    switch (r->kind) {
        case Kind::Top:
            if (id == WM_PAINT) r->paintPending = false;
            return r->proc ? r->proc(r->handle, id, wParam, lParam)
                           : DefWindowProc(r->handle, id, wParam, lParam);
        case Kind::Dialog: {
            if (id == WM_PAINT) r->paintPending = false;
            const std::intptr_t handled = r->proc ? r->proc(r->handle, id, wParam, lParam) : 0;
            if (handled) return handled;
            return DialogDefault(r, id, wParam, lParam);
        }
        case Kind::Control:
            return ControlMessage(r, id, wParam, lParam);
    }
    return 0;
}

std::intptr_t QtWindowHost::DialogDefault(const std::shared_ptr<Record>& dialog, std::uint32_t id,
                                          std::uintptr_t, std::intptr_t) {
    if (id == WM_CLOSE) {
        // The close box acts as Cancel.
        auto cancel = FindControl(dialog->handle, IDCANCEL);
        CallProcedure(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                      static_cast<std::intptr_t>(cancel ? cancel->handle : kNoWindow));
    }
    return 0;
}

std::intptr_t QtWindowHost::DispatchMessage(const Message& m) {
    auto r = Find(m.window);
    if (!r) return 0;
    if (m.id == kUserMovedMsg) {
        // A move by the user: ask the procedure (WM_WINDOWPOSCHANGING) and apply what it says.
        const Rect current = GetWindowRect(m.window);
        WindowPos pos{m.window,
                      kNoWindow,
                      LoSigned(m.lParam),
                      HiSigned(m.lParam),
                      current.right - current.left,
                      current.bottom - current.top,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE};
        const std::int32_t x = pos.x, y = pos.y;
        CallProcedure(r, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<std::intptr_t>(&pos));
        // A move the window manager made stands unless the procedure changed it; a move only
        // proposed by a drag of the window's own caption is made here.
        if (m.wParam == kProposedMove || pos.x != x || pos.y != y) MoveTo(r, pos.x, pos.y);
        return 0;
    }
    return CallProcedure(r, m.id, m.wParam, m.lParam);
}

std::intptr_t QtWindowHost::DefWindowProc(WindowHandle window, std::uint32_t id, std::uintptr_t,
                                          std::intptr_t) {
    if (id == WM_CLOSE) DestroyWindow(window);
    return 0;
}

bool QtWindowHost::IsDialogMessage(WindowHandle dialog, const Message& m) {
    if (m.window == kNoWindow) return false;
    auto r = Find(m.window);
    if (!r) return false;
    const WindowHandle root = r->kind == Kind::Control ? r->parent : r->handle;
    if (root != dialog) return false;
    auto d = Find(dialog);
    if (!d || d->kind != Kind::Dialog) return false;
    Message routed = m;
    routed.window = dialog;
    DispatchMessage(routed);
    return true;
}

// ---- Window classes and windows ---------------------------------------------------------------

bool QtWindowHost::RegisterClass(const WindowClass& windowClass) {
    if (windowClass.name.empty()) return false;
    std::lock_guard lock(mutex_);
    classes_[windowClass.name] = windowClass;
    return true;
}

WindowHandle QtWindowHost::CreateWindowEx(const CreateParams& p) {
    WindowClass cls;
    {
        std::lock_guard lock(mutex_);
        auto it = classes_.find(p.className);
        if (it == classes_.end()) return kNoWindow;
        cls = it->second;
    }
    auto r = std::make_shared<Record>();
    r->handle = NewHandle();
    r->kind = Kind::Top;
    r->owner = CurrentThreadId();
    r->parent = p.owner;
    r->proc = cls.proc;
    r->style = p.style;
    r->exStyle = p.exStyle;
    r->topmost = (p.exStyle & WS_EX_TOPMOST) != 0;
    MenuHandle menu = p.menu;
    if (!menu && cls.menuResource) menu = LoadMenu(cls.menuResource);
    r->menu = menu;
    if (r->owner != mainThread_) MessageQueue::Current();  // messages need somewhere to go
    {
        std::lock_guard lock(mutex_);
        windows_[r->handle] = r;
    }
    const std::string title = p.title;
    CallOnGui([&] {
        auto* top = new QMainWindow;
        top->setAttribute(Qt::WA_DeleteOnClose, false);
        top->setProperty(kHandleProperty, static_cast<qulonglong>(r->handle));
        auto* picture = new PictureWidget(top);
        picture->setMouseTracking(true);
        picture->setFocusPolicy(Qt::StrongFocus);
        top->setCentralWidget(picture);
        top->setWindowTitle(QString::fromLocal8Bit(title.c_str()));
        if (cls.iconResource) top->setWindowIcon(IconForResource(cls.iconResource));
        top->setAcceptDrops((p.exStyle & WS_EX_ACCEPTFILES) != 0);
        r->widget = top;
        topWidgets_.push_back(top);
        r->picture = picture;
        RegisterPicture(r->handle, picture);
        ApplyWindowFlags(r);
        ApplyMenuBar(r->handle);
        top->winId();  // the native window exists from now on, for expose events
        if (QWindow* w = top->windowHandle())
            w->setProperty(kHandleProperty, static_cast<qulonglong>(r->handle));
        const int cx = p.width == CW_USEDEFAULT ? 100 : p.width;
        const int cy = p.height == CW_USEDEFAULT ? 100 : p.height;
        ApplyOuterSize(r, cx, cy);
        if (p.x != CW_USEDEFAULT && p.y != CW_USEDEFAULT) {
            r->ownMoves.Add(QPoint(p.x, p.y));
            top->move(p.x, p.y);
        }
    });
    return r->handle;
}

bool QtWindowHost::DestroyWindow(WindowHandle window) {
    auto r = Find(window);
    if (!r || r->destroying.exchange(true)) return false;
    // Owned dialogs go first, then the window itself.
    std::vector<WindowHandle> owned;
    {
        std::lock_guard lock(mutex_);
        for (auto& [h, w] : windows_)
            if (w->kind != Kind::Control && w->parent == window && h != window) owned.push_back(h);
    }
    for (WindowHandle h : owned) DestroyWindow(h);
    if (r->owner == CurrentThreadId() && r->kind != Kind::Control) {
        try {
            CallProcedure(r, WM_DESTROY, 0, 0);
        } catch (...) {
            ForgetWindow(r);
            throw;
        }
    }
    ForgetWindow(r);
    return true;
}

void QtWindowHost::ForgetWindow(const std::shared_ptr<Record>& r) {
    {
        std::lock_guard lock(mutex_);
        for (WindowHandle c : r->controls) windows_.erase(c);
        windows_.erase(r->handle);
    }
    r->ended = true;
    if (r->kind == Kind::Top) {
        if (MenuHandle m = r->menu.exchange(0)) menus_.Destroy(m);
    }
    PostToGui([this, r] { DestroyWidgets(r); });
}

void QtWindowHost::DestroyWidgets(const std::shared_ptr<Record>& r) {
    UnregisterPicture(r->handle);
    for (auto it = lastMouseWidget_.begin(); it != lastMouseWidget_.end();)
        it = it->second ? std::next(it) : lastMouseWidget_.erase(it);
    std::erase_if(topWidgets_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    if (r->widget) {
        r->widget->hide();
        r->widget->deleteLater();
    }
}

bool QtWindowHost::IsWindow(WindowHandle window) {
    return Find(window) != nullptr;
}

bool QtWindowHost::ShowWindow(WindowHandle window, int command) {
    auto r = Find(window);
    if (!r) return false;
    const bool was = r->visible.exchange(command != SW_HIDE);
    PostToGui([this, r, command] { ApplyShow(r, command); });
    return was;
}

void QtWindowHost::ApplyShow(const std::shared_ptr<Record>& r, int command) {
    QWidget* w = r->widget;
    if (!w) return;
    if (command != SW_HIDE && HasOwnCaption(r) && !w->isVisible()) MarkSkipTaskbar(w);
    if (r->noActivate && command != SW_HIDE) {
        // Shown above its owner without taking the focus from anyone.
        w->show();
        w->raise();
        return;
    }
    switch (command) {
        case SW_HIDE:
            w->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            w->showMaximized();
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            w->setAttribute(Qt::WA_ShowWithoutActivating, true);
            w->show();
            w->setAttribute(Qt::WA_ShowWithoutActivating, false);
            break;
        case SW_RESTORE:
            w->showNormal();
            w->activateWindow();
            break;
        default:
            if (r->kind == Kind::Control) {
                w->show();
                break;
            }
            if (w->isMinimized()) w->showNormal();
            w->show();
            Raise(r, true);
            break;
    }
}

void QtWindowHost::Raise(const std::shared_ptr<Record>& r, bool activate) {
    QWidget* w = r->widget;
    if (!w) return;
    w = w->window();
    w->raise();
    if (activate && !r->noActivate) w->activateWindow();
    if (r->kind == Kind::Top) RaiseOwned(r);
}

void QtWindowHost::RaiseOwned(const std::shared_ptr<Record>& owner) {
    std::vector<std::shared_ptr<Record>> owned;
    {
        std::lock_guard lock(mutex_);
        for (auto& [h, w] : windows_)
            if (w->kind == Kind::Dialog && w->parent == owner->handle) owned.push_back(w);
    }
    // Oldest first, so that a later dialog stays above an earlier one (the toolbox below a
    // notice or a dialog).
    std::sort(owned.begin(), owned.end(),
              [](const auto& a, const auto& b) { return a->handle < b->handle; });
    QWidget* ownerWindow = owner->widget ? owner->widget->window() : nullptr;
    for (const auto& d : owned) {
        if (!d->widget || !d->widget->isVisible()) continue;
        RenewTransientFor(d->widget, ownerWindow);
        d->widget->raise();
    }
}

bool QtWindowHost::HasOwnCaption(const std::shared_ptr<Record>& r) {
    return r->kind == Kind::Dialog && (r->exStyle & WS_EX_TOOLWINDOW) &&
           (r->style & WS_CAPTION) == WS_CAPTION;
}

QRect QtWindowHost::GameArea(WindowHandle owner, ThreadId thread) {
    std::shared_ptr<Record> game = Find(owner);
    if (!game) {
        std::lock_guard lock(mutex_);
        for (auto& [h, w] : windows_)
            if (w->kind == Kind::Top && w->owner == thread && w->widget && w->widget->isVisible() &&
                (!game || h < game->handle))
                game = w;
    }
    if (game && game->widget) return game->widget->window()->frameGeometry();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

QPoint QtWindowHost::CentredOver(const QRect& area, const QSize& size) {
    QPoint at(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
    // Kept on the screen the area is on, top-left corner first.
    QScreen* s = QGuiApplication::screenAt(area.center());
    if (!s) s = QGuiApplication::primaryScreen();
    if (s) {
        const QRect screen = s->availableGeometry();
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - size.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - size.height())));
    }
    return at;
}

bool QtWindowHost::UpdateWindow(WindowHandle window) {
    auto r = Find(window);
    if (!r || r->kind == Kind::Control) return false;
    if (r->owner == CurrentThreadId()) {
        CallProcedure(r, WM_PAINT, 0, 0);
        return true;
    }
    return InvalidateRect(window, nullptr, false);
}

bool QtWindowHost::InvalidateRect(WindowHandle window, const Rect*, bool) {
    auto r = Find(window);
    if (!r) return false;
    if (r->kind == Kind::Control) r = Find(r->parent);
    if (!r) return false;
    if (!r->paintPending.exchange(true)) PostInput(r->handle, WM_PAINT, 0, 0);
    return true;
}

bool QtWindowHost::SetWindowText(WindowHandle window, const char* text) {
    auto r = Find(window);
    if (!r) return false;
    const QString t = QString::fromLocal8Bit(text ? text : "");
    PostToGui([this, r, t] { SetTextOnGui(r, t); });
    return true;
}

std::string QtWindowHost::GetWindowText(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    return CallOnGui([&] { return TextOnGui(r).toLocal8Bit().toStdString(); });
}

QWidget* QtWindowHost::ClientWidget(const std::shared_ptr<Record>& r) {
    if (r->picture && r->kind == Kind::Top) return r->picture;
    return r->widget;
}

Rect QtWindowHost::GetClientRect(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    return CallOnGui([&] {
        if (r->kind == Kind::Top && r->picture) {
            const QSize s = r->picture->LogicalSize();
            return Rect{0, 0, s.width(), s.height()};
        }
        QWidget* w = r->widget;
        return w ? Rect{0, 0, w->width(), w->height() - r->clientTop} : Rect{};
    });
}

Point QtWindowHost::ClientToScreen(WindowHandle window, Point client) {
    auto r = Find(window);
    if (!r) return client;
    // A game asks for its client origin every frame: off the GUI thread a picture answers from
    // the geometry the GUI thread keeps for it, instead of waiting behind the painting of every
    // window. Only when this thread's own posted calls (a move, a menu, showing) have all run,
    // so that the answer reflects them.
    if (!OnGuiThread() && !PostedCallsPending()) {
        if (std::shared_ptr<FrameSink> sink = SinkFor(window)) {
            const PictureGeometry g = sink->Geometry();
            if (!g.size.isEmpty()) {
                const QPoint p = g.screenOrigin + ClientToWidget(g, QPoint(client.x, client.y));
                return Point{p.x(), p.y()};
            }
        }
    }
    return CallOnGui([&] {
        if (r->picture) {
            const QPoint p =
                r->picture->mapToGlobal(r->picture->MapFromClient(QPoint(client.x, client.y)));
            return Point{p.x(), p.y()};
        }
        QWidget* w = r->widget;
        if (!w) return client;
        const QPoint p = w->mapToGlobal(QPoint(client.x, client.y + r->clientTop));
        return Point{p.x(), p.y()};
    });
}

Point QtWindowHost::ScreenToClient(WindowHandle window, Point screen) {
    auto r = Find(window);
    if (!r) return screen;
    return CallOnGui([&] {
        // A window with a picture (a game window, a dialog with a picture frame) counts its
        // client coordinates from the picture, where presented frames are placed.
        if (r->picture) {
            const QPoint p =
                r->picture->MapToClient(r->picture->mapFromGlobal(QPoint(screen.x, screen.y)));
            return Point{p.x(), p.y()};
        }
        QWidget* w = r->widget;
        if (!w) return screen;
        const QPoint p = w->mapFromGlobal(QPoint(screen.x, screen.y));
        return Point{p.x(), p.y() - r->clientTop};
    });
}

Rect QtWindowHost::GetWindowRect(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    return CallOnGui([&] {
        QWidget* w = r->widget;
        if (!w) return Rect{};
        if (w->isWindow()) return ToRect(w->frameGeometry());
        return ToRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    });
}

void QtWindowHost::MoveTo(const std::shared_ptr<Record>& r, std::int32_t x, std::int32_t y) {
    PostToGui([r, x, y] {
        QWidget* w = r->widget;
        if (!w) return;
        r->ownMoves.Add(QPoint(x, y));
        w->move(x, y);
    });
}

bool QtWindowHost::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                                std::int32_t y, std::int32_t cx, std::int32_t cy,
                                std::uint32_t flags) {
    auto r = Find(window);
    if (!r) return false;
    WindowPos pos{window, insertAfter, x, y, cx, cy, flags};
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
        r->kind != Kind::Control && r->owner == CurrentThreadId()) {
        const Rect current = GetWindowRect(window);
        if (flags & SWP_NOMOVE) {
            pos.x = current.left;
            pos.y = current.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = current.right - current.left;
            pos.cy = current.bottom - current.top;
        }
        CallProcedure(r, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<std::intptr_t>(&pos));
    }
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        r->topmost = insertAfter == HWND_TOPMOST;
        PostToGui([this, r] { ApplyWindowFlags(r); });
    }
    if (!(pos.flags & SWP_NOMOVE)) MoveTo(r, pos.x, pos.y);
    if (!(pos.flags & SWP_NOSIZE)) {
        const int w = pos.cx, h = pos.cy;
        PostToGui([this, r, w, h] { ApplyOuterSize(r, w, h); });
    }
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER)) {
        PostToGui([this, r] { Raise(r, false); });
    }
    return true;
}

bool QtWindowHost::MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y) {
    return SetWindowPos(window, kNoWindow, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
constexpr const char* kAdjustedProperty = "kivoAdjustedOuterSize";

QMargins FrameMargins(QWidget* w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
}
}  // namespace

int QtWindowHost::MenuBarHeight(WindowHandle window, int clientWidth) {
    auto r = Find(window);
    if (!r || r->kind != Kind::Top || !r->menu) return 0;
    auto* top = qobject_cast<QMainWindow*>(r->widget.data());
    if (!top || !top->menuWidget() || top->menuBar()->isNativeMenuBar()) return 0;
    QMenuBar* bar = top->menuBar();
    const int h = bar->heightForWidth(clientWidth);
    return h > 0 ? h : bar->sizeHint().height();
}

Rect QtWindowHost::AdjustWindowRect(WindowHandle window, Rect client, bool withMenu) {
    auto r = Find(window);
    if (!r) return client;
    return CallOnGui([&] {
        QWidget* w = r->widget;
        if (!w) return client;
        const QMargins m = FrameMargins(w);
        const int menu = withMenu ? MenuBarHeight(window, client.right - client.left) : 0;
        const Rect outer{client.left - m.left(), client.top - m.top() - menu,
                         client.right + m.right(), client.bottom + m.bottom()};
        // The frame may come or go before this size is applied: the size is taken back to the
        // client with these margins, not the frame's at that moment.
        w->setProperty(kAdjustedProperty,
                       QVariantList{outer.right - outer.left, outer.bottom - outer.top, m.left(),
                                    m.top(), m.right(), m.bottom()});
        return outer;
    });
}

namespace {
// The frame margins by which AdjustWindowRect grew a client to the outer size (cx, cy), else
// the frame's now.
QMargins MarginsForOuterSize(QWidget* w, int cx, int cy) {
    const QVariantList adjusted = w->property(kAdjustedProperty).toList();
    if (adjusted.size() == 6 && adjusted[0].toInt() == cx && adjusted[1].toInt() == cy)
        return QMargins(adjusted[2].toInt(), adjusted[3].toInt(), adjusted[4].toInt(),
                        adjusted[5].toInt());
    return FrameMargins(w);
}
}  // namespace

void QtWindowHost::ApplyOuterSize(const std::shared_ptr<Record>& r, int cx, int cy) {
    QWidget* w = r->widget;
    if (!w) return;
    const QMargins m = MarginsForOuterSize(w, cx, cy);
    const int width = std::max(1, cx - m.left() - m.right());
    int height = std::max(1, cy - m.top() - m.bottom());
    const bool sizable = (r->style & WS_THICKFRAME) || r->style == 0 || w->isFullScreen();
    if (r->kind == Kind::Top && r->picture) {
        // The client (the picture) gets what the menu bar leaves.
        const int menu = MenuBarHeight(r->handle, width);
        const int client = std::max(1, height - menu);
        if (!sizable) {
            FixWindowSize(r, QSize(width, client), menu);
        } else {
            ReleaseFixedSize(r);
            w->resize(width, height);
        }
        return;
    }
    if (!sizable)
        w->setFixedSize(width, height);
    else
        w->resize(width, height);
}

void QtWindowHost::FixWindowSize(const std::shared_ptr<Record>& r, QSize client, int menuHeight) {
    QWidget* w = r->widget;
    if (!w) return;
    if (r->picture) r->picture->setFixedSize(client);
    w->setFixedSize(client.width(), client.height() + menuHeight);
}

void QtWindowHost::ReleaseFixedSize(const std::shared_ptr<Record>& r) {
    if (r->picture) {
        r->picture->setMinimumSize(0, 0);
        r->picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (QWidget* w = r->widget) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void QtWindowHost::ApplyWindowFlags(const std::shared_ptr<Record>& r) {
    QWidget* w = r->widget;
    if (!w || !w->isWindow()) return;
    const std::uint32_t style = r->style, ex = r->exStyle;
    Qt::WindowFlags flags;
    if (ex & WS_EX_TOOLWINDOW)
        flags = Qt::Tool;
    else
        flags = r->kind == Kind::Dialog ? Qt::Dialog : Qt::Window;
    if (r->noActivate) flags |= Qt::WindowDoesNotAcceptFocus;
    if (HasOwnCaption(r)) {
        // Its own caption instead of the window manager's frame and buttons.
        flags |= Qt::FramelessWindowHint;
    } else if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (r->topmost) flags |= Qt::WindowStaysOnTopHint;
    if (w->windowFlags() == flags) return;
    const bool shown = w->isVisible();
    const bool fullScreen = w->isFullScreen();
    if (style == 0 && r->kind == Kind::Top) {
        // No frame at all (full screen): the window may take any size.
        ReleaseFixedSize(r);
    }
    w->setWindowFlags(flags);
    if (shown) {
        if (HasOwnCaption(r)) MarkSkipTaskbar(w);
        if (fullScreen)
            w->showFullScreen();
        else
            w->show();
        if (r->kind == Kind::Top) RaiseOwned(r);
    }
}

bool QtWindowHost::EnableWindow(WindowHandle window, bool enable) {
    auto r = Find(window);
    if (!r) return false;
    const bool wasDisabled = !r->enabled.exchange(enable);
    if (r->kind == Kind::Control) {
        PostToGui([r, enable] {
            if (r->widget) r->widget->setEnabled(enable);
        });
    }
    // A disabled window keeps its look; the input filter drops its input.
    return wasDisabled;
}

bool QtWindowHost::IsWindowEnabled(WindowHandle window) {
    auto r = Find(window);
    return r && r->enabled;
}

bool QtWindowHost::SetForegroundWindow(WindowHandle window) {
    auto r = Find(window);
    if (!r) return false;
    PostToGui([this, r] { Raise(r, true); });
    return true;
}

bool QtWindowHost::SetFocus(WindowHandle window) {
    auto r = Find(window);
    if (!r) return false;
    PostToGui([this, r] {
        if (QWidget* w = ClientWidget(r)) w->setFocus(Qt::OtherFocusReason);
    });
    return true;
}

std::intptr_t QtWindowHost::GetWindowLongPtr(WindowHandle window, int index) {
    auto r = Find(window);
    if (!r) return 0;
    switch (index) {
        case GWLP_USERDATA0:
            return r->slot0;
        case DWLP_USER:
            return r->user;
        default:
            return 0;
    }
}

std::intptr_t QtWindowHost::SetWindowLongPtr(WindowHandle window, int index, std::intptr_t value) {
    auto r = Find(window);
    if (!r) return 0;
    switch (index) {
        case GWLP_USERDATA0:
            return r->slot0.exchange(value);
        case DWLP_USER:
            return r->user.exchange(value);
        default:
            return 0;
    }
}

std::int32_t QtWindowHost::GetWindowStyle(WindowHandle window, int index) {
    auto r = Find(window);
    if (!r) return 0;
    return static_cast<std::int32_t>(index == GWL_EXSTYLE ? r->exStyle.load() : r->style.load());
}

std::int32_t QtWindowHost::SetWindowStyle(WindowHandle window, int index, std::int32_t value) {
    auto r = Find(window);
    if (!r) return 0;
    const auto v = static_cast<std::uint32_t>(value);
    std::uint32_t old;
    if (index == GWL_EXSTYLE) {
        old = r->exStyle.exchange(v);
        r->topmost = (v & WS_EX_TOPMOST) != 0;
        const bool accept = (v & WS_EX_ACCEPTFILES) != 0;
        PostToGui([r, accept] {
            if (r->widget) r->widget->setAcceptDrops(accept);
        });
    } else {
        old = r->style.exchange(v);
    }
    PostToGui([this, r] { ApplyWindowFlags(r); });
    return static_cast<std::int32_t>(old);
}

int QtWindowHost::GetSystemMetrics(int index) {
    return CallOnGui([index] {
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s) return 0;
        switch (index) {
            case SM_CXSCREEN:
                return s->geometry().width();
            case SM_CYSCREEN:
                return s->geometry().height();
            case SM_CXFULLSCREEN:
                return s->availableGeometry().width();
            case SM_CYFULLSCREEN:
                return s->availableGeometry().height();
            default:
                return 0;
        }
    });
}

// ---- Drawing contexts and waiting ---------------------------------------------------------

DrawingContext* QtWindowHost::GetWindowDc(WindowHandle window) {
    if (!Find(window)) return nullptr;
    return MakeWindowDc(window).release();
}

void QtWindowHost::ReleaseWindowDc(WindowHandle, DrawingContext* dc) {
    delete dc;
}

bool QtWindowHost::WaitWhileServing(const std::function<bool()>& done, std::uint32_t timeoutMs) {
    if (!OnGuiThread()) return WindowHost::WaitWhileServing(done, timeoutMs);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    PumpGuiUntil([&] {
        if (done()) return true;
        timedOut = std::chrono::steady_clock::now() >= end;
        return timedOut;
    });
    return !timedOut || done();
}

}  // namespace kivo::platform::qt
