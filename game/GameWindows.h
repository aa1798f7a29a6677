// A game's windows: the game window with its menus and accelerators, the toolbox beside it,
// the dialogs it has open, and how the window shows the playfield.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace kivo {

inline constexpr const char* kMainWindowClass = "MainWndClass";

struct GameWindows {
    platform::WindowHandle Window = platform::kNoWindow;
    platform::MenuHandle Menu = 0;
    platform::MenuHandle ContextMenu = 0;
    platform::MenuHandle QuickLoadMenu = 0;
    // The "Examples" submenu and the examples' paths, by entry (command::kFirstExample + index).
    platform::MenuHandle ExamplesMenu = 0;
    std::vector<std::string> ExamplePaths;
    platform::AcceleratorHandle Accelerators = 0;

    // The modeless dialogs (one of each at a time) and the calibration notice.
    platform::WindowHandle CountDialog = platform::kNoWindow;
    platform::WindowHandle ColoursDialog = platform::kNoWindow;
    platform::WindowHandle CalibrationDialog = platform::kNoWindow;

    // The toolbox, docked to a side of the window at an offset along it.
    platform::WindowHandle Toolbox = platform::kNoWindow;
    std::int32_t ToolboxDockSide = 1;
    std::int32_t ToolboxDockOffset = 0;
    // The window places the toolbox itself (WM_MOVE): the toolbox's own move hook must not take
    // that placement for a drag by the player.
    bool PlacingToolbox = false;

    // Client pixels per playfield pixel in a window (1 or 2, "Double Size").
    std::int32_t Scale = 1;
    // The display mode (screen width, height, bits per pixel) at the last WM_DISPLAYCHANGE, or at
    // the first message of the window: a real change of it is given time to settle.
    struct DisplayMode {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t bpp = 0;
        bool operator==(const DisplayMode&) const = default;
    };
    std::optional<DisplayMode> DisplaySeen;
};

}  // namespace kivo
