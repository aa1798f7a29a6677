// Undo and redo: whole-game snapshots taken before each player action.
#include <utility>

#include "core/Error.h"
#include "game/Game.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

}  // namespace

void Game::RecordUndoStep() {
    if (!Engine) return;
    UndoHistory.Record(GameState{CaptureSnapshot(*Engine), Rate});
    UpdateEditMenu();
}

namespace {

// Puts state in place in game and shows it.
void Bring(Game& game, const GameState& state) {
    auto& host = platform::Host();
    const bool resized = state.playfield.width != game.Surface->Width ||
                         state.playfield.height != game.Surface->Height;
    RestoreSnapshot(state.playfield, *game.Engine);
    game.Rate = state.rate;
    // A calibration that the restored game does not run has no notice.
    if (!game.Rate.Calibrating && game.CalibrationDialog) {
        host.DestroyWindow(game.CalibrationDialog);
        game.CalibrationDialog = platform::kNoWindow;
    }
    // The once-a-second measurement starts afresh with the restored count.
    game.TimeMark.reset();
    game.FrameCounter = 0;
    game.Changed.store(true);
    if (resized) {
        game.FitWindow();
        game.UpdateExpandMenu();
    }
    host.InvalidateRect(game.Window, nullptr, false);
}

}  // namespace

void Game::Undo() {
    if (Drawing || !Engine || !UndoHistory.CanUndo()) return;
    std::optional<GameState> back = UndoHistory.Undo(GameState{CaptureSnapshot(*Engine), Rate});
    if (back) Bring(*this, *back);
    UpdateEditMenu();
}

void Game::Redo() {
    if (Drawing || !Engine || !UndoHistory.CanRedo()) return;
    std::optional<GameState> forward = UndoHistory.Redo(GameState{CaptureSnapshot(*Engine), Rate});
    if (forward) Bring(*this, *forward);
    UpdateEditMenu();
}

void Game::UpdateEditMenu() {
    auto& host = platform::Host();
    const auto enable = [&](int id, bool on) {
        const std::uint32_t flags =
            platform::MF_BYCOMMAND | (on ? platform::MF_ENABLED : platform::MF_GRAYED);
        // The bar and the context menu share the Edit popup: both show it.
        if (host.EnableMenuItem(Menu, id, flags) < 0) throw Error(kSource, __LINE__, nullptr);
    };
    enable(command::kUndo, UndoHistory.CanUndo());
    enable(command::kRedo, UndoHistory.CanRedo());
}

}  // namespace kivo
