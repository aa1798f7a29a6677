// One window, dialog or control as the window model keeps it. Private to platform/host.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/ControlKinds.h"
#include "platform/host/WindowModel.h"

namespace kivo::platform::host {

// A private message: the user moved a window to (x, y) = lParam halves; routed as
// WM_WINDOWPOSCHANGING so the procedure may put it elsewhere.
inline constexpr std::uint32_t kUserMovedMsg = 0xBFF0;
// kUserMovedMsg's wParam when the position is only proposed (a drag by the window's own
// caption): the window goes where the procedure says, also when it says nothing new.
inline constexpr std::uintptr_t kProposedMove = 1;

struct WindowModel::Record {
    WindowHandle handle = kNoWindow;
    Kind kind = Kind::Top;
    ThreadId owner = kNoThread;
    WindowHandle parent = kNoWindow;  // a control's dialog; a window's or dialog's owner
    int id = 0;                       // control id
    ControlKind controlKind = ControlKind::StaticText;
    std::uint32_t controlStyle = 0;
    int templateId = 0;
    WindowProc proc;                     // window procedure (top) or dialog procedure (dialog)
    std::vector<WindowHandle> controls;  // a dialog's, in template order
    int defaultId = IDOK;
    int radioGroup = 0;       // radio buttons of one group share a number (0: none)
    bool foreground = false;  // a dialog brought to the foreground when it is shown
    bool noActivate = false;  // a dialog with no control that takes the keyboard
    int iconResource = 0;     // a window's class icon
    bool placed = false;      // a window created at a place of its own (else the desktop's)

    // Guarded by the model's lock.
    std::string text;  // title or control text
    std::string toolTip;
    bool checked = false;
    Rect frame;   // top-level: outer rectangle on the screen; control: in dialog client coordinates
    Rect client;  // top-level: the client area, its origin on the screen, its size in client
                  // coordinates
    // The outer size AdjustWindowRect last gave, and the frame it added to the client.
    std::optional<std::pair<Point, FrameMetrics>> adjusted;

    std::atomic<std::intptr_t> slot0{0};
    std::atomic<std::intptr_t> user{0};
    std::atomic<std::uint32_t> style{0};
    std::atomic<std::uint32_t> exStyle{0};
    std::atomic<MenuHandle> menu{0};
    std::atomic<AcceleratorHandle> accel{0};
    std::atomic<bool> visible{false};
    std::atomic<bool> hidden{false};  // a control hidden by ShowWindow(SW_HIDE)
    std::atomic<bool> enabled{true};
    std::atomic<bool> topmost{false};
    std::atomic<bool> destroying{false};
    std::atomic<bool> ended{false};
    std::atomic<std::intptr_t> result{0};
    std::atomic<bool> paintPending{false};
    std::atomic<bool> modal{false};
};

}  // namespace kivo::platform::host
