// The host of a process without windows: boxes go to standard error, questions answer No.
#pragma once

#include <cstdio>

#include "platform/WindowHost.h"

namespace kivo::platform {

class ConsoleHost : public WindowHost {
  public:
    int MessageBox(WindowHandle owner, const char* text, const char* caption,
                   std::uint32_t style) override;
    bool PostMessage(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {
        return false;
    }
    std::intptr_t SendMessage(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {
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

inline int ConsoleHost::MessageBox(WindowHandle owner, const char* text, const char* caption,
                                   std::uint32_t style) {
    const AutoAnswers::Asked asked{AutoAnswers::Asked::Kind::MessageBox, caption ? caption : "",
                                   text ? text : "", style, owner};
    if (auto answer = TheAutoAnswers().TakeBox(asked)) return *answer;
    std::fprintf(stderr, "%s %s\n", caption ? caption : "", text ? text : "");
    return (style & MB_YESNO) ? IDNO : IDOK;
}

inline WindowHost& TheConsoleHost() {
    static ConsoleHost console;
    return console;
}

}  // namespace kivo::platform
