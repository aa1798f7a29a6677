// The window host: everything visible that the system asks of the windowing system.
// A backend (Qt, memory, or a recording one in tests) implements it; the system reaches the
// installed one through Host() (InstalledHost.h). Without an installed backend, a console host
// answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AutoAnswers.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "platform/WindowConstants.h"
#include "platform/host/Templates.h"

namespace kivo::platform {

class DrawingContext;

using CursorHandle = std::uintptr_t;
using DropHandle = std::uintptr_t;

// A window or dialog procedure: (window, message, wParam, lParam) -> result. Dialog procedures
// answer nonzero for a message they handled.
using WindowProc =
    std::function<std::intptr_t(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t)>;
using DialogProc = WindowProc;

// The window-position record of WM_WINDOWPOSCHANGING (lParam points at it).
struct WindowPos {
    WindowHandle window = kNoWindow;
    WindowHandle insertAfter = kNoWindow;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::uint32_t flags = 0;
};

// One menu item as read and inserted by position (the context menu copies the bar with it).
struct MenuItemInfo {
    std::uint32_t flags = MF_STRING;  // MF_SEPARATOR, MF_CHECKED, MF_GRAYED; MF_POPUP with submenu
    int id = 0;
    MenuHandle submenu = 0;  // shared, not copied
    std::uintptr_t data = 0;
    std::string text;  // "&" marks the mnemonic, "\t" comes before the shortcut text
};

struct FileFilter {
    std::string description;  // "Kivo Game files"
    std::string pattern;      // "*.kivogame"; several patterns separated by ';'
};

struct FileDialogRequest {
    WindowHandle owner = kNoWindow;
    std::vector<FileFilter> filters;
    int filterIndex = 1;           // 1-based, as the original platform counts
    std::string initialDirectory;  // empty: the current directory
    std::string fileName;          // proposed name (or path)
    std::size_t maxPath = 1024;    // the caller's buffer, NUL included
    std::string title;
    std::uint32_t flags = 0;       // OFN_*
    std::string defaultExtension;  // without the dot
};

struct FileDialogResult {
    bool chosen = false;  // false: closed without a file
    bool error = false;   // closed because of a failure (e.g. the path does not fit maxPath)
    std::string path;
};

class WindowHost {
  public:
    virtual ~WindowHost() = default;

    // A message box; returns IDOK, IDYES, IDNO, ... as pressed.
    virtual int MessageBox(WindowHandle owner, const char* text, const char* caption,
                           std::uint32_t style) = 0;

    // Posts a message to the queue of the thread that owns the window; false if it has none.
    virtual bool PostMessage(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
    // Delivers a message to the window's procedure and returns its result. From the owning
    // thread it is a direct call.
    virtual std::intptr_t SendMessage(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
    // Ends the calling thread's message loop with the given code.
    virtual void PostQuitMessage(int code) = 0;

    // Window geometry and style, as the full-screen switch needs them.
    virtual Point ScreenToClient(WindowHandle window, Point screen) = 0;
    virtual Rect GetWindowRect(WindowHandle window) = 0;
    // Sets the style (index 0) or extended style (index 1) and returns the old value.
    virtual std::int32_t SetWindowStyle(WindowHandle window, int index, std::int32_t value) = 0;
    virtual MenuHandle GetMenu(WindowHandle window) = 0;
    virtual bool SetMenu(WindowHandle window, MenuHandle menu) = 0;
    // Moves the window's top-left corner to (x, y) without resizing or activating it.
    virtual bool MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y) = 0;
    // ---- Everything below has a default that fails quietly (a host without windows). ----

    // The program's menus, accelerator tables and dialog templates, looked up by resource id
    // (handed over at start-up, before windows are made).
    virtual void SetResources(const ResourceTables&) {}

    // Window classes and windows. A class names the procedure of its windows and the menu
    // resource they get when created without one.
    struct WindowClass {
        std::string name;
        WindowProc proc;
        int menuResource = 0;
        int iconResource = 0;
    };
    struct CreateParams {
        std::uint32_t exStyle = 0;
        std::string className;
        std::string title;
        std::uint32_t style = 0;
        std::int32_t x = CW_USEDEFAULT, y = CW_USEDEFAULT;
        std::int32_t width = CW_USEDEFAULT, height = CW_USEDEFAULT;  // outer size
        WindowHandle owner = kNoWindow;
        MenuHandle menu = 0;  // 0: the class menu
    };
    virtual bool RegisterClass(const WindowClass&) { return false; }
    // Creates a top-level window owned by the calling thread: its messages go to that thread's
    // queue. kNoWindow on failure.
    virtual WindowHandle CreateWindowEx(const CreateParams&) { return kNoWindow; }
    // Destroys the window with its dialogs and controls; WM_DESTROY reaches their procedures
    // when called on the owning thread.
    virtual bool DestroyWindow(WindowHandle) { return false; }
    virtual bool IsWindow(WindowHandle) { return false; }
    // Returns whether the window was visible before.
    virtual bool ShowWindow(WindowHandle, int /*command*/) { return false; }
    // Sends WM_PAINT to the window's procedure now (owning thread).
    virtual bool UpdateWindow(WindowHandle) { return false; }
    // Marks the client area for repainting: a WM_PAINT is posted unless one is waiting.
    virtual bool InvalidateRect(WindowHandle, const Rect* /*rect*/, bool /*erase*/) {
        return false;
    }
    virtual bool SetWindowText(WindowHandle, const char*) { return false; }
    virtual std::string GetWindowText(WindowHandle) { return {}; }
    virtual Rect GetClientRect(WindowHandle) { return {}; }
    virtual Point ClientToScreen(WindowHandle, Point client) { return client; }
    // Position (outer top-left) and outer size, as flags allow; insertAfter HWND_TOPMOST or
    // HWND_NOTOPMOST changes the stays-on-top state unless SWP_NOZORDER.
    virtual bool SetWindowPos(WindowHandle, WindowHandle /*insertAfter*/, std::int32_t,
                              std::int32_t, std::int32_t, std::int32_t, std::uint32_t /*flags*/) {
        return false;
    }
    // The outer rectangle a window needs around a client rectangle, for its current frame and
    // with or without its menu bar.
    virtual Rect AdjustWindowRect(WindowHandle, Rect client, bool /*withMenu*/) { return client; }
    // Returns whether the window was disabled before.
    virtual bool EnableWindow(WindowHandle, bool) { return false; }
    virtual bool IsWindowEnabled(WindowHandle) { return false; }
    virtual bool SetForegroundWindow(WindowHandle) { return false; }
    virtual bool SetFocus(WindowHandle) { return false; }
    // Window data slots (GWLP_USERDATA0, DWLP_USER); Set returns the old value.
    virtual std::intptr_t GetWindowLongPtr(WindowHandle, int /*index*/) { return 0; }
    virtual std::intptr_t SetWindowLongPtr(WindowHandle, int /*index*/, std::intptr_t) { return 0; }
    virtual std::int32_t GetWindowStyle(WindowHandle, int /*index*/) { return 0; }
    virtual int GetSystemMetrics(int) { return 0; }

    // Message routing, on the thread that owns the window.
    // Calls the procedure of the message's window; returns its result (0 for thread messages
    // and windows that are gone).
    virtual std::intptr_t DispatchMessage(const Message&) { return 0; }
    // The default handling: WM_CLOSE destroys the window; everything else answers 0.
    virtual std::intptr_t DefWindowProc(WindowHandle, std::uint32_t, std::uintptr_t,
                                        std::intptr_t) {
        return 0;
    }
    // When the message belongs to the dialog (the dialog itself or one of its controls), hands
    // it to the dialog procedure with the dialog's default handling and answers true.
    virtual bool IsDialogMessage(WindowHandle /*dialog*/, const Message&) { return false; }
    // Key strokes are translated into commands on the GUI side, before a focused control sees
    // them, for every window that uses a table (UseAccelerators); they arrive as WM_COMMAND
    // with notification 1 addressed to that window. This answers true for such a command of
    // this table meant for window (or one of its controls) and passes it to window's procedure.
    virtual bool TranslateAccelerator(WindowHandle /*window*/, AcceleratorHandle, const Message&) {
        return false;
    }
    virtual AcceleratorHandle LoadAccelerators(int /*resourceId*/) { return 0; }
    // Key strokes in the window (and in its controls) are matched against table from now on; 0
    // stops it.
    virtual bool UseAccelerators(WindowHandle, AcceleratorHandle) { return false; }

    // Menus. A menu may be the submenu of several items (the context menu shares the bar's
    // popups); destroying a menu destroys the submenus that no other menu still uses.
    virtual MenuHandle LoadMenu(int /*resourceId*/) { return 0; }
    virtual MenuHandle CreateMenu() { return 0; }
    virtual MenuHandle CreatePopupMenu() { return 0; }
    virtual bool DestroyMenu(MenuHandle) { return false; }
    virtual bool IsMenu(MenuHandle) { return false; }
    // -1 for a menu that does not exist.
    virtual int GetMenuItemCount(MenuHandle) { return -1; }
    virtual bool GetMenuItemInfo(MenuHandle, int /*position*/, MenuItemInfo*) { return false; }
    virtual bool InsertMenuItem(MenuHandle, int /*position*/, const MenuItemInfo&) { return false; }
    virtual bool AppendMenu(MenuHandle, std::uint32_t /*flags*/, int /*idOrSubmenu*/,
                            const char* /*text*/) {
        return false;
    }
    // By command id (searching submenus) or, with MF_BYPOSITION, by position. The submenu of a
    // removed item stays alive.
    virtual bool RemoveMenu(MenuHandle, int /*item*/, std::uint32_t /*flags*/) { return false; }
    virtual MenuHandle GetSubMenu(MenuHandle, int /*position*/) { return 0; }
    virtual int GetMenuItemID(MenuHandle, int /*position*/) { return -1; }
    // Previous state (MF_CHECKED or MF_UNCHECKED), or -1 when the item does not exist.
    virtual int CheckMenuItem(MenuHandle, int /*item*/, std::uint32_t /*flags*/) { return -1; }
    // Greys (MF_GRAYED) or enables (MF_ENABLED) an item, by command or position as for
    // CheckMenuItem. Previous state (MF_GRAYED or MF_ENABLED), or -1 when the item does not exist.
    virtual int EnableMenuItem(MenuHandle, int /*item*/, std::uint32_t /*flags*/) { return -1; }
    // The item's text (by command, searching submenus); false when there is no such item.
    virtual bool GetMenuString(MenuHandle, int /*item*/, std::uint32_t /*flags*/, std::string*) {
        return false;
    }
    // Makes submenu the submenu of the item with that command id.
    virtual bool SetMenuItemSubMenu(MenuHandle, int /*commandId*/, MenuHandle /*submenu*/) {
        return false;
    }
    // Shows the popup at a screen point and returns at once; the chosen command is posted to
    // window as WM_COMMAND (notification 0).
    virtual bool TrackPopupMenu(MenuHandle, std::uint32_t /*flags*/, std::int32_t, std::int32_t,
                                WindowHandle) {
        return false;
    }
    virtual bool DrawMenuBar(WindowHandle) { return false; }

    // Dialogs from templates. The procedure runs on the calling thread: WM_INITDIALOG (wParam
    // the first control, lParam param) before the call returns, later messages through the
    // thread's loop (IsDialogMessage).
    virtual WindowHandle CreateDialogParam(int /*templateId*/, WindowHandle /*owner*/, DialogProc,
                                           std::intptr_t /*param*/) {
        return kNoWindow;
    }
    // Runs a nested loop on the calling thread until EndDialog; the owner is disabled
    // meanwhile. -1 when the dialog cannot be made.
    virtual std::intptr_t DialogBoxParam(int /*templateId*/, WindowHandle /*owner*/, DialogProc,
                                         std::intptr_t /*param*/) {
        return -1;
    }
    virtual bool EndDialog(WindowHandle, std::intptr_t /*result*/) { return false; }
    virtual WindowHandle GetDlgItem(WindowHandle, int /*id*/) { return kNoWindow; }
    virtual int GetDlgCtrlID(WindowHandle) { return 0; }
    virtual std::int32_t GetDlgItemInt(WindowHandle, int, bool* ok, bool /*isSigned*/) {
        if (ok) *ok = false;
        return 0;
    }
    virtual bool SetDlgItemInt(WindowHandle, int, std::int32_t, bool /*isSigned*/) { return false; }
    virtual bool GetDlgItemText(WindowHandle, int, std::string*) { return false; }
    virtual bool SetDlgItemText(WindowHandle, int, const char*) { return false; }
    virtual bool CheckDlgButton(WindowHandle, int, std::uint32_t /*state*/) { return false; }
    virtual std::uint32_t IsDlgButtonChecked(WindowHandle, int) { return BST_UNCHECKED; }
    // Checks check and clears the others of first..last.
    virtual bool CheckRadioButton(WindowHandle, int /*first*/, int /*last*/, int /*check*/) {
        return false;
    }
    // BM_GETCHECK, BM_SETCHECK, WM_SETTEXT (lParam a const char*), WM_GETTEXTLENGTH.
    virtual std::intptr_t SendDlgItemMessage(WindowHandle, int, std::uint32_t, std::uintptr_t,
                                             std::intptr_t) {
        return 0;
    }
    // The text shown while the pointer rests on a window or control (empty: none).
    virtual bool SetToolTip(WindowHandle, const char* /*text*/) { return false; }
    // The control of the dialog at a client point, the dialog itself when none is there.
    virtual WindowHandle ChildWindowFromPoint(WindowHandle dialog, Point) { return dialog; }

    // File dialogs; they wait for the user on the calling thread, never on the GUI thread.
    virtual FileDialogResult GetOpenFileName(const FileDialogRequest&) { return {}; }
    virtual FileDialogResult GetSaveFileName(const FileDialogRequest&) { return {}; }

    // Opens a document (a local path) or an absolute URL with the desktop's default action;
    // false when nothing could open it. Without a desktop, only a waiting answer opens anything.
    virtual bool ShellOpen(WindowHandle owner, const std::string& target) {
        const AutoAnswers::Asked asked{AutoAnswers::Asked::Kind::ShellOpen, "", target, 0, owner};
        return Answers().TakeShell(asked).value_or(false);
    }

    // Dropped files: WM_DROPFILES carries a drop handle in wParam.
    virtual bool DragAcceptFiles(WindowHandle, bool) { return false; }
    virtual int DragQueryFileCount(DropHandle) { return 0; }
    virtual bool DragQueryFile(DropHandle, int /*index*/, std::string*) { return false; }
    virtual void DragFinish(DropHandle) {}

    // The cursor. ClipCursor keeps the pointer of mouse messages inside a screen rectangle
    // (null frees it).
    virtual bool ClipCursor(const Rect*) { return false; }
    virtual Point GetCursorPos() { return {}; }
    virtual CursorHandle LoadCursor(int /*resourceId*/) { return 0; }
    // Shows cursor over the control that the calling thread's last mouse message came from;
    // returns the previous one.
    virtual CursorHandle SetCursor(CursorHandle) { return 0; }

    // Drawing contexts of a window, for presenting frames. BeginPaint/EndPaint bracket WM_PAINT.
    virtual DrawingContext* GetWindowDc(WindowHandle) { return nullptr; }
    virtual void ReleaseWindowDc(WindowHandle, DrawingContext*) {}
    virtual DrawingContext* BeginPaint(WindowHandle window) { return GetWindowDc(window); }
    virtual void EndPaint(WindowHandle window, DrawingContext* dc) { ReleaseWindowDc(window, dc); }

    // Waits at most timeoutMs for done() to hold while window-host calls go on being served;
    // true when it held. For the main thread waiting for a game thread to end.
    virtual bool WaitWhileServing(const std::function<bool()>& done, std::uint32_t timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The answers that stand in for the user (tests, headless runs).
    AutoAnswers& Answers() { return TheAutoAnswers(); }
};

}  // namespace kivo::platform

// Host() and InstallHost(), for every user of the interface.
#include "platform/InstalledHost.h"
