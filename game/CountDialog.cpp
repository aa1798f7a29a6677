// The molecule count dialog: a modeless dialog of the game thread. It only reports OK or Cancel,
// as the thread command command::kCountDialogClosed; the game thread reads its controls, applies
// the choice and destroys it (Game::CountDialogClosed).
#include <exception>

#include "core/Error.h"
#include "game/Game.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;
using platform::WindowHandle;
using namespace control::count;

// The controls that set a number or a kind: greyed while the game chooses the count itself.
constexpr int kChoiceControls[] = {kNumberLabel, kNumberEdit, kKindLabel,
                                   kNormalRadio, kLightRadio, kMixedRadio};

void InitCountDialog(WindowHandle dialog, const Game& game) {
    auto& host = Host();
    const std::uint32_t count = game.Engine ? game.Engine->Count() : 0;
    if (!host.SetDlgItemInt(dialog, kNumberEdit, static_cast<std::int32_t>(count), false))
        throw Error(kSource, __LINE__, nullptr);
    const std::uint32_t calibrating =
        game.Rate.Calibrating ? platform::BST_CHECKED : platform::BST_UNCHECKED;
    if (!host.CheckDlgButton(dialog, kCalibrateBox, calibrating))
        throw Error(kSource, __LINE__, nullptr);
    // The kind chosen last in this game.
    const int kind = game.CountKind == KindChoice::Normal  ? kNormalRadio
                     : game.CountKind == KindChoice::Light ? kLightRadio
                                                           : kMixedRadio;
    if (!host.CheckRadioButton(dialog, kNormalRadio, kMixedRadio, kind))
        throw Error(kSource, __LINE__, nullptr);
    // The enabling rule runs once the dialog is up.
    host.PostMessage(dialog, platform::WM_COMMAND, kCalibrateBox, 0);
    host.SetFocus(host.GetDlgItem(dialog, kNumberEdit));
}

void ApplyEnablingRule(WindowHandle dialog) {
    auto& host = Host();
    const bool choose = host.IsDlgButtonChecked(dialog, kCalibrateBox) != platform::BST_CHECKED;
    for (const int id : kChoiceControls) {
        const WindowHandle control = host.GetDlgItem(dialog, id);
        if (control != platform::kNoWindow) host.EnableWindow(control, choose);
    }
}

// The result travels on the game thread's own queue, so it is handled between two frames.
void Report(std::intptr_t result) {
    Host().PostMessage(platform::kNoWindow, platform::WM_COMMAND, command::kCountDialogClosed,
                       result);
}

std::intptr_t CountDialogMessage(WindowHandle dialog, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    switch (message) {
        case platform::WM_INITDIALOG: {
            Host().SetWindowLongPtr(dialog, platform::DWLP_USER, lParam);
            const auto* game = reinterpret_cast<const Game*>(lParam);
            if (!game) throw Error(kSource, __LINE__, "The count dialog has no game");
            InitCountDialog(dialog, *game);
            return 1;
        }
        case platform::WM_COMMAND:
            switch (platform::LoWord(wParam)) {
                case kCalibrateBox:
                    ApplyEnablingRule(dialog);
                    return 1;
                case kOk:
                    Report(1);
                    return 1;
                case kCancel:
                    Report(0);
                    return 1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

}  // namespace

std::intptr_t Game::CountDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam) {
    try {
        return CountDialogMessage(dialog, message, wParam, lParam);
    } catch (...) {
        // The host called us: the failure is carried to the game's loop, which raises it.
        auto* game = reinterpret_cast<Game*>(Host().GetWindowLongPtr(dialog, platform::DWLP_USER));
        if (!game && message == platform::WM_INITDIALOG) game = reinterpret_cast<Game*>(lParam);
        return CarryCurrentError(game);
    }
}

}  // namespace kivo
