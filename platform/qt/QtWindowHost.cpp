// The Qt window host: the window table, message routing and the windows themselves.
#include "platform/qt/QtWindowHost.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/qt/DialogUnits.h"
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

QtWindowHost::QtWindowHost()
    : WindowModel(view_), view_(*this), gone_(std::make_unique<Widgets>()) {
    StartGuiCalls();
    // The main thread's messages wait in its queue; the Qt event loop serves them.
    SetThreadPoster(MainThread(),
                    [this, queue = MessageQueue::Find(MainThread())](const Message& m) {
                        {
                            std::lock_guard lock(postMutex_);
                            ++postsToServe_;
                            queue->Post(m);
                        }
                        PostToGui([this] { ServeMainThread(false); });
                    });
    InstallInputFilter();
}

void QtWindowHost::SetResources(const ResourceTables& tables) {
    WindowModel::SetResources(tables);
    // The program's icon for every window that has none of its own (dialogs, boxes).
    CallOnGui([this] {
        if (QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(IconNamed(IconImage(ProgramIcon())));
    });
}

QtWindowHost::~QtWindowHost() {
    SetThreadPoster(MainThread(), nullptr);
    menus_.SetChangeHandler(nullptr);
    RemoveInputFilter();
    StopGuiCalls();
    for (auto& r : Records())
        if (r->kind != Kind::Control) UnregisterPicture(r->handle);
    // Widgets still here, or only waiting for their deferred deletion, go with the host.
    for (auto& w : topWidgets_)
        if (w) delete w.data();
    for (auto& [h, m] : qmenus_)
        if (m) delete m.data();
}

QtWindowHost::Widgets& QtWindowHost::Gui(WindowHandle window) {
    auto it = gui_.find(window);
    if (it != gui_.end()) return *it->second;
    *gone_ = Widgets{};
    return *gone_;
}

QtWindowHost::Widgets& QtWindowHost::Gui(const std::shared_ptr<Record>& record) {
    return Gui(record->handle);
}

QWidget* QtWindowHost::WidgetOf(WindowHandle window) {
    return Find(window) ? Gui(window).widget.data() : nullptr;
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

void QtWindowHost::ServeMainThread(bool all) {
    if (!all) {
        std::lock_guard lock(postMutex_);
        --postsToServe_;
        ++mainCredit_;
    }
    for (;;) {
        // Every message taken counts against the servings, those that take all included.
        std::size_t budget = all ? std::numeric_limits<std::size_t>::max()
                                 : static_cast<std::size_t>(std::max<long long>(mainCredit_, 0));
        const std::size_t given = budget;
        try {
            ServePending(&budget);
            mainCredit_ -= static_cast<long long>(given - budget);
            break;
        } catch (...) {
            mainCredit_ -= static_cast<long long>(given - budget);
            // No exception may cross the Qt event loop: keep it for the loop that waits, and
            // go on with the messages after it.
            {
                std::lock_guard lock(threadMutex_);
                if (!guiError_) guiError_ = std::current_exception();
            }
            if (mainLoop_) mainLoop_->exit(0);
        }
    }
    // Once nothing is left, the servings still to come are for messages already taken: they
    // give no later message a head start.
    std::lock_guard lock(postMutex_);
    if (MessageQueue::Current().Size() == 0) mainCredit_ = -postsToServe_;
}

void QtWindowHost::SetThreadMessageHandler(std::function<void(const Message&)> handler) {
    const bool set = static_cast<bool>(handler);
    WindowModel::SetThreadMessageHandler(std::move(handler));
    if (set) PostToGui([this] { ServeMainThread(true); });
}

int QtWindowHost::RunMainLoop(std::function<void(const Message&)> handler) {
    QEventLoop loop;
    int code = 0;
    bool quit = false;
    std::exception_ptr error;
    auto stop = [&] {
        quit = true;
        // Later messages wait in the queue for the next loop.
        SetThreadMessageHandler(nullptr);
        loop.exit(0);
    };
    // Set without a serving of its own: the loop serves what waited as it starts.
    WindowModel::SetThreadMessageHandler([&](const Message& m) {
        if (m.id == WM_QUIT) {
            code = static_cast<int>(m.wParam);
            stop();
            return;
        }
        try {
            handler(m);
        } catch (...) {
            error = std::current_exception();
            stop();
        }
    });
    QEventLoop* const outer = std::exchange(mainLoop_, &loop);
    auto takeError = [&] {
        std::lock_guard lock(threadMutex_);
        if (!error) std::swap(error, guiError_);
        return error != nullptr;
    };
    ServeMainThread(true);  // what waited for a handler
    // A nested loop (a modal dialog) may end this one's exec early: it goes on until a quit
    // or an error.
    while (!quit && !takeError()) loop.exec();
    mainLoop_ = outer;
    SetThreadMessageHandler(nullptr);
    if (error) std::rethrow_exception(error);
    return code;
}

// ---- Messages ---------------------------------------------------------------------------------

void QtWindowHost::PostQuitMessage(int code) {
    const ThreadId self = CurrentThreadId();
    if (self == MainThread() || HasThreadPoster(self)) {
        PostToThread(self, Message{kNoWindow, WM_QUIT, static_cast<std::uintptr_t>(code), 0});
        return;
    }
    MessageQueue::Current().PostQuit(code);
}

// ---- Window classes and windows ---------------------------------------------------------------

void QtWindowHost::BuildWindowWidgets(const std::shared_ptr<Record>& r, Rect frame) {
    auto* top = new QMainWindow;
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    top->setProperty(kHandleProperty, static_cast<qulonglong>(r->handle));
    auto* picture = new PictureWidget(top);
    picture->setMouseTracking(true);
    picture->setFocusPolicy(Qt::StrongFocus);
    top->setCentralWidget(picture);
    top->setWindowTitle(QString::fromLocal8Bit(WindowModel::GetWindowText(r->handle).c_str()));
    if (r->iconResource) top->setWindowIcon(IconNamed(IconImage(r->iconResource)));
    top->setAcceptDrops((r->exStyle & WS_EX_ACCEPTFILES) != 0);
    auto widgets = std::make_unique<Widgets>();
    widgets->widget = top;
    widgets->picture = picture;
    gui_[r->handle] = std::move(widgets);
    topWidgets_.push_back(top);
    RegisterPicture(r->handle, picture);
    ApplyWindowFlags(r);
    ApplyMenuBar(r->handle);
    top->winId();  // the native window exists from now on, for expose events
    if (QWindow* w = top->windowHandle())
        w->setProperty(kHandleProperty, static_cast<qulonglong>(r->handle));
    ApplyOuterSize(r, frame.right - frame.left, frame.bottom - frame.top);
    if (r->placed) {
        Gui(r).ownMoves.Add(QPoint(frame.left, frame.top));
        top->move(frame.left, frame.top);
    }
}

void QtWindowHost::DestroyWidgets(WindowHandle window) {
    UnregisterPicture(window);
    for (auto it = lastMouseWidget_.begin(); it != lastMouseWidget_.end();)
        it = it->second ? std::next(it) : lastMouseWidget_.erase(it);
    std::erase_if(topWidgets_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    auto it = gui_.find(window);
    if (it == gui_.end()) return;
    const std::unique_ptr<Widgets> widgets = std::move(it->second);
    gui_.erase(it);
    for (WindowHandle c : widgets->controls) gui_.erase(c);
    if (widgets->widget) {
        widgets->widget->hide();
        widgets->widget->deleteLater();
    }
}

void QtWindowHost::ApplyShow(const std::shared_ptr<Record>& r, int command) {
    QWidget* w = Gui(r).widget;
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
    QWidget* w = Gui(r).widget;
    if (!w) return;
    w = w->window();
    w->raise();
    if (activate && !r->noActivate) w->activateWindow();
    if (r->kind == Kind::Top) RaiseOwned(r);
}

void QtWindowHost::RaiseOwned(const std::shared_ptr<Record>& owner) {
    std::vector<std::shared_ptr<Record>> owned;
    {
        for (auto& w : Records())
            if (w->kind == Kind::Dialog && w->parent == owner->handle) owned.push_back(w);
    }
    // Oldest first, so that a later dialog stays above an earlier one (the toolbox below a
    // notice or a dialog).
    std::sort(owned.begin(), owned.end(),
              [](const auto& a, const auto& b) { return a->handle < b->handle; });
    QWidget* ownerWindow = Gui(owner).widget ? Gui(owner).widget->window() : nullptr;
    for (const auto& d : owned) {
        if (!Gui(d).widget || !Gui(d).widget->isVisible()) continue;
        RenewTransientFor(Gui(d).widget, ownerWindow);
        Gui(d).widget->raise();
    }
}

bool QtWindowHost::HasOwnCaption(const std::shared_ptr<Record>& r) {
    return r->kind == Kind::Dialog && (r->exStyle & WS_EX_TOOLWINDOW) &&
           (r->style & WS_CAPTION) == WS_CAPTION;
}

QWidget* QtWindowHost::ClientWidget(const std::shared_ptr<Record>& r) {
    if (Gui(r).picture && r->kind == Kind::Top) return Gui(r).picture;
    return Gui(r).widget;
}

Rect QtWindowHost::GetClientRect(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    return CallOnGui([&] {
        if (r->kind == Kind::Top && Gui(r).picture) {
            const QSize s = Gui(r).picture->LogicalSize();
            return Rect{0, 0, s.width(), s.height()};
        }
        QWidget* w = Gui(r).widget;
        return w ? Rect{0, 0, w->width(), w->height() - Gui(r).clientTop} : Rect{};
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
        if (Gui(r).picture) {
            const QPoint p = Gui(r).picture->mapToGlobal(
                Gui(r).picture->MapFromClient(QPoint(client.x, client.y)));
            return Point{p.x(), p.y()};
        }
        QWidget* w = Gui(r).widget;
        if (!w) return client;
        const QPoint p = w->mapToGlobal(QPoint(client.x, client.y + Gui(r).clientTop));
        return Point{p.x(), p.y()};
    });
}

Point QtWindowHost::ScreenToClient(WindowHandle window, Point screen) {
    auto r = Find(window);
    if (!r) return screen;
    return CallOnGui([&] {
        // A window with a picture (a game window, a dialog with a picture frame) counts its
        // client coordinates from the picture, where presented frames are placed.
        if (Gui(r).picture) {
            const QPoint p = Gui(r).picture->MapToClient(
                Gui(r).picture->mapFromGlobal(QPoint(screen.x, screen.y)));
            return Point{p.x(), p.y()};
        }
        QWidget* w = Gui(r).widget;
        if (!w) return screen;
        const QPoint p = w->mapFromGlobal(QPoint(screen.x, screen.y));
        return Point{p.x(), p.y() - Gui(r).clientTop};
    });
}

Rect QtWindowHost::GetWindowRect(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    return CallOnGui([&] {
        QWidget* w = Gui(r).widget;
        if (!w) return Rect{};
        if (w->isWindow()) return ToRect(w->frameGeometry());
        return ToRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    });
}

namespace {
QMargins FrameMargins(QWidget* w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
}
}  // namespace

int QtWindowHost::MenuBarHeight(WindowHandle window, int clientWidth) {
    auto r = Find(window);
    if (!r || r->kind != Kind::Top || !r->menu) return 0;
    auto* top = qobject_cast<QMainWindow*>(Gui(r).widget.data());
    if (!top || !top->menuWidget() || top->menuBar()->isNativeMenuBar()) return 0;
    QMenuBar* bar = top->menuBar();
    const int h = bar->heightForWidth(clientWidth);
    return h > 0 ? h : bar->sizeHint().height();
}

void QtWindowHost::ApplyOuterSize(const std::shared_ptr<Record>& r, int cx, int cy) {
    QWidget* w = Gui(r).widget;
    if (!w) return;
    // The frame AdjustWindowRect grew the client by, else the frame's now.
    const std::optional<host::FrameMetrics> adjusted = AdjustedFrame(r->handle, cx, cy);
    const QMargins m =
        adjusted ? QMargins(adjusted->left, adjusted->top, adjusted->right, adjusted->bottom)
                 : FrameMargins(w);
    const int width = std::max(1, cx - m.left() - m.right());
    int height = std::max(1, cy - m.top() - m.bottom());
    const bool sizable = (r->style & WS_THICKFRAME) || r->style == 0 || w->isFullScreen();
    if (r->kind == Kind::Top && Gui(r).picture) {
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
    QWidget* w = Gui(r).widget;
    if (!w) return;
    if (Gui(r).picture) Gui(r).picture->setFixedSize(client);
    w->setFixedSize(client.width(), client.height() + menuHeight);
}

void QtWindowHost::ReleaseFixedSize(const std::shared_ptr<Record>& r) {
    if (Gui(r).picture) {
        Gui(r).picture->setMinimumSize(0, 0);
        Gui(r).picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (QWidget* w = Gui(r).widget) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void QtWindowHost::ApplyWindowFlags(const std::shared_ptr<Record>& r) {
    QWidget* w = Gui(r).widget;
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

// ---- What the model shows ------------------------------------------------------------------

void QtHostView::Created(WindowHandle window, Rect frame) {
    auto d = host_.Find(window);
    if (!d || d->kind == QtWindowHost::Kind::Control) return;
    if (d->kind == QtWindowHost::Kind::Top) {
        // A QMainWindow whose central widget is the window's picture, with its menu bar.
        CallOnGui([&] { host_.BuildWindowWidgets(d, frame); });
        return;
    }
    const DialogTemplate* t = host_.DialogTemplateFor(d->templateId);
    if (!t) return;
    std::vector<std::shared_ptr<QtWindowHost::Record>> controls;
    for (WindowHandle c : d->controls) controls.push_back(host_.Find(c));
    CallOnGui([&] { host_.BuildDialogWidgets(d, *t, controls); });
}

void QtHostView::Moved(WindowHandle window, Rect frame) {
    PostToGui([this, window, at = QPoint(frame.left, frame.top)] {
        auto r = host_.Find(window);
        QWidget* w = r ? host_.Gui(r).widget.data() : nullptr;
        if (!w) return;
        host_.Gui(r).ownMoves.Add(at);
        w->move(at);
    });
}

void QtHostView::Resized(WindowHandle window, Rect frame) {
    const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
    PostToGui([this, window, cx, cy] {
        if (auto r = host_.Find(window)) host_.ApplyOuterSize(r, cx, cy);
    });
}

void QtHostView::Shown(WindowHandle window, int command) {
    PostToGui([this, window, command] {
        if (auto r = host_.Find(window)) host_.ApplyShow(r, command);
    });
}

void QtHostView::Retitled(WindowHandle window, const std::string& title) {
    const QString t = QString::fromLocal8Bit(title.c_str());
    PostToGui([this, window, t] {
        if (auto r = host_.Find(window)) host_.SetTextOnGui(r, t);
    });
}

void QtHostView::StyleChanged(WindowHandle window) {
    PostToGui([this, window] {
        auto r = host_.Find(window);
        if (!r) return;
        if (QWidget* w = host_.Gui(r).widget)
            w->setAcceptDrops((r->exStyle & WS_EX_ACCEPTFILES) != 0);
        host_.ApplyWindowFlags(r);
    });
}

void QtHostView::Raised(WindowHandle window, bool activate) {
    PostToGui([this, window, activate] {
        if (auto r = host_.Find(window)) host_.Raise(r, activate);
    });
}

void QtHostView::Focused(WindowHandle window) {
    PostToGui([this, window] {
        auto r = host_.Find(window);
        if (QWidget* w = r ? host_.ClientWidget(r) : nullptr) w->setFocus(Qt::OtherFocusReason);
    });
}

void QtHostView::EnabledChanged(WindowHandle window, bool enabled) {
    // A disabled window keeps its look; the input filter drops its input. Controls are greyed.
    PostToGui([this, window, enabled] {
        auto r = host_.Find(window);
        if (r && r->kind == QtWindowHost::Kind::Control && host_.Gui(r).widget)
            host_.Gui(r).widget->setEnabled(enabled);
    });
}

void QtHostView::ToolTipChanged(WindowHandle window, const std::string& text) {
    const QString t = QString::fromLocal8Bit(text.c_str());
    PostToGui([this, window, t] {
        if (QWidget* w = host_.Gui(window).widget) w->setToolTip(t);
    });
}

void QtHostView::ControlChanged(WindowHandle control) {
    PostToGui([this, control] {
        if (auto r = host_.Find(control)) host_.ShowControlState(r);
    });
}

void QtHostView::Destroyed(WindowHandle window) {
    PostToGui([this, window] { host_.DestroyWidgets(window); });
}

void QtHostView::MenuBarChanged(WindowHandle window, MenuHandle) {
    PostToGui([this, window] { host_.ApplyMenuBar(window); });
}

void QtHostView::MenuChanged(MenuHandle menu) {
    PostToGui([this, menu] { host_.SyncMenu(menu); });
}

void QtHostView::CursorChanged(CursorHandle cursor) {
    // On the widget under the pointer when this thread's last mouse message was made.
    const ThreadId thread = CurrentThreadId();
    PostToGui([this, thread, cursor] {
        auto it = host_.lastMouseWidget_.find(thread);
        if (it == host_.lastMouseWidget_.end() || !it->second) return;
        if (const CursorImage* image = host_.CursorImageOf(cursor))
            it->second->setCursor(CursorFrom(image).value_or(QCursor(Qt::PointingHandCursor)));
        else
            it->second->unsetCursor();
    });
}

int QtHostView::MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                           std::uint32_t style) {
    return host_.ShowBox(owner, text, caption, style);
}

std::string QtHostView::FileDialog(const FileDialogRequest& request, bool save) {
    return host_.AskFile(request, save);
}

bool QtHostView::ShellOpen(WindowHandle, const std::string& target) {
    return host_.OpenWithDesktop(target);
}

// The host makes and releases drawing contexts through its own calls; the view answers alike.
DrawingContext* QtHostView::WindowDc(WindowHandle window) {
    return host_.GetWindowDc(window);
}

void QtHostView::ReleaseWindowDc(WindowHandle window, DrawingContext* dc) {
    host_.ReleaseWindowDc(window, dc);
}

DialogBaseUnits QtHostView::BaseUnits(const DialogTemplate& dialog) {
    return CallOnGui([&] {
        QFont font = QApplication::font();
        if (dialog.pointSize > 0) font.setPointSize(dialog.pointSize);
        return BaseUnitsOf(font);
    });
}

int QtHostView::SystemMetric(int index) {
    return host_.GetSystemMetrics(index);
}

Rect QtHostView::WorkArea(std::optional<Point> at) {
    return CallOnGui([at] {
        QScreen* s = at ? QGuiApplication::screenAt(QPoint(at->x, at->y)) : nullptr;
        if (!s) s = QGuiApplication::primaryScreen();
        return s ? ToRect(s->availableGeometry()) : Rect{};
    });
}

host::FrameMetrics QtHostView::FrameOf(WindowHandle window, std::int32_t clientWidth,
                                       bool withMenu) {
    return CallOnGui([&] {
        auto r = host_.Find(window);
        QWidget* w = r ? host_.Gui(r).widget.data() : nullptr;
        if (!w) return host::FrameMetrics{};
        // Where the window manager's frame is now, around the widget's geometry.
        const QMargins m = FrameMargins(w);
        return host::FrameMetrics{m.left(), m.top(), m.right(), m.bottom(),
                                  withMenu ? host_.MenuBarHeight(window, clientWidth) : 0};
    });
}

}  // namespace kivo::platform::qt
