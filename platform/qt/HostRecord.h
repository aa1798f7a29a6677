// What the Qt window host keeps beside the model's record of a window, dialog or control: its
// widgets and where its own moves put it. Private to platform/qt.
#pragma once

#include <QButtonGroup>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "platform/host/WindowRecord.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::platform::qt {

using host::kProposedMove;
using host::kUserMovedMsg;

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

struct QtWindowHost::Widgets {
    QPointer<QWidget> widget;            // top-level widget, or the control
    QPointer<PictureWidget> picture;     // the client picture of a game window or dialog
    QPointer<QButtonGroup> group;        // a radio button's group
    OwnMoves ownMoves;                   // where our own recent moves put a window
    int clientTop = 0;                   // a tool window's own caption strip above its client area
    std::vector<WindowHandle> controls;  // a dialog's controls, whose widgets go with it
};

}  // namespace kivo::platform::qt
