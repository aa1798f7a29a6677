#include "game/History.h"

#include <utility>

namespace kivo {

void History::Record(GameState before) {
    for (const GameState& step : redo_) bytes_ -= step.Bytes();
    redo_.clear();
    bytes_ += before.Bytes();
    undo_.push_back(std::move(before));
    Trim();
}

std::optional<GameState> History::Undo(GameState current) {
    if (undo_.empty()) return std::nullopt;
    GameState back = std::move(undo_.back());
    undo_.pop_back();
    bytes_ -= back.Bytes();
    bytes_ += current.Bytes();
    redo_.push_front(std::move(current));
    Trim();
    return back;
}

std::optional<GameState> History::Redo(GameState current) {
    if (redo_.empty()) return std::nullopt;
    GameState forward = std::move(redo_.front());
    redo_.pop_front();
    bytes_ -= forward.Bytes();
    bytes_ += current.Bytes();
    undo_.push_back(std::move(current));
    Trim();
    return forward;
}

void History::Trim() {
    while (bytes_ > budget_ && !undo_.empty()) {
        bytes_ -= undo_.front().Bytes();
        undo_.pop_front();
    }
    while (bytes_ > budget_ && !redo_.empty()) {
        bytes_ -= redo_.back().Bytes();
        redo_.pop_back();
    }
}

}  // namespace kivo
