// A game's tools: the drawing tools of the toolbox, Pour and Drain, the current one, and the
// mouse state that drives it.
#pragma once

#include <cstdint>

#include "tools/ToolDriver.h"
#include "tools/Tools.h"

namespace kivo {

// A toolbox tool that pours molecules onto the empty pixels of a disc, or drains those in it.
struct LiquidTool {
    enum class Action { Pour, Drain };
    Action action;
    std::int32_t Size;  // the disc's diameter
};

struct GameTools {
    Tool* CurrentTool = nullptr;
    LineTool Line;
    CapTool Cap;
    UpPumpTool UpPump;
    LeftPumpTool LeftPump;
    RightPumpTool RightPump;
    FilterTool Filter;
    LightFilterTool LightFilter;
    NormalFilterTool NormalFilter;
    // Pour and Drain: not drawing tools (they move molecules, not paint); the current one, if any,
    // instead of CurrentTool. Each keeps its own disc diameter for the size box.
    LiquidTool Pour{LiquidTool::Action::Pour, 9};
    LiquidTool Drain{LiquidTool::Action::Drain, 15};
    LiquidTool* CurrentLiquid = nullptr;

    // The mouse: the cursor in playfield pixels, the V and X keys' locks, a stroke under way.
    std::int32_t CursorX = 0;
    std::int32_t CursorY = 0;
    bool LockX = false;
    bool LockY = false;
    bool Drawing = false;
    // Feeds mouse input to CurrentTool (cursor, locks, the fill-call-read-back protocol).
    ToolDriver Driver;
};

}  // namespace kivo
