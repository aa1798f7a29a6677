// A window host for surface tests: answers message boxes as told and records every call the
// display operations make on the window.
#pragma once

#include <string>
#include <vector>

#include "platform/ConsoleHost.h"

namespace kivo::test {

class RecordingHost : public platform::ConsoleHost {
  public:
    struct Box {
        platform::WindowHandle owner;
        std::string text;
        std::string caption;
        std::uint32_t style;
    };
    struct Sent {
        platform::WindowHandle window;
        std::uint32_t id;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };

    int MessageBox(platform::WindowHandle owner, const char* text, const char* caption,
                   std::uint32_t boxStyle) override {
        boxes.push_back({owner, text ? text : "", caption ? caption : "", boxStyle});
        return answer;
    }
    bool PostMessage(platform::WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                     std::intptr_t lParam) override {
        posted.push_back({window, id, wParam, lParam});
        return true;
    }
    std::intptr_t SendMessage(platform::WindowHandle window, std::uint32_t id,
                              std::uintptr_t wParam, std::intptr_t lParam) override {
        sent.push_back({window, id, wParam, lParam});
        return 0;
    }
    void PostQuitMessage(int code) override { quits.push_back(code); }
    platform::Point ScreenToClient(platform::WindowHandle, platform::Point p) override {
        return {p.x - clientOrigin.x, p.y - clientOrigin.y};
    }
    platform::Rect GetWindowRect(platform::WindowHandle) override { return windowRect; }
    std::int32_t SetWindowStyle(platform::WindowHandle, int index, std::int32_t value) override {
        ++windowChanges;
        std::int32_t& slot = index == platform::GWL_STYLE ? style : exStyle;
        const std::int32_t old = slot;
        slot = value;
        return old;
    }
    platform::MenuHandle GetMenu(platform::WindowHandle) override { return menu; }
    bool SetMenu(platform::WindowHandle, platform::MenuHandle m) override {
        ++windowChanges;
        menu = m;
        return true;
    }
    bool MoveWindow(platform::WindowHandle, std::int32_t x, std::int32_t y) override {
        moves.push_back({x, y});
        windowRect.right += x - windowRect.left;
        windowRect.bottom += y - windowRect.top;
        windowRect.left = x;
        windowRect.top = y;
        return true;
    }

    int answer = platform::IDNO;
    platform::Point clientOrigin{};
    platform::Rect windowRect{100, 50, 756, 580};
    std::int32_t style = 0x00CF0000;
    std::int32_t exStyle = 0x00000100;
    platform::MenuHandle menu = 0x1234;

    std::vector<Box> boxes;
    std::vector<Sent> posted;
    std::vector<Sent> sent;
    std::vector<int> quits;
    std::vector<platform::Point> moves;
    int windowChanges = 0;  // style and menu changes
};

// Installs a host for the life of the object.
class ScopedHost {
  public:
    explicit ScopedHost(platform::WindowHost* host) { platform::InstallHost(host); }
    ~ScopedHost() { platform::InstallHost(nullptr); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;
};

}  // namespace kivo::test
