// What the run's host shows of its windows and the player's hand on its controls, for the logic
// tests: the latest frame presented into a window, the visible windows by title, the pointer's
// clip, and clicks, typing and keys on a dialog's controls. Defined beside the host's side of
// the run (HostRun.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "tests/support/HostRun.h"
#include "tests/support/Picture.h"

namespace kivo::test {

// The latest frame presented into a window (a game window, a dialog's picture), and how many
// have been.
Picture LatestPicture(platform::WindowHandle window);
std::uint64_t FramesShown(platform::WindowHandle window);

// Whether a window is showing.
bool WindowShown(platform::WindowHandle window);

// How many visible top-level windows (dialogs included) have this title (VisibleWindowTitled,
// in HostRun.h, finds the newest).
int VisibleWindowsTitled(const std::string& title);

// The screen rectangle the pointer is kept in, if any.
std::optional<platform::Rect> CursorClip();

// The box over a single-size frame of a window where the host shows the paused hint, or an
// empty rectangle when it shows none.
platform::Rect HintArea(platform::WindowHandle window);

// A click on a dialog's control, as the player's: a check box or radio button changes its check
// as it does under the pointer, then the control notifies its dialog.
bool ClickControl(platform::WindowHandle dialog, int control);
// The control's text replaced, as the player types it.
bool TypeInto(platform::WindowHandle dialog, int control, const std::string& text);
// A key pressed and released while the control has the keyboard (vk a virtual-key code); control
// 0 is the dialog itself.
bool PressKeyIn(platform::WindowHandle dialog, int control, std::uint32_t vk);
// A press and release of the left button at a point of a control (its own coordinates), with the
// pointer there.
bool ClickControlAt(platform::WindowHandle dialog, int control, platform::Point at);
// The control's size on the screen.
platform::Point ControlSize(platform::WindowHandle dialog, int control);
// The text shown while the pointer rests on a window or control.
std::string ToolTipOf(platform::WindowHandle window);

// Whether a popup menu shown with TrackPopupMenu is showing; closes it as the player would
// (Escape), choosing nothing.
bool MenuShown(platform::MenuHandle menu);
void DismissMenu(platform::MenuHandle menu);

// The player chooses the item with that command from the window's menu bar (or from the popup
// last shown for it); false when it is not offered.
bool ChooseMenuItem(platform::WindowHandle window, int command);

// A key going down or up in a window, dialog or control, with kAccelControl, kAccelShift and
// kAccelAlt modifiers: the window's accelerator table translates it first.
bool PressKey(platform::WindowHandle window, std::uint32_t vk, unsigned modifiers, bool down,
              bool repeat = false);
// A mouse message at a client point of a window (MK_* keys), as the pointer gives it.
bool MouseAt(platform::WindowHandle window, std::uint32_t message, std::uintptr_t keys,
             platform::Point client);

// Files dropped on a window, as the player drops them from a file manager; false when the window
// takes no files.
bool DropFiles(platform::WindowHandle window, const std::vector<std::string>& paths);

// Runs act once, on a thread of its own, as soon as a window with this title shows: also while
// the main thread is inside a modal dialog's loop.
void OnceShown(const std::string& title, std::function<void(platform::WindowHandle)> act);
// Waits for the helpers OnceShown started to end; the run calls it after the last test.
void FinishHostLooks();

}  // namespace kivo::test
