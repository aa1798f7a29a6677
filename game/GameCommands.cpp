// The thread commands: results of the modeless dialogs and the load command; loading a game
// file without ever losing the game to a failed load, and the question before a changed game
// is discarded.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/Error.h"
#include "game/Game.h"
#include "game/Names.h"
#include "platform/File.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;

// Counts from the dialog must be below this.
constexpr std::uint32_t kCountLimit = 100000;
// A message box with Yes, No and Cancel.
constexpr std::uint32_t kYesNoCancel = 0x3;

}  // namespace

void Game::ThreadCommand(std::uint16_t id, std::intptr_t lParam) {
    switch (id) {
        case command::kCountDialogClosed:
            CountDialogClosed(lParam);
            break;
        case command::kColoursDialogClosed:
            ColoursDialogClosed(lParam);
            break;
        case command::kLoadGame:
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
        const bool calibrate =
            host.IsDlgButtonChecked(CountDialog, control::count::kCalibrateBox) ==
            platform::BST_CHECKED;
        if (calibrate) {
            RecordUndoStep();  // the game as it was, calibration included
            Rate.Calibrating = true;
            Rate.Restart(kStartMolecules);
            Engine->SetMoleculeCount(kStartMolecules, KindChoice::Mixed);
            Changed.store(true);
            // The baseline is measured over a second that starts now, at 100 molecules.
            TimeMark.reset();
            FrameCounter = 0;
        } else {
            bool ok = false;
            const auto number = static_cast<std::uint32_t>(
                host.GetDlgItemInt(CountDialog, control::count::kNumberEdit, &ok, false));
            if (!ok || number == 0 || number >= kCountLimit) {
                Rate.Calibrating = false;
                // Over the dialog whose number it is about; afterwards the keyboard is back in
                // that number, so that Enter and Escape reach the dialog again.
                host.MessageBox(CountDialog,
                                "Invalid specified molecules number (must be positive and less "
                                "than 100,000). Please reenter",
                                "Message from Kivo", platform::MB_OK);
                host.SetForegroundWindow(CountDialog);
                host.SetFocus(host.GetDlgItem(CountDialog, control::count::kNumberEdit));
                return;  // the dialog stays open
            }
            KindChoice kind = KindChoice::Mixed;
            if (host.IsDlgButtonChecked(CountDialog, control::count::kNormalRadio) ==
                platform::BST_CHECKED)
                kind = KindChoice::Normal;
            if (host.IsDlgButtonChecked(CountDialog, control::count::kLightRadio) ==
                platform::BST_CHECKED)
                kind = KindChoice::Light;
            if (host.IsDlgButtonChecked(CountDialog, control::count::kMixedRadio) ==
                platform::BST_CHECKED)
                kind = KindChoice::Mixed;
            RecordUndoStep();
            Rate.Calibrating = false;
            Engine->SetMoleculeCount(number, kind);
            Changed.store(true);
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
    const std::string path = StartLoad.empty() ? std::string(Name) : std::exchange(StartLoad, {});
    if (MayDiscard()) LoadFrom(path);
}

bool Game::LoadFrom(const std::string& path) {
    auto& host = Host();
    if (path.size() + 1 > sizeof Name) {
        host.MessageBox(Window, kLoadPathTooLongText, "Message from Kivo", platform::MB_OK);
        return false;
    }
    const bool fullScreen = Surface->FullScreen;
    std::unique_ptr<platform::File> file;
    std::unique_ptr<PixelSurface> surface;
    std::unique_ptr<MelveEngine> engine;
    bool calibrate = false;
    try {
        file = platform::OpenForLoading(path, kSource, __LINE__);
        // The new surface is made for the window as it is when not in full screen.
        Surface->SetFullScreen(false);
        try {
            surface = std::make_unique<PixelSurface8>(Window, kPlayfieldWidth, kPlayfieldHeight);
            engine = std::make_unique<MelveEngine>(0, *surface, Prefs);
        } catch (const std::bad_alloc&) {
            throw Error(kSource, __LINE__, "Not enough memory for the playfield");
        }
        calibrate = engine->Load(*file);
        std::unique_ptr<platform::File> closing = std::move(file);
        if (!closing->Close()) throw Error(kSource, __LINE__, nullptr);
    } catch (const Error& error) {
        file.reset();
        engine.reset();
        surface.reset();
        try {
            Surface->SetFullScreen(fullScreen);
        } catch (const Error&) {
            // Full screen was taken meanwhile: the game stays in its window.
        }
        error.ShowMessage();
        host.InvalidateRect(Window, nullptr, false);
        FitWindow();
        return false;
    }
    // The whole file has been read: the new playfield replaces the old one (the old engine
    // goes first, since it refers to the old surface). The options stay the game's; the game
    // as it was is the undo step.
    RecordUndoStep();
    engine->TakeOptions(*Engine);
    Engine = std::move(engine);
    Surface = std::move(surface);
    Paused = true;
    Rate.Calibrating = calibrate;
    if (calibrate) Rate.FpsHistoryPos = -1;
    std::memcpy(Name, path.c_str(), path.size() + 1);
    Named = true;
    Changed.store(false);
    try {
        Surface->SetFullScreen(fullScreen);
    } catch (const Error& error) {
        error.ShowMessage();
    }
    host.InvalidateRect(Window, nullptr, false);
    FitWindow();
    // The loaded playfield's size decides which sizes can still be chosen; loading pauses.
    UpdateExpandMenu();
    SyncToolboxChecks();
    return true;
}

bool Game::MayDiscard() {
    if (!Changed.load()) return true;
    const std::string text = std::string("Save changes to ") + Name + "?";
    const int answer = Host().MessageBox(Window, text.c_str(), "Question from Kivo",
                                         kYesNoCancel | platform::MB_ICONQUESTION);
    if (answer == platform::IDNO) return true;
    if (answer != platform::IDYES) return false;  // Cancel, or the box closed
    // A game that holds a file saves there; one that does not (new, or an example) asks where.
    if (Named && !IsExampleFile(Name)) return SaveTo(Name);
    return SaveGame();
}

void Game::AnswerCloseQuery() {
    const bool yes = MayDiscard();
    platform::PostThreadMessage(MainThreadId, kCloseAnswerMsg, yes ? 1 : 0,
                                reinterpret_cast<std::intptr_t>(this));
}

}  // namespace kivo
