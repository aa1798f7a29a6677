// The window host: everything visible that the system asks of the windowing system.
// A backend (Qt, or a recording one in tests) implements it; the system reaches the installed
// one through Host(). Without an installed backend, a console host answers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/Types.h"

namespace kivo::platform {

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
    virtual std::intptr_t SendMessage(WindowHandle window, std::uint32_t id,
                                      std::uintptr_t wParam, std::intptr_t lParam) = 0;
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
};

inline constexpr int GWL_STYLE = 0;
inline constexpr int GWL_EXSTYLE = 1;

// Answers on the console: boxes go to standard error and questions answer No.
class ConsoleHost : public WindowHost {
public:
    int MessageBox(WindowHandle, const char* text, const char* caption,
                   std::uint32_t style) override {
        std::fprintf(stderr, "%s %s\n", caption ? caption : "", text ? text : "");
        return (style & MB_YESNO) ? IDNO : IDOK;
    }
    bool PostMessage(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {
        return false;
    }
    std::intptr_t SendMessage(WindowHandle, std::uint32_t, std::uintptr_t,
                              std::intptr_t) override {
        return 0;
    }
    void PostQuitMessage(int) override {}
    Point ScreenToClient(WindowHandle, Point p) override { return p; }
    Rect GetWindowRect(WindowHandle) override { return {}; }
    std::int32_t SetWindowStyle(WindowHandle, int, std::int32_t) override { return 0; }
    MenuHandle GetMenu(WindowHandle) override { return 0; }
    bool SetMenu(WindowHandle, MenuHandle) override { return true; }
    bool MoveWindow(WindowHandle, std::int32_t, std::int32_t) override { return true; }
};

namespace detail {
inline WindowHost*& InstalledHost() {
    static WindowHost* host = nullptr;
    return host;
}
}  // namespace detail

// The installed host, or the console host when none is installed.
inline WindowHost& Host() {
    static ConsoleHost console;
    WindowHost* h = detail::InstalledHost();
    return h ? *h : console;
}
// Installs a host for the process (nullptr returns to the console host). Call before threads start.
inline void InstallHost(WindowHost* host) { detail::InstalledHost() = host; }

}  // namespace kivo::platform
