// The Qt window host: the window model (records, routing, dialog defaults) shown through Qt
// widgets, which it keeps keyed by handle on the GUI thread. Widgets live on the GUI thread. A call
// from a game thread that answers something waits for the GUI thread; every other call is posted to
// it. Calls made on the GUI thread run at once. Input becomes messages posted, in order, to the
// queue of the thread that created the window; window and dialog procedures run on that thread,
// inside its own loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/host/HostView.h"
#include "platform/host/MenuModel.h"
#include "platform/host/Templates.h"
#include "platform/host/WindowModel.h"

class QWidget;
class QFont;
class QMenu;
class QMenuBar;
class QEvent;
class QKeyEvent;
class QEventLoop;
class QDropEvent;
class QMouseEvent;
class QWheelEvent;
class QAction;

namespace kivo::platform::qt {

class QtWindowHost;
using host::MenuModel;

namespace detail {
class InputFilter;
}

// What the model shows, made visible by the host's widgets. The questions are answered by the
// host's own calls, which ask Qt.
class QtHostView final : public host::HostView {
  public:
    explicit QtHostView(QtWindowHost& host) : host_(host) {}
    // A window's QMainWindow with its picture, or a dialog's widgets built from its template.
    void Created(WindowHandle window, Rect frame) override;
    void Destroyed(WindowHandle window) override;
    // The program's placements, made on the GUI thread; where the window manager puts a window
    // comes back through the input filter (UserFrameChanged).
    void Moved(WindowHandle window, Rect frame) override;
    void Resized(WindowHandle window, Rect frame) override;
    bool ReportsFrames() const override { return true; }
    void Shown(WindowHandle window, int command) override;
    void Retitled(WindowHandle window, const std::string& title) override;
    void StyleChanged(WindowHandle window) override;
    void Raised(WindowHandle window, bool activate) override;
    void Focused(WindowHandle windowOrControl) override;
    void EnabledChanged(WindowHandle windowOrControl, bool enabled) override;
    void ToolTipChanged(WindowHandle windowOrControl, const std::string& text) override;
    void ControlChanged(WindowHandle control) override;
    void MenuBarChanged(WindowHandle window, MenuHandle menu) override;
    void MenuChanged(MenuHandle menu) override;
    void PopupShown(MenuHandle menu, Point at, WindowHandle window, std::uint32_t flags) override;
    void CursorChanged(CursorHandle cursor) override;
    int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   std::uint32_t style) override;
    std::string FileDialog(const FileDialogRequest& request, bool save) override;
    bool ShellOpen(WindowHandle owner, const std::string& target) override;
    DrawingContext* WindowDc(WindowHandle window) override;
    void ReleaseWindowDc(WindowHandle window, DrawingContext* dc) override;
    DialogBaseUnits BaseUnits(const DialogTemplate& dialog) override;
    int SystemMetric(int index) override;
    // The available geometry of the screen at the point, else of the primary screen.
    Rect WorkArea(std::optional<Point> at) override;
    host::FrameMetrics FrameOf(WindowHandle window, std::int32_t clientWidth,
                               bool withMenu) override;

  private:
    QtWindowHost& host_;
};

class QtWindowHost : public host::WindowModel {
  public:
    // On the GUI thread, with a QApplication. The main (GUI) thread's messages then go through
    // the Qt event loop: window messages to the procedures of its own windows, thread messages
    // to the handler set with SetThreadMessageHandler.
    QtWindowHost();
    ~QtWindowHost() override;
    QtWindowHost(const QtWindowHost&) = delete;
    QtWindowHost& operator=(const QtWindowHost&) = delete;

    // The main thread's loop, the Qt event loop (main thread): every thread message posted to
    // the main thread reaches handler, in order, until WM_QUIT, whose wParam it returns. An
    // exception from handler, or from a procedure run from the event loop, ends it and leaves.
    int RunMainLoop(std::function<void(const Message&)> handler);
    // A handler set outside RunMainLoop gets what waited for one from the event loop.
    void SetThreadMessageHandler(std::function<void(const Message&)> handler) override;

    // ---- WindowHost ----
    // The tables, and the program's icon for windows and boxes without their own.
    void SetResources(const ResourceTables& tables) override;
    void PostQuitMessage(int code) override;
    Point ScreenToClient(WindowHandle window, Point screen) override;
    Rect GetWindowRect(WindowHandle window) override;

    Rect GetClientRect(WindowHandle window) override;
    Point ClientToScreen(WindowHandle window, Point client) override;
    int GetSystemMetrics(int index) override;

    // Control state, titles and hit testing are the model's; asked from a game thread, they are
    // answered once the GUI thread has run what that thread posted before (as every answering
    // call).
    std::string GetWindowText(WindowHandle window) override;
    bool GetDlgItemText(WindowHandle dialog, int id, std::string* text) override;
    std::uint32_t IsDlgButtonChecked(WindowHandle dialog, int id) override;
    WindowHandle ChildWindowFromPoint(WindowHandle dialog, Point client) override;

    Point GetCursorPos() override;

    DrawingContext* GetWindowDc(WindowHandle window) override;
    void ReleaseWindowDc(WindowHandle window, DrawingContext* dc) override;
    bool WaitWhileServing(const std::function<bool()>& done, std::uint32_t timeoutMs) override;

    // ---- For tests and the GUI side ----
    // The top-level widget of a window or dialog, or a control's widget (GUI thread only).
    QWidget* WidgetOf(WindowHandle window);
    // The handle of the window a widget belongs to (the nearest one up its parents).
    WindowHandle HandleOf(const QWidget* widget);
    // The Qt menu shown for a menu handle, made on first use (GUI thread only).
    QMenu* QtMenuOf(MenuHandle menu);
    QMenuBar* QtMenuBarOf(WindowHandle window);

    // What the GUI thread keeps of a window, dialog or control (HostRecord.h).
    struct Widgets;

  private:
    friend class detail::InputFilter;
    friend class DialogWidget;
    friend class GameWindow;
    friend class QtHostView;

    // The widgets of a record (GUI thread only); an empty set once they are gone.
    Widgets& Gui(WindowHandle window);
    Widgets& Gui(const std::shared_ptr<Record>& record);
    // Serves the main thread's messages that are there, from the Qt event loop; an exception
    // from a procedure is kept in guiError_ for the loop that waits. Each post queues a serving
    // (all false), which takes no more messages than posts have been served: a message is
    // never taken before the GUI calls its thread made before posting it have run.
    void ServeMainThread(bool all);

    // A top-level window's widgets: a QMainWindow with its picture, menu bar, size and place.
    void BuildWindowWidgets(const std::shared_ptr<Record>& window, Rect frame);

    // Dialogs.
    // On the GUI thread: pumps Qt until the dialog ends; elsewhere the model's loop.
    std::intptr_t RunModalLoop(const std::shared_ptr<Record>& dialog) override;
    void BuildDialogWidgets(const std::shared_ptr<Record>& dialog, const DialogTemplate& t,
                            const std::vector<std::shared_ptr<Record>>& controls);
    QWidget* MakeDialogWidget(const std::shared_ptr<Record>& dialog, const DialogTemplate& t,
                              const QFont& font, const Rect& size);
    // A control's place, font fit, focus, picture and the messages its widget posts.
    void WireControl(const std::shared_ptr<Record>& dialog, const std::shared_ptr<Record>& control,
                     const ControlTemplate& c, QWidget* widget, const Rect& g);
    // The questions no answer given in advance took (QtHostBoxes.cpp, QtHostShell.cpp): a
    // QMessageBox or QFileDialog opened with open(), answering when it closes; the chosen path
    // (empty for a cancel); QDesktopServices on the GUI thread.
    int ShowBox(WindowHandle owner, const std::string& text, const std::string& caption,
                std::uint32_t style);
    std::string AskFile(const FileDialogRequest& request, bool save);
    bool OpenWithDesktop(const std::string& target);

    // GUI side of windows and menus.
    void ApplyShow(const std::shared_ptr<Record>& record, int command);
    void ApplyWindowFlags(const std::shared_ptr<Record>& record);
    void ApplyOuterSize(const std::shared_ptr<Record>& record, int cx, int cy);
    // A game window's fixed size: the client (its picture) exactly `client`, the window that
    // plus its menu bar, so the window manager offers no resizing and no maximise. Full
    // screen releases it while it lasts and fixes it again afterwards.
    void FixWindowSize(const std::shared_ptr<Record>& record, QSize client, int menuHeight);
    void ReleaseFixedSize(const std::shared_ptr<Record>& record);
    void ApplyMenuBar(WindowHandle window);
    // Opens a menu as a popup at a screen point, aligned by the TPM_ flags, for window.
    void ShowPopup(MenuHandle menu, std::uint32_t flags, QPoint at, WindowHandle window);
    // Tool windows (the toolbox) draw their own caption; see ToolWindow.h.
    static bool HasOwnCaption(const std::shared_ptr<Record>& record);
    // Windows owned by a window stay above it, with or without a window manager.
    void RaiseOwned(const std::shared_ptr<Record>& owner);
    void Raise(const std::shared_ptr<Record>& record, bool activate);
    void SyncMenu(MenuHandle menu);
    void OnMenuAboutToShow(MenuHandle menu);
    int MenuBarHeight(WindowHandle window, int clientWidth);
    QWidget* ClientWidget(const std::shared_ptr<Record>& record);
    void DestroyWidgets(WindowHandle window);
    void SetTextOnGui(const std::shared_ptr<Record>& record, const QString& text);
    void SetCheckOnGui(const std::shared_ptr<Record>& record, bool checked);
    // Shows what the model holds of a control (its text and check state).
    void ShowControlState(const std::shared_ptr<Record>& control);
    void InstallInputFilter();
    void RemoveInputFilter();

    // Input, GUI thread.
    bool FilterEvent(QObject* watched, QEvent* event);
    void OnWindowMoved(const std::shared_ptr<Record>& top, QWidget* widget);
    // Where a window or dialog is now, and its client area (origin on the screen, logical size).
    void ReportFrame(const std::shared_ptr<Record>& top, unsigned changes);
    bool OnDropEvent(const std::shared_ptr<Record>& top, QDropEvent* drop);
    bool OnWheel(const std::shared_ptr<Record>& top, QWheelEvent* wheel);
    bool OnMouse(const std::shared_ptr<Record>& record, const std::shared_ptr<Record>& top,
                 QWidget* widget, QMouseEvent* event);
    bool OnKey(const std::shared_ptr<Record>& top, QKeyEvent* key);

    QtHostView view_;
    std::mutex threadMutex_;          // guards guiError_
    std::exception_ptr guiError_;     // raised by a procedure run from the Qt event loop
    QEventLoop* mainLoop_ = nullptr;  // RunMainLoop's, while it runs (GUI thread)
    std::mutex postMutex_;            // guards postsToServe_ and the posts to the main thread
    long long postsToServe_ = 0;      // posts whose serving has yet to run
    long long mainCredit_ = 0;        // messages the servings run so far may still take (GUI)

    // GUI thread only.
    std::unordered_map<WindowHandle, std::unique_ptr<Widgets>> gui_;
    std::unique_ptr<Widgets> gone_;  // what Gui() answers for a record without widgets
    bool showingState_ = false;      // a control's widget is being given the model's state
    std::unordered_map<MenuHandle, QPointer<QMenu>> qmenus_;
    WindowHandle menuTarget_ = kNoWindow;
    std::unordered_map<WindowHandle, std::vector<QMetaObject::Connection>> barConnections_;
    std::unordered_map<ThreadId, QPointer<QWidget>> lastMouseWidget_;
    std::vector<QPointer<QWidget>> topWidgets_;  // every window and dialog made, for the end
    QObject* filter_ = nullptr;                  // the input filter on the application
};

}  // namespace kivo::platform::qt
