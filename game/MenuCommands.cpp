// The commands of the game menu (from the menu bar, the context menu, the accelerators and the
// toolbox's check boxes), one function per menu; each says whether it knew the id.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "core/Error.h"
#include "game/Game.h"
#include "game/PictureCommands.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;

// The "Expand screen area to ..." commands and their sizes.
struct ExpandSize {
    int id;
    std::uint32_t width;
    std::uint32_t height;
};
constexpr ExpandSize kExpandSizes[] = {
    {command::kExpandTo800x600, 800, 600},
    {command::kExpandTo1024x768, 1024, 768},
    {command::kExpandTo1280x1024, 1280, 1024},
    {command::kExpandTo1600x1200, 1600, 1200},
};

// The two modeless dialogs, one of each at a time.
void OpenModeless(Game& game, platform::WindowHandle& dialog, int templateId,
                  platform::DialogProc proc) {
    auto& host = Host();
    if (dialog && host.IsWindow(dialog)) return;
    dialog = host.CreateDialogParam(templateId, game.Window, std::move(proc),
                                    reinterpret_cast<std::intptr_t>(&game));
    if (!dialog) throw Error(kSource, __LINE__, nullptr);
    host.ShowWindow(dialog, platform::SW_SHOWNORMAL);
}

bool FileCommand(Game& game, int id) {
    switch (id) {
        case command::kNewGame:
            if (game.Surface->FullScreen) {
                game.Surface->SetFullScreen(false);
                game.FitWindow();
            }
            if (!platform::PostThreadMessage(game.MainThreadId, platform::OpenGameMsg,
                                             platform::SW_SHOWNORMAL, 0))
                throw Error(kSource, __LINE__, "The new game could not be asked for");
            return true;
        case command::kLoadGame:
            game.OpenLoadDialog();
            return true;
        case command::kSaveGame:
            game.SaveGame();
            return true;
        case command::kExportPicture:
            ExportPicture(game);
            return true;
        case command::kCloseGame:  // after the question for a changed game
            if (!game.MayDiscard()) return true;
            game.Changed.store(false);
            Host().PostQuitMessage(0);
            return true;
        case command::kQuit:  // the main thread asks the changed games, then ends every game
            if (!platform::PostThreadMessage(game.MainThreadId, kQuitRequestMsg, 0, 0))
                throw Error(kSource, __LINE__, "The quit message could not be posted");
            return true;
        default:
            return false;
    }
}

// The entries of File's two lists: an example, or a quick-load entry whose text names the file.
bool ListedGameCommand(Game& game, int id) {
    if (id >= command::kFirstExample && id < command::kFirstExample + command::kMaxExamples) {
        game.LoadExample(static_cast<std::size_t>(id - command::kFirstExample));
        return true;
    }
    if (id > command::kFirstQuickLoad) return false;
    std::string file;
    if (!Host().GetMenuString(game.QuickLoadMenu, id, platform::MF_BYCOMMAND, &file) ||
        file.empty() || file.size() + 1 > sizeof game.Name)
        return true;
    if (game.MayDiscard()) game.LoadFrom(file);
    return true;
}

bool EditCommand(Game& game, int id) {
    switch (id) {
        case command::kUndo:
            game.Undo();
            return true;
        case command::kRedo:
            game.Redo();
            return true;
        default:
            return false;
    }
}

// The four "Expand screen area to ..." sizes. The playfield cannot shrink: a size smaller in
// either direction is greyed, and should it come anyway the engine's refusal is shown and the
// game goes on as it was.
void ExpandPlayfield(Game& game, std::uint32_t width, std::uint32_t height) {
    PixelSurface& surface = *game.Surface;
    const bool shrinks = width < surface.Width || height < surface.Height;
    const std::uint32_t before[2] = {surface.Width, surface.Height};
    if (!shrinks && (width != before[0] || height != before[1])) game.RecordUndoStep();
    try {
        game.Engine->Resize(width, height);
    } catch (const Error& refusal) {
        if (!shrinks) throw;
        refusal.ShowMessage();
        return;
    }
    if (game.Surface->Width != before[0] || game.Surface->Height != before[1])
        game.Changed.store(true);
    game.FitWindow();
    game.UpdateExpandMenu();
}

bool OptionsCommand(Game& game, int id) {
    for (const ExpandSize& size : kExpandSizes) {
        if (size.id != id) continue;
        ExpandPlayfield(game, size.width, size.height);
        return true;
    }
    switch (id) {
        case command::kPauseGame:
            game.Paused = !game.Paused;
            game.SyncToolboxChecks();
            // The picture stands still from here: shown again, it says how to go on.
            if (game.Paused) Host().InvalidateRect(game.Window, nullptr, false);
            return true;
        case command::kStepOneFrame:
            StepOneFrame(game);
            return true;
        case command::kDoubleSize:
            game.Scale = 3 - game.Scale;
            game.FitWindow();
            return true;
        case command::kFullScreen:
            game.ToggleFullScreen();
            return true;
        case command::kLiquidDensities:
            game.Engine->SetDensities(!game.Engine->Densities());
            game.SyncToolboxChecks();
            return true;
        case command::kFilter:
            game.Engine->SetFilterOpen(!game.Engine->FilterOpen());
            game.SyncToolboxChecks();
            return true;
        case command::kChangeMoleculeCount:
            OpenModeless(game, game.CountDialog, resources::kCountDialog, &Game::CountDialogProc);
            return true;
        default:
            return false;
    }
}

bool PreferencesCommand(Game& game, int id) {
    switch (id) {
        case command::kMoleculeColours:
            OpenModeless(game, game.ColoursDialog, resources::kColoursDialog,
                         &Game::ColoursDialogProc);
            return true;
        case command::kGdiBlittingOnly:  // for every game
            SetGdiOnly(!GdiOnly());
            game.RedrawFrame();
            return true;
        default:
            return false;
    }
}

bool HelpCommand(Game& game, int id) {
    switch (id) {
        case command::kHelpContents:
            game.ShowHelp();
            return true;
        case command::kAbout:
            game.ShowAbout();
            return true;
        default:
            return false;
    }
}

}  // namespace

void Game::OnCommand(std::uintptr_t wParam, std::intptr_t lParam) {
    const int id = platform::LoWord(wParam);
    if (FileCommand(*this, id) || EditCommand(*this, id) || OptionsCommand(*this, id) ||
        PreferencesCommand(*this, id) || HelpCommand(*this, id) || ListedGameCommand(*this, id))
        return;
    Host().DefWindowProc(Window, platform::WM_COMMAND, wParam, lParam);
}

void Game::UpdateExpandMenu() {
    for (const ExpandSize& size : kExpandSizes) {
        const bool shrinks = size.width < Surface->Width || size.height < Surface->Height;
        const std::uint32_t flags =
            platform::MF_BYCOMMAND | (shrinks ? platform::MF_GRAYED : platform::MF_ENABLED);
        // The bar and the context menu share this submenu: both show it.
        if (Host().EnableMenuItem(Menu, size.id, flags) < 0)
            throw Error(kSource, __LINE__, nullptr);
    }
}

}  // namespace kivo
