// The thread commands: results of the modeless dialogs and the load command.
#include <memory>

#include "core/Error.h"
#include "game/Dialogs.h"
#include "game/Game.h"
#include "game/Names.h"
#include "platform/File.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;
using namespace count_dialog;

// Counts from the dialog must be below this.
constexpr std::uint32_t kCountLimit = 100000;

}  // namespace

void Game::ThreadCommand(std::uint16_t id, std::intptr_t lParam) {
    switch (id) {
        case kCountDialogClosed:
            CountDialogClosed(lParam);
            break;
        case kColoursDialogClosed:
            ColoursDialogClosed(lParam);
            break;
        case kLoadGameCommand:
            LoadGameFile();
            break;
        default:
            break;  // not a command of the game thread
    }
}

void Game::CountDialogClosed(std::intptr_t lParam) {
    if (!CountDialog) return;
    auto& host = Host();
    if (lParam != 0) {
        Rate.Calibrating =
            host.IsDlgButtonChecked(CountDialog, kCalibrateBox) == platform::BST_CHECKED;
        if (Rate.Calibrating) {
            Rate.Restart(kStartMolecules);
            Engine->SetMoleculeCount(kStartMolecules, KindChoice::Mixed);
            // The baseline is measured over a second that starts now, at 100 molecules.
            TimeMark.reset();
            FrameCounter = 0;
        } else {
            bool ok = false;
            const auto number = static_cast<std::uint32_t>(
                host.GetDlgItemInt(CountDialog, kNumberEdit, &ok, false));
            if (!ok || number == 0 || number >= kCountLimit) {
                // Over the dialog whose number it is about; afterwards the keyboard is back in
                // that number, so that Enter and Escape reach the dialog again.
                host.MessageBox(CountDialog,
                                "Invalid specified molecules number (must be positive and less "
                                "than 100,000). Please reenter",
                                "Message from Kivo", platform::MB_OK);
                host.SetForegroundWindow(CountDialog);
                host.SetFocus(host.GetDlgItem(CountDialog, kNumberEdit));
                return;  // the dialog stays open
            }
            KindChoice kind = KindChoice::Mixed;
            if (host.IsDlgButtonChecked(CountDialog, kNormalRadio) == platform::BST_CHECKED)
                kind = KindChoice::Normal;
            if (host.IsDlgButtonChecked(CountDialog, kLightRadio) == platform::BST_CHECKED)
                kind = KindChoice::Light;
            if (host.IsDlgButtonChecked(CountDialog, kMixedRadio) == platform::BST_CHECKED)
                kind = KindChoice::Mixed;
            Engine->SetMoleculeCount(number, kind);
            CountKind = kind;
            host.InvalidateRect(Window, nullptr, false);
            if (CalibrationDialog) {
                host.DestroyWindow(CalibrationDialog);
                CalibrationDialog = platform::kNoWindow;
            }
        }
    }
    host.DestroyWindow(CountDialog);
    CountDialog = platform::kNoWindow;
}

void Game::ColoursDialogClosed(std::intptr_t lParam) {
    if (!ColoursDialog) return;
    if (lParam != 0) {
        const auto indices = static_cast<std::uint32_t>(lParam);
        Prefs.NormalMolCol = Expand(indices & 0xFF);
        Prefs.LightMolCol = Expand((indices >> 8) & 0xFF);
        try {
            Prefs.SaveColours();
        } catch (const Error& error) {
            // The colours still apply to this game; only later games miss them.
            error.ShowMessage();
        }
    }
    Host().DestroyWindow(ColoursDialog);
    ColoursDialog = platform::kNoWindow;
}

void Game::LoadGameFile() {
    std::unique_ptr<platform::File> file;
    try {
        file = platform::OpenForLoading(Name, kSource, __LINE__);
        Paused = true;
        const bool fullScreen = Surface->FullScreen;
        Surface->SetFullScreen(false);
        Rate.Calibrating = Engine->Load(*file);
        if (Rate.Calibrating) Rate.FpsHistoryPos = -1;
        Surface->SetFullScreen(fullScreen);
        std::unique_ptr<platform::File> closing = std::move(file);
        if (!closing->Close()) throw Error(kSource, __LINE__, nullptr);
    } catch (const Error& error) {
        file.reset();  // closes the file if it is still open
        error.ShowMessage();
    }
    Host().InvalidateRect(Window, nullptr, false);
    FitWindow();
    // The loaded playfield's size decides which sizes can still be chosen; loading pauses.
    UpdateExpandMenu();
    SyncToolboxChecks();
}

}  // namespace kivo
