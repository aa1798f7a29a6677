// The toolbox: its dialog procedure, the tool and check-box synchronisation, and
// the docking rule applied to its moves.
#include <limits>

#include "core/Error.h"
#include "game/Docking.h"
#include "game/Game.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;
using namespace control::toolbox;

// What each control does, shown while the pointer rests on it (the help document's words).
struct ToolTip {
    int id;
    const char* text;
};
constexpr ToolTip kToolTips[] = {
    {kLine, "Line: white walls along the mouse path (size: pen width)"},
    {kCap,
     "Cap: rows of white dots with one-pixel gaps, stacked as you drag down (size: dots "
     "per row)"},
    {kUpPump, "UP: up pump - carries liquid upwards (size: segment length)"},
    {kLeftPump, "LP: left pump - carries liquid to the left (size: segment height)"},
    {kRightPump, "RP: right pump - carries liquid to the right (size: segment height)"},
    {kFilter,
     "Filt: filter - holds every molecule while the filter is closed, lets every molecule "
     "through once it is opened (size: pen width)"},
    {kLightFilter,
     "LF: light filter - lets Normal molecules through and holds Light ones (size: pen "
     "width)"},
    {kNormalFilter,
     "NF: normal filter - lets Light molecules through and holds Normal ones (size: pen "
     "width)"},
    {kPour,
     "Pour: pours liquid of the kind last chosen in the count dialog onto the empty pixels "
     "under the pen (size: diameter)"},
    {kDrain, "Drain: removes liquid under the pen, leaving the picture (size: diameter)"},
    {kSizeBox, "Size of the current tool: type a number and press Enter"},
    {kPauseBox, "Pause: stops and starts the liquid (P)"},
    {kDensBox, "Dens: Liquid Densities - lets Light molecules rise through other liquid (L)"},
    {kFilterBox, "Filter: opens and closes the grey filters, ticked while they hold (Space)"},
};

Game* GameOf(platform::WindowHandle dialog) {
    return reinterpret_cast<Game*>(Host().GetWindowLongPtr(dialog, platform::DWLP_USER));
}

void SetCheck(platform::WindowHandle dialog, int id, bool on) {
    if (!Host().CheckDlgButton(dialog, id, on ? platform::BST_CHECKED : platform::BST_UNCHECKED))
        throw Error(kSource, __LINE__, nullptr);
}

// Enter in the toolbox: a number typed in the size box becomes the current tool's size (the
// next press clamps it, as for any size). A box without a number shows the tool's size again.
void TakeTypedSize(Game& game) {
    if (!game.CurrentTool && !game.CurrentLiquid) return;
    bool ok = false;
    const std::int32_t size = Host().GetDlgItemInt(game.Toolbox, kSizeBox, &ok, true);
    if (!ok) return;
    if (game.CurrentLiquid)
        game.CurrentLiquid->Size = size;
    else
        game.CurrentTool->Size = size;
}

}  // namespace

std::intptr_t Game::ToolboxProc(platform::WindowHandle dialog, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t lParam) {
    auto& host = Host();
    switch (message) {
        case platform::WM_INITDIALOG:
            host.SetWindowLongPtr(dialog, platform::DWLP_USER, lParam);
            // A host without tooltips shows none; the toolbox works the same.
            for (const ToolTip& tip : kToolTips)
                host.SetToolTip(host.GetDlgItem(dialog, tip.id), tip.text);
            host.SetFocus(host.GetDlgItem(dialog, kSizeBox));
            return 0;  // the focus is set here
        case platform::WM_COMMAND: {
            Game* game = GameOf(dialog);
            if (!game) return 0;
            const std::uint32_t code = platform::HiWord(wParam);
            if (code == platform::kAcceleratorNotification) {
                // Every shortcut acts on the game window, also while the toolbox has the focus.
                host.SetForegroundWindow(game->Window);
                host.SendMessage(game->Window, platform::WM_COMMAND, wParam, lParam);
                return 0;
            }
            if (code != platform::BN_CLICKED) return 0;
            switch (platform::LoWord(wParam)) {
                case kPauseBox:
                    host.SendMessage(game->Window, platform::WM_COMMAND, command::kPauseGame, 0);
                    break;
                case kDensBox:
                    host.SendMessage(game->Window, platform::WM_COMMAND, command::kLiquidDensities,
                                     0);
                    break;
                case kFilterBox:
                    host.SendMessage(game->Window, platform::WM_COMMAND, command::kFilter, 0);
                    break;
                case platform::IDOK:  // Enter, wherever the focus is in the toolbox
                    TakeTypedSize(*game);
                    break;
                default:
                    break;
            }
            // The auto check boxes toggled themselves: they are set again from the game.
            game->SyncToolbox();
            return 0;
        }
        case platform::WM_WINDOWPOSCHANGING: {
            Game* game = GameOf(dialog);
            auto* record = reinterpret_cast<platform::WindowPos*>(lParam);
            if (game && record && !(record->flags & platform::SWP_NOMOVE) && !game->PlacingToolbox)
                game->DockToolbox(*record, true);
            return 1;
        }
        default:
            return 0;
    }
}

void Game::SyncToolbox() {
    auto& host = Host();
    struct Button {
        int id;
        Tool* tool;
    };
    // The order in which the buttons are tested: the first checked one wins.
    const Button buttons[] = {
        {kLine, &Line},
        {kCap, &Cap},
        {kFilter, &Filter},
        {kLightFilter, &LightFilter},
        {kNormalFilter, &NormalFilter},
        {kUpPump, &UpPump},
        {kLeftPump, &LeftPump},
        {kRightPump, &RightPump},
    };
    bool found = false;
    for (const Button& button : buttons) {
        if (host.IsDlgButtonChecked(Toolbox, button.id) == platform::BST_CHECKED) {
            CurrentTool = button.tool;
            CurrentLiquid = nullptr;
            found = true;
            break;
        }
    }
    if (!found) {
        if (host.IsDlgButtonChecked(Toolbox, kPour) == platform::BST_CHECKED) {
            CurrentTool = nullptr;
            CurrentLiquid = &Pour;
        } else if (host.IsDlgButtonChecked(Toolbox, kDrain) == platform::BST_CHECKED) {
            CurrentTool = nullptr;
            CurrentLiquid = &Drain;
        }
    }
    const platform::WindowHandle sizeBox = host.GetDlgItem(Toolbox, kSizeBox);
    if (CurrentTool || CurrentLiquid) {
        host.EnableWindow(sizeBox, true);
        // Each tool keeps its own size.
        const std::int32_t size = CurrentLiquid ? CurrentLiquid->Size : CurrentTool->Size;
        if (!host.SetDlgItemInt(Toolbox, kSizeBox, size, true))
            throw Error(kSource, __LINE__, nullptr);
    } else {
        host.EnableWindow(sizeBox, false);
    }
    SyncToolboxChecks();
}

void Game::SyncToolboxChecks() {
    if (!Toolbox) return;
    SetCheck(Toolbox, kPauseBox, Paused);
    if (Engine) {
        SetCheck(Toolbox, kDensBox, Engine->Densities());
        SetCheck(Toolbox, kFilterBox, !Engine->FilterOpen());
    }
}

void Game::DockToolbox(platform::WindowPos& record, bool moving) {
    auto& host = Host();
    const platform::Rect client = host.GetClientRect(Window);
    const platform::Point topLeft = host.ClientToScreen(Window, platform::Point{0, 0});
    const platform::Point bottomRight =
        host.ClientToScreen(Window, platform::Point{client.right, client.bottom});
    // The width a right-docked toolbox must stay within: the full-screen client width, else
    // the screen's; with neither known, no bound.
    std::int32_t fullWidth = host.GetSystemMetrics(platform::SM_CXFULLSCREEN);
    if (fullWidth <= 0) fullWidth = host.GetSystemMetrics(platform::SM_CXSCREEN);
    if (fullWidth <= 0) fullWidth = std::numeric_limits<std::int32_t>::max() / 2;

    WindowPos pos{record.x, record.y, record.cx, record.cy};
    DockState state{ToolboxDockSide, ToolboxDockOffset};
    kivo::DockToolbox(pos, moving,
                      platform::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, fullWidth,
                      state);
    record.x = pos.x;
    record.y = pos.y;
    ToolboxDockSide = state.side;
    ToolboxDockOffset = state.offset;
}

}  // namespace kivo
