// What the run's host shows of its windows, for the logic tests: the latest frame presented
// into a window, the visible windows by title, the pointer's clip. Defined beside the host's
// side of the run (HostRun.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Types.h"
#include "tests/support/Picture.h"

namespace kivo::test {

// The latest frame presented into a window (a game window, a dialog's picture), and how many
// have been.
Picture LatestPicture(platform::WindowHandle window);
std::uint64_t FramesShown(platform::WindowHandle window);

// Visible top-level windows (dialogs included) with this title.
platform::WindowHandle VisibleWindowTitled(const std::string& title);
int VisibleWindowsTitled(const std::string& title);

// The screen rectangle the pointer is kept in, if any.
std::optional<platform::Rect> CursorClip();

}  // namespace kivo::test
