// How the game window hands mouse input to the current tool: the cursor in surface pixels,
// the two locks, and the fill-call-read-back protocol around each tool operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tools/Tools.h"

namespace kivo {

class PixelSurface;

// The toolbox's size box read as a signed 32-bit number: optional blanks and sign, then
// decimal digits only. Empty, non-numeric or out-of-range text reads as 0.
std::int32_t ReadSizeText(std::string_view text);

// Tool::Flags from the mouse keys held at a message.
constexpr std::int32_t ToolFlagsFor(bool leftButton, bool rightButton, bool shift) {
    return (rightButton ? ToolErase : 0) | (leftButton ? ToolLeftButton : 0) |
           (shift ? ToolFine : 0);
}

class ToolDriver {
  public:
    // Every event takes a position in surface pixels (window position divided by the scale),
    // the key flags of the message (ToolFlagsFor) and the number read from the size box.
    // A null tool only moves the cursor. The result, after Begin and Draw, is the clamped size
    // to write back into the size box when the tool changed it.
    //
    // A tool's Error propagates after the surface's drawing context has been released; the
    // locks and the cursor then keep their values from before the call.

    // A button went down: takes the position and begins a stroke there.
    std::optional<std::int32_t> Press(Tool* tool, PixelSurface& surface, std::int32_t x,
                                      std::int32_t y, std::int32_t flags, std::int32_t size);
    // The mouse moved: while drawing, draws from the previous point to the new one; otherwise
    // only takes the position.
    std::optional<std::int32_t> Move(Tool* tool, PixelSurface& surface, std::int32_t x,
                                     std::int32_t y, std::int32_t flags, std::int32_t size);
    // A button went up: ends the stroke at the current point; the release position is not taken.
    void Release(Tool* tool, PixelSurface& surface, std::int32_t flags, std::int32_t size);

    // The V and X keys hold the column and the row while they are down.
    void SetLockX(bool on) { lockX_ = on; }
    void SetLockY(bool on) { lockY_ = on; }
    // The window keeps the pointer on the locked column or row while these are set.
    bool LockX() const { return lockX_; }
    bool LockY() const { return lockY_; }
    std::int32_t CursorX() const { return cursorX_; }
    std::int32_t CursorY() const { return cursorY_; }
    // A button is held (between Press and Release).
    bool Drawing() const { return drawing_; }

  private:
    enum class Operation { Begin, Draw, End };

    // Takes a new position into the cursor, the locked coordinates left as they are.
    void TakePosition(std::int32_t x, std::int32_t y);
    std::optional<std::int32_t> Drive(Tool& tool, PixelSurface& surface, Operation operation,
                                      std::int32_t flags, std::int32_t size);

    std::int32_t cursorX_ = 0;
    std::int32_t cursorY_ = 0;
    bool lockX_ = false;
    bool lockY_ = false;
    bool drawing_ = false;
};

}  // namespace kivo
