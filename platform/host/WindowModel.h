// The window host's model: window records and classes, message routing to window and dialog
// procedures, the dialog manager (controls, their text and check state, radio groups, tab and
// default-button handling), menus and accelerators. It knows how the program's windows behave
// and shows them through a HostView; a backend hands it the user's input through the input
// calls below, which become the same messages on the owning thread's queue.
//
// Threads: the thread that creates a window or dialog owns it; its procedure runs there, from
// that thread's loop or from direct calls on it. The tables are guarded by one lock that is never
// held while a procedure or the view runs.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/host/HostCommon.h"
#include "platform/host/HostView.h"
#include "platform/host/MenuModel.h"
#include "platform/host/Templates.h"

namespace kivo::platform::host {

// The accelerator command for a key with modifiers (kAccelControl ...), or -1.
int FindAccelerator(const std::vector<Accelerator>& table, std::uint32_t vk,
                    std::uint32_t modifiers);

// The answer of a message box closed without a button: what Escape means for its buttons
// (OK for an OK box, No for Yes/No, Cancel otherwise).
int DefaultBoxAnswer(std::uint32_t style);

class WindowModel : public HostCommon {
  public:
    enum class Kind { Top, Dialog, Control };

    // The view must outlive the model. Made on the main thread, which gets a queue of its own.
    explicit WindowModel(HostView& view);
    ~WindowModel() override;
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    ThreadId MainThread() const { return mainThread_; }

    // ---- WindowHost ----
    int MessageBox(WindowHandle owner, const char* text, const char* caption,
                   std::uint32_t style) override;
    bool PostMessage(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                     std::intptr_t lParam) override;
    std::intptr_t SendMessage(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    void PostQuitMessage(int code) override;
    Point ScreenToClient(WindowHandle window, Point screen) override;
    Rect GetWindowRect(WindowHandle window) override;
    std::int32_t SetWindowStyle(WindowHandle window, int index, std::int32_t value) override;
    MenuHandle GetMenu(WindowHandle window) override;
    bool SetMenu(WindowHandle window, MenuHandle menu) override;
    bool MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y) override;

    bool RegisterClass(const WindowClass& windowClass) override;
    WindowHandle CreateWindowEx(const CreateParams& params) override;
    bool DestroyWindow(WindowHandle window) override;
    bool IsWindow(WindowHandle window) override;
    bool ShowWindow(WindowHandle window, int command) override;
    bool UpdateWindow(WindowHandle window) override;
    bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase) override;
    bool SetWindowText(WindowHandle window, const char* text) override;
    std::string GetWindowText(WindowHandle window) override;
    Rect GetClientRect(WindowHandle window) override;
    Point ClientToScreen(WindowHandle window, Point client) override;
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    Rect AdjustWindowRect(WindowHandle window, Rect client, bool withMenu) override;
    bool EnableWindow(WindowHandle window, bool enable) override;
    bool IsWindowEnabled(WindowHandle window) override;
    bool SetForegroundWindow(WindowHandle window) override;
    bool SetFocus(WindowHandle window) override;
    std::intptr_t GetWindowLongPtr(WindowHandle window, int index) override;
    std::intptr_t SetWindowLongPtr(WindowHandle window, int index, std::intptr_t value) override;
    std::int32_t GetWindowStyle(WindowHandle window, int index) override;
    int GetSystemMetrics(int index) override;

    std::intptr_t DispatchMessage(const Message& message) override;
    std::intptr_t DefWindowProc(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                                std::intptr_t lParam) override;
    bool IsDialogMessage(WindowHandle dialog, const Message& message) override;
    bool TranslateAccelerator(WindowHandle window, AcceleratorHandle table,
                              const Message& message) override;
    bool UseAccelerators(WindowHandle window, AcceleratorHandle table) override;

    bool TrackPopupMenu(MenuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                        WindowHandle window) override;
    bool DrawMenuBar(WindowHandle window) override;

    WindowHandle CreateDialogParam(int templateId, WindowHandle owner, DialogProc proc,
                                   std::intptr_t param) override;
    std::intptr_t DialogBoxParam(int templateId, WindowHandle owner, DialogProc proc,
                                 std::intptr_t param) override;
    bool EndDialog(WindowHandle dialog, std::intptr_t result) override;
    WindowHandle GetDlgItem(WindowHandle dialog, int id) override;
    int GetDlgCtrlID(WindowHandle control) override;
    bool GetDlgItemText(WindowHandle dialog, int id, std::string* text) override;
    bool SetDlgItemText(WindowHandle dialog, int id, const char* text) override;
    bool CheckDlgButton(WindowHandle dialog, int id, std::uint32_t state) override;
    std::uint32_t IsDlgButtonChecked(WindowHandle dialog, int id) override;
    bool CheckRadioButton(WindowHandle dialog, int first, int last, int check) override;
    std::intptr_t SendDlgItemMessage(WindowHandle dialog, int id, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam) override;
    bool SetToolTip(WindowHandle window, const char* text) override;
    WindowHandle ChildWindowFromPoint(WindowHandle dialog, Point client) override;

    FileDialogResult GetOpenFileName(const FileDialogRequest& request) override;
    FileDialogResult GetSaveFileName(const FileDialogRequest& request) override;
    bool ShellOpen(WindowHandle owner, const std::string& target) override;

    bool DragAcceptFiles(WindowHandle window, bool accept) override;

    Point GetCursorPos() override;
    CursorHandle SetCursor(CursorHandle cursor) override;

    DrawingContext* GetWindowDc(WindowHandle window) override;
    void ReleaseWindowDc(WindowHandle window, DrawingContext* dc) override;
    bool WaitWhileServing(const std::function<bool()>& done, std::uint32_t timeoutMs) override;

    // ---- The main thread's loop ----
    // Thread messages posted to the main thread go to handler, when the main thread serves.
    // While no handler is set they wait in its queue, in order.
    virtual void SetThreadMessageHandler(std::function<void(const Message&)> handler);
    // On the main thread: takes its messages (window messages to their procedures, thread
    // messages to the handler) until done holds or timeoutMs passed; whether done held.
    bool ServeUntil(const std::function<bool()>& done, std::uint32_t timeoutMs);
    // On the main thread: takes the messages that are there now, as ServeUntil does; what is
    // posted meanwhile stays for the next call. With budget, at most *budget of them, each
    // taken counted off it.
    void ServePending(std::size_t* budget = nullptr);

    // ---- What the user did (any thread; each becomes messages to the owning thread) ----
    // A click on a control: a check box toggles, a radio button checks itself and clears its
    // group, a static without kNotify passes nothing. False when the control cannot take it.
    bool UserClick(WindowHandle control);
    // The user typed text into an edit: it replaces the edit's text (a digits-only edit keeps
    // the digits) and EN_CHANGE is posted.
    bool UserEdit(WindowHandle control, const std::string& text);
    // A key pressed (or released) in a window or dialog, with kAccelControl/Shift/Alt modifiers;
    // the window's accelerator table translates it first.
    bool UserKey(WindowHandle window, std::uint32_t vk, std::uint32_t modifiers, bool up,
                 bool repeat = false);
    // Whether the key is one of the accelerators of the window's table (which UserKey turns
    // into a command), so that a backend can keep it from its own shortcuts.
    bool IsAcceleratorKey(WindowHandle window, std::uint32_t vk, std::uint32_t modifiers);
    // The item with that command in the window's menu bar (or the popup last shown for it):
    // the menu opens (as UserMenuOpened) and the item is chosen. With menuOpen the user chose it
    // in a menu the backend shows, which told of its opening itself: only the command follows.
    bool UserMenuCommand(WindowHandle window, int command, bool menuOpen = false);
    // A menu the backend shows for window opened: a popup of its menu bar (bar its menu) or a
    // submenu (bar 0), at that position in the menu it opens from.
    bool UserMenuOpened(WindowHandle window, MenuHandle bar, MenuHandle popup, int position);
    // Mouse input in client coordinates (kept inside the clip rectangle); *posted, when given,
    // is where the message says the pointer is.
    bool UserMouse(WindowHandle window, std::uint32_t message, std::uintptr_t keys, Point client,
                   Point* posted = nullptr);
    // The wheel turned by delta over a window, the pointer at a screen point.
    bool UserWheel(WindowHandle window, std::uintptr_t keys, int delta, Point screen);
    bool UserClose(WindowHandle window);
    // The user moved the window to (x, y); the procedure may put it elsewhere.
    bool UserMove(WindowHandle window, std::int32_t x, std::int32_t y);
    // Where a window or dialog now is, as its view reports it (or the model, for a view that
    // reports nothing): frame is the outer rectangle on the screen, client the client area (its
    // origin on the screen, its size in client coordinates). Both are kept in the record;
    // WM_SIZE (the client's size, windows only) follows a resize, then WM_MOVE (the client's
    // origin) a move.
    enum FrameChange : unsigned { kClientResized = 1, kFrameMoved = 2 };
    bool UserFrameChanged(WindowHandle window, Rect frame, Rect client, unsigned changes);
    bool UserDrop(WindowHandle window, const std::vector<std::string>& paths);

    // ---- What the model holds (for views and tests) ----
    Kind KindOf(WindowHandle window);
    WindowHandle ParentOf(WindowHandle window);
    ControlKind ControlKindOf(WindowHandle control);
    bool IsVisible(WindowHandle window);
    std::vector<WindowHandle> Windows();  // top-level windows and dialogs, oldest first
    std::vector<WindowHandle> Controls(WindowHandle dialog);
    int TemplateOf(WindowHandle dialog);
    Rect ControlRect(WindowHandle control);  // in the dialog's client coordinates
    WindowHandle Focus();
    std::string ToolTipOf(WindowHandle window);
    struct Popup {
        MenuHandle menu = 0;
        WindowHandle window = kNoWindow;
        Point at;
    };
    std::optional<Popup> LastPopup();

    struct Record;

  protected:
    HostView& View() { return view_; }

    // For a backend's views of the records (its widgets are keyed by handle).
    std::shared_ptr<Record> Find(WindowHandle window);
    std::shared_ptr<Record> FindControl(WindowHandle dialog, int id);
    std::shared_ptr<Record> TopOf(const std::shared_ptr<Record>& record);
    // Every record, for a backend's own walks (a snapshot, taken under the lock).
    std::vector<std::shared_ptr<Record>> Records();
    bool PostInput(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                   std::intptr_t lParam);
    std::intptr_t CallProcedure(const std::shared_ptr<Record>& record, std::uint32_t id,
                                std::uintptr_t wParam, std::intptr_t lParam);
    // The place a SetWindowPos call asks for, once the procedure has seen it as
    // WM_WINDOWPOSCHANGING (on the owning thread, for windows and dialogs); the stays-on-top
    // state is taken from insertAfter into the record, *topmostChanged telling whether it was.
    WindowPos ProposedPosition(const std::shared_ptr<Record>& record, WindowHandle insertAfter,
                               std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                               std::uint32_t flags, bool* topmostChanged);
    // The place a move by the user to (x, y) = lParam halves ends at, once the procedure has
    // seen it as WM_WINDOWPOSCHANGING (the window keeps its size).
    WindowPos UserMoveProposal(const std::shared_ptr<Record>& record, std::intptr_t lParam);
    // The frame by which AdjustWindowRect grew a client to that outer size (the frame may come
    // or go before the size is applied: it is taken back to the client with these margins).
    std::optional<FrameMetrics> AdjustedFrame(WindowHandle window, std::int32_t cx,
                                              std::int32_t cy);
    // The nested loop of a modal dialog on the calling thread, until it ends; its result.
    virtual std::intptr_t RunModalLoop(const std::shared_ptr<Record>& dialog);
    // What a backend's own control widget now shows, taken into its record without telling the
    // view (the widget already shows it). A radio button checked clears the others of its group.
    void NoteControlText(WindowHandle control, const std::string& text);
    void NoteControlCheck(WindowHandle control, bool checked);
    // The control the backend's own focus is on (kNoWindow: none), taken into the model without
    // telling the view.
    void NoteFocus(WindowHandle control);

    // Where a dialog or box of cx x cy goes: centred over its owner's window as it is now, else
    // over the first visible window of the thread that asks, else on the work area; kept on the
    // screen. Asks the view and GetWindowRect without holding the lock.
    Rect PlaceCentred(WindowHandle owner, ThreadId thread, std::int32_t cx, std::int32_t cy);

  private:
    WindowHandle NewHandleLocked() { return nextHandle_++; }
    std::intptr_t DialogDefault(const std::shared_ptr<Record>& dialog, std::uint32_t id);
    std::intptr_t ControlMessage(const std::shared_ptr<Record>& control, std::uint32_t id,
                                 std::uintptr_t wParam, std::intptr_t lParam);
    void ForgetWindow(const std::shared_ptr<Record>& record);
    void MoveTo(const std::shared_ptr<Record>& record, std::int32_t x, std::int32_t y);
    // False for a thread message while no handler is set (it stays for later).
    bool RouteOnMain(const Message& message);

    // Dialogs.
    std::shared_ptr<Record> BuildDialog(int templateId, WindowHandle owner, DialogProc proc,
                                        bool modal);
    // Gives the dialog and its controls their handles and records, and publishes them together.
    void AddControls(const std::shared_ptr<Record>& dialog, const DialogTemplate& t,
                     DialogBaseUnits base);
    void InitDialog(const std::shared_ptr<Record>& dialog, std::intptr_t param);
    void SetCheckLocked(Record& control, bool checked);
    FileDialogResult FileDialog(const FileDialogRequest& request, bool save);
    bool UserDialogKey(const std::shared_ptr<Record>& dialog, std::uint32_t vk,
                       std::uint32_t modifiers);

    HostView& view_;
    const ThreadId mainThread_;
    std::mutex mutex_;  // guards the tables below (never held while a procedure runs)
    std::unordered_map<WindowHandle, std::shared_ptr<Record>> windows_;
    std::vector<WindowHandle> order_;  // top-level windows and dialogs, oldest first
    std::map<std::string, WindowClass> classes_;
    std::optional<Popup> popup_;
    Point cursorPos_;
    CursorHandle cursor_ = 0;
    WindowHandle focus_ = kNoWindow;
    WindowHandle nextHandle_ = 0x10000;
    std::function<void(const Message&)> threadHandler_;
};

}  // namespace kivo::platform::host
