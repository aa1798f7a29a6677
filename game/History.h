// The undo and redo lists of one game: whole-game states, bounded by the bytes they hold.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "engine/Snapshot.h"
#include "game/Calibration.h"

namespace kivo {

// The game as it was at one moment: the playfield and the calibration (count search included).
struct GameState {
    PlayfieldSnapshot playfield;
    FrameRate rate;

    std::size_t Bytes() const { return playfield.Bytes() + sizeof rate; }
};

class History {
  public:
    static constexpr std::size_t kDefaultBudget = 64u << 20;  // 64 MiB

    explicit History(std::size_t budget = kDefaultBudget) : budget_(budget) {}

    // The state just before a player action: the newest undo step; the redo list is cleared.
    // The oldest steps are dropped to stay within the budget (the new one too, should it
    // alone exceed it).
    void Record(GameState before);
    // Takes the newest undo step, keeping current (the game as it is now) for Redo. Nothing
    // when there is nothing to undo (current is then dropped).
    std::optional<GameState> Undo(GameState current);
    // The reverse of Undo.
    std::optional<GameState> Redo(GameState current);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t UndoSteps() const { return undo_.size(); }
    std::size_t RedoSteps() const { return redo_.size(); }
    // The bytes held by both lists; never more than the budget.
    std::size_t Bytes() const { return bytes_; }

  private:
    // Drops the oldest undo steps, then the farthest redo steps, until within the budget.
    void Trim();

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::deque<GameState> undo_;  // oldest first
    std::deque<GameState> redo_;  // nearest first
};

}  // namespace kivo
