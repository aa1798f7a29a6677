// One window, dialog or control as the Qt window host keeps it. Private to platform/qt.
#pragma once

#include <QButtonGroup>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "platform/qt/QtWindowHost.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::platform::qt {

// A private message: the user moved a dialog to (x, y) = lParam halves; routed as
// WM_WINDOWPOSCHANGING so the dialog procedure may move it elsewhere.
inline constexpr std::uint32_t kUserMovedMsg = 0xBFF0;
// kUserMovedMsg's wParam when the position is only proposed (a drag by the window's own
// caption): the window goes where the procedure says, also when it says nothing new.
inline constexpr std::uintptr_t kProposedMove = 1;

// Where our own recent moves put a window. A move event at one of them is ours, also when it
// arrives late, after a later move was already asked for (a window manager reports each one in
// turn, so Qt may briefly believe an older place); anything else is a move by the user or the
// window manager. Place() is where the window really is: our last move, or the last move
// that was not ours.
class OwnMoves {
  public:
    void Add(QPoint at) {
        if (moves_.size() == kKept) moves_.erase(moves_.begin());
        moves_.push_back(at);
        place_ = at;
    }
    bool Take(QPoint at) const {
        return std::find(moves_.begin(), moves_.end(), at) != moves_.end();
    }
    void MovedElsewhere(QPoint at) { place_ = at; }
    std::optional<QPoint> Place() const { return place_; }

  private:
    static constexpr std::size_t kKept = 8;
    std::vector<QPoint> moves_;
    std::optional<QPoint> place_;
};

struct QtWindowHost::Record {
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
    bool foreground = false;  // a dialog brought to the foreground when it is shown
    // A dialog with no control that takes the keyboard (a notice): shown and raised, never
    // given the focus.
    bool noActivate = false;

    std::atomic<std::intptr_t> slot0{0};
    std::atomic<std::intptr_t> user{0};
    std::atomic<std::uint32_t> style{0};
    std::atomic<std::uint32_t> exStyle{0};
    std::atomic<MenuHandle> menu{0};
    std::atomic<AcceleratorHandle> accel{0};
    std::atomic<bool> visible{false};
    std::atomic<bool> enabled{true};
    std::atomic<bool> topmost{false};
    std::atomic<bool> destroying{false};
    std::atomic<bool> ended{false};
    std::atomic<std::intptr_t> result{0};
    std::atomic<bool> paintPending{false};
    std::atomic<bool> modal{false};

    // GUI thread only.
    QPointer<QWidget> widget;         // top-level widget, or the control
    QPointer<PictureWidget> picture;  // the client picture of a game window or dialog
    QPointer<QButtonGroup> group;     // a radio button's group
    OwnMoves ownMoves;                // where our own recent moves put a window
    int clientTop = 0;                // a tool window's own caption strip above its client area
};

}  // namespace kivo::platform::qt
