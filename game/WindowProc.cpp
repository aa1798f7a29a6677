// The game window's procedure: painting, the toolbox beside the window, display changes, the
// mouse driving the current tool, keys, the context menu and dropped files. The commands of the
// game menu are in MenuCommands.cpp.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "core/Error.h"
#include "game/Game.h"
#include "game/Names.h"
#include "platform/Clock.h"
#include "platform/DisplayDriver.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;

// A display mode switch is given this long to settle before the display is rebuilt.
constexpr std::uint32_t kDisplaySettleMs = 3000;

// The display mode as the surface's display object reports it.
Game::DisplayMode CurrentDisplayMode(PixelSurface& surface) {
    Game::DisplayMode mode;
    platform::SurfaceDesc desc{};
    if (surface.DisplayObject && !platform::Failed(surface.DisplayObject->GetDisplayMode(&desc))) {
        mode.width = static_cast<std::int32_t>(desc.width);
        mode.height = static_cast<std::int32_t>(desc.height);
    }
    mode.bpp = platform::Display().DisplayBitsPerPixel();
    return mode;
}

// ---- The mouse ----

// The number in the toolbox's size box; 0 when it holds none.
std::int32_t ReadToolSize(Game& game) {
    bool ok = false;
    const std::int32_t size =
        Host().GetDlgItemInt(game.Toolbox, control::toolbox::kSizeBox, &ok, true);
    return ok ? size : 0;
}

void WriteToolSize(Game& game, std::int32_t size) {
    if (!Host().SetDlgItemInt(game.Toolbox, control::toolbox::kSizeBox, size, true))
        throw Error(kSource, __LINE__, nullptr);
}

struct MouseEvent {
    std::int32_t x = 0;  // in surface pixels
    std::int32_t y = 0;
    std::int32_t flags = 0;  // ToolErase, ToolLeftButton, ToolFine
};

// Windowed, the client area is the playfield times Scale, so every position lies on it. In the
// emulated full screen the playfield may have bars beside it, whose positions lie outside (before
// it they are negative): those are kept to the playfield's nearest edge, so that a press on a bar
// does not start a stroke from the far side of the playfield.
MouseEvent ReadMouse(const Game& game, std::uintptr_t wParam, std::intptr_t lParam) {
    const auto width = static_cast<std::int32_t>(game.Surface->Width);
    const auto height = static_cast<std::int32_t>(game.Surface->Height);
    MouseEvent event;
    const int scale = game.ShownScale();
    event.x = std::clamp(platform::LoSigned(lParam) / scale, 0, std::max(0, width - 1));
    event.y = std::clamp(platform::HiSigned(lParam) / scale, 0, std::max(0, height - 1));
    event.flags =
        ToolFlagsFor((wParam & platform::MK_LBUTTON) != 0, (wParam & platform::MK_RBUTTON) != 0,
                     (wParam & platform::MK_SHIFT) != 0);
    return event;
}

// The driver keeps the cursor and the locks while it drives the tool; the game's fields show
// them (the V and X keys set the game's locks).
void LocksToDriver(Game& game) {
    game.Driver.SetLockX(game.LockX);
    game.Driver.SetLockY(game.LockY);
}

void DriverToFields(Game& game) {
    game.LockX = game.Driver.LockX();
    game.LockY = game.Driver.LockY();
    game.CursorX = game.Driver.CursorX();
    game.CursorY = game.Driver.CursorY();
}

// Drives a tool through the engine, so that its paint over a molecule lies under the molecule
// (running or paused) rather than being written over when the molecule moves on.
void DriveTool(Game& game, bool withTool, const std::function<void()>& drive) {
    if (withTool && game.Engine)
        game.Engine->PaintOver(drive);
    else
        drive();
}

// The largest disc Pour and Drain take.
constexpr std::int32_t kMaxLiquidSize = 256;

// Pour or Drain at one mouse message: the current one's disc about the pen. Ends a running
// calibration (the player chose the molecules now), as a confirmed count does, and shows the
// new count in an open count dialog.
void ApplyLiquid(Game& game, const MouseEvent& event) {
    auto& host = Host();
    LiquidTool& tool = *game.CurrentLiquid;
    const std::int32_t typed = ReadToolSize(game);
    const std::int32_t size = std::clamp(typed, MinToolSize, kMaxLiquidSize);
    tool.Size = size;
    if (size != typed) WriteToolSize(game, size);
    MelveEngine& engine = *game.Engine;
    const std::uint32_t before = engine.Count();
    if (tool.action == LiquidTool::Action::Pour) {
        static thread_local std::vector<std::uint32_t> positions;
        engine.DiscPositions(event.x, event.y, size, positions);
        engine.KeepEmptyPositions(positions);
        game.Poured += engine.AddMolecules(positions, game.CountKind, game.Poured);
    } else {
        engine.RemoveMoleculesIn(event.x, event.y, size);
    }
    if (game.Rate.Calibrating) {
        game.Rate.Calibrating = false;
        if (game.CalibrationDialog) {
            host.DestroyWindow(game.CalibrationDialog);
            game.CalibrationDialog = platform::kNoWindow;
        }
        if (game.CountDialog) {
            host.CheckDlgButton(game.CountDialog, control::count::kCalibrateBox,
                                platform::BST_UNCHECKED);
            host.PostMessage(game.CountDialog, platform::WM_COMMAND, control::count::kCalibrateBox,
                             0);
        }
    }
    if (engine.Count() != before && game.CountDialog)
        host.SetDlgItemInt(game.CountDialog, control::count::kNumberEdit,
                           static_cast<std::int32_t>(engine.Count()), false);
}

void ButtonDown(Game& game, std::uintptr_t wParam, std::intptr_t lParam) {
    auto& host = Host();
    game.Drawing = true;
    if (game.CurrentLiquid) {  // a pour or drain stroke: one undo step from press to release
        game.RecordUndoStep();
        game.Changed.store(true);
        const MouseEvent event = ReadMouse(game, wParam, lParam);
        ApplyLiquid(game, event);
        game.CursorX = event.x;
        game.CursorY = event.y;
        if (game.Paused) game.RedrawFrame();
        return;
    }
    if (game.CurrentTool) {  // a stroke
        game.RecordUndoStep();
        game.Changed.store(true);
    }
    const MouseEvent event = ReadMouse(game, wParam, lParam);
    const std::int32_t size = game.CurrentTool ? ReadToolSize(game) : 0;
    LocksToDriver(game);
    std::optional<std::int32_t> clamped;
    DriveTool(game, game.CurrentTool != nullptr, [&] {
        clamped =
            game.Driver.Press(game.CurrentTool, *game.Surface, event.x, event.y, event.flags, size);
    });
    DriverToFields(game);
    if (clamped) WriteToolSize(game, *clamped);
    // A drag cannot leave the playfield.
    const int scale = game.ShownScale();
    const platform::Point origin = host.ClientToScreen(game.Window, platform::Point{0, 0});
    const platform::Point end = host.ClientToScreen(
        game.Window, platform::Point{static_cast<std::int32_t>(game.Surface->Width) * scale,
                                     static_cast<std::int32_t>(game.Surface->Height) * scale});
    const platform::Rect playfield{origin.x, origin.y, end.x, end.y};
    host.ClipCursor(&playfield);
    if (game.Paused) game.RedrawFrame();
}

void MouseMove(Game& game, std::uintptr_t wParam, std::intptr_t lParam) {
    const MouseEvent event = ReadMouse(game, wParam, lParam);
    // Pour and Drain act at every move with the button held; the cursor follows as it does
    // without a tool, and a paused game is shown again below.
    if (game.CurrentLiquid && game.Drawing) ApplyLiquid(game, event);
    const bool drawing = game.Drawing && game.CurrentTool;
    const std::int32_t size = drawing ? ReadToolSize(game) : 0;
    LocksToDriver(game);
    std::optional<std::int32_t> clamped;
    DriveTool(game, drawing, [&] {
        clamped = game.Driver.Move(drawing ? game.CurrentTool : nullptr, *game.Surface, event.x,
                                   event.y, event.flags, size);
    });
    DriverToFields(game);
    if (clamped) WriteToolSize(game, *clamped);
    if (game.Drawing && game.Paused) game.RedrawFrame();
}

void ButtonUp(Game& game, std::uintptr_t wParam, std::intptr_t lParam) {
    game.Drawing = false;
    Host().ClipCursor(nullptr);
    if (game.CurrentLiquid) return;
    const MouseEvent event = ReadMouse(game, wParam, lParam);
    const std::int32_t size = game.CurrentTool ? ReadToolSize(game) : 0;
    LocksToDriver(game);
    DriveTool(game, game.CurrentTool != nullptr,
              [&] { game.Driver.Release(game.CurrentTool, *game.Surface, event.flags, size); });
    DriverToFields(game);
}

// The context menu, centred on the point of the middle click.
void ShowContextMenu(Game& game, std::intptr_t lParam) {
    auto& host = Host();
    const auto position = static_cast<std::uintptr_t>(lParam);
    const platform::Point at = host.ClientToScreen(
        game.Window, platform::Point{platform::LoWord(position), platform::HiWord(position)});
    host.TrackPopupMenu(game.ContextMenu, platform::TPM_CENTERALIGN, at.x, at.y, game.Window);
}

// Takes the first dropped file as the game to load (after the question for a changed game);
// the others are ignored.
void DropFiles(Game& game, std::uintptr_t wParam) {
    auto& host = Host();
    const auto drop = static_cast<platform::DropHandle>(wParam);
    std::string path;
    const bool got = host.DragQueryFileCount(drop) > 0 && host.DragQueryFile(drop, 0, &path);
    host.DragFinish(drop);
    if (!got || path.empty()) return;
    if (path.size() + 1 > sizeof game.Name) {
        host.MessageBox(game.Window, kLoadPathTooLongText, "Message from Kivo", platform::MB_OK);
        return;
    }
    if (game.MayDiscard()) game.LoadFrom(path);
}

// Shows the playfield at the window's place on the screen (with the paused hint when paused).
void Paint(Game& game, platform::WindowHandle window) {
    auto& host = Host();
    platform::DrawingContext* dc = host.BeginPaint(window);
    if (game.Surface) {
        const platform::Point origin = host.ClientToScreen(window, platform::Point{0, 0});
        game.Surface->PausedHint = game.Paused;
        game.Surface->Present(dc, origin.x, origin.y, game.ShownScale());
    }
    host.EndPaint(window, dc);
}

void DisplayChanged(Game& game) {
    if (!game.Surface || !game.Engine) return;
    // Only a real switch of the display mode needs time to settle; leaving or entering the
    // emulated full screen changes nothing on the screen itself.
    const Game::DisplayMode now = CurrentDisplayMode(*game.Surface);
    if (game.DisplaySeen && !(*game.DisplaySeen == now))
        platform::CurrentClock().Sleep(kDisplaySettleMs);
    game.DisplaySeen = now;
    game.Surface->ResetDisplay();
    game.Engine->RefreshColours();
    game.FitWindow();
    // The picture is shown anew at its new size (full screen fits it to the screen), also
    // while the game is paused and presents no frames of its own.
    Host().InvalidateRect(game.Window, nullptr, false);
}

// The menu is about to open: its check marks, the expand items and the quick-load list are
// brought up to date.
void InitMenu(Game& game) {
    if (game.Engine) {
        game.UpdateMenuChecks();
        game.UpdateExpandMenu();
    }
    game.RefreshQuickLoadMenu(false);
}

// The system's colours or palette changed: the playfield's palette and the molecules' pixel
// values are made anew. 1 when they were, 0 without a playfield.
std::intptr_t ColoursChanged(Game& game) {
    if (!game.Surface || !game.Engine) return 0;
    game.Surface->ApplyPalette();
    game.Engine->RefreshColours();
    return 1;
}

}  // namespace

std::intptr_t Game::WindowProc(platform::WindowHandle window, std::uint32_t message,
                               std::uintptr_t wParam, std::intptr_t lParam) {
    auto& host = Host();
    if (!DisplaySeen && Surface) DisplaySeen = CurrentDisplayMode(*Surface);
    switch (message) {
        case platform::WM_CLOSE:
            // The close box: a changed game asks first. Agreed, the game ends without asking
            // again (a quit already on its way finds it unchanged).
            if (!MayDiscard()) return 0;
            Changed.store(false);
            return host.DefWindowProc(window, message, wParam, lParam);
        case platform::WM_DESTROY:
            host.PostQuitMessage(0);
            return 0;
        case platform::WM_MOVE:
            if (Toolbox) PlaceToolbox();
            return 0;
        case platform::WM_PAINT:
            Paint(*this, window);
            return 0;
        case platform::WM_DISPLAYCHANGE:
            DisplayChanged(*this);
            return 0;
        case platform::WM_KEYDOWN:
            if (lParam & platform::kKeyRepeatBit) return 0;  // auto-repeat
            OnKey(static_cast<std::uint32_t>(wParam), true);
            return 0;
        case platform::WM_KEYUP:
            OnKey(static_cast<std::uint32_t>(wParam), false);
            return 0;
        case platform::WM_COMMAND:
            OnCommand(wParam, lParam);
            return 0;
        case platform::WM_INITMENU:
            InitMenu(*this);
            return 0;
        case platform::WM_INITMENUPOPUP:
            if (static_cast<platform::MenuHandle>(wParam) == QuickLoadMenu)
                RefreshQuickLoadMenu(false);
            return 0;
        case platform::WM_MOUSEMOVE:
            if (Surface) MouseMove(*this, wParam, lParam);
            return 0;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_RBUTTONDOWN:
            if (Surface) ButtonDown(*this, wParam, lParam);
            return 0;
        case platform::WM_LBUTTONUP:
        case platform::WM_RBUTTONUP:
            if (Surface) ButtonUp(*this, wParam, lParam);
            return 0;
        case platform::WM_MBUTTONDOWN:
            ShowContextMenu(*this, lParam);
            return 0;
        case platform::WM_MOUSEWHEEL:
            return 0;
        case platform::WM_DROPFILES:
            DropFiles(*this, wParam);
            return 0;
        case platform::WM_PALETTECHANGED:
            if (static_cast<platform::WindowHandle>(wParam) == window) return 0;
            [[fallthrough]];
        case platform::WM_SYSCOLORCHANGE:
            return ColoursChanged(*this);
        default:
            return host.DefWindowProc(window, message, wParam, lParam);
    }
}

void Game::PlaceToolbox() {
    auto& host = Host();
    const platform::Rect rect = host.GetWindowRect(Toolbox);
    platform::WindowPos record{
        Toolbox,
        Window,
        rect.left,
        rect.top,
        rect.right - rect.left,
        rect.bottom - rect.top,
        platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE};
    DockToolbox(record, false);
    PlacingToolbox = true;
    const bool moved = host.SetWindowPos(Toolbox, record.insertAfter, record.x, record.y, record.cx,
                                         record.cy, record.flags);
    PlacingToolbox = false;
    if (!moved) throw Error(kSource, __LINE__, nullptr);
}

void Game::OnKey(std::uint32_t key, bool down) {
    if (key == platform::VK_ESCAPE) {
        // Leaving full screen sends WM_DISPLAYCHANGE, which rebuilds the display and fits.
        if (down && Surface) Surface->SetFullScreen(false);
        return;
    }
    if (key == platform::VK_END) {
        if (down) DebugMode.store(!DebugMode.load());
        return;
    }
    const char c = platform::VirtualKeyToChar(key);
    if (c == 'V' || c == 'v') LockX = down;
    if (c == 'X' || c == 'x') LockY = down;
}

}  // namespace kivo
