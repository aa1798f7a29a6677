// The undo and redo lists: order, redo cleared by a new action, the byte budget.
#include <gtest/gtest.h>

#include "game/History.h"

namespace kivo {
namespace {

// A state told apart by its count, holding `bytes` bytes of data.
GameState State(std::uint32_t id, std::size_t bytes = 100) {
    GameState state;
    state.playfield.count = id;
    state.playfield.data.assign(bytes, 0);
    return state;
}

TEST(History, UndoAndRedoWalkTheSteps) {
    History history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo(State(9)));
    EXPECT_EQ(history.Bytes(), 0u);  // the refused current state is not kept
    history.Record(State(1));
    history.Record(State(2));
    // The game is at 3: undo gives 2, then 1; redo gives 2, then 3.
    auto back = history.Undo(State(3));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->playfield.count, 2u);
    back = history.Undo(State(2));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->playfield.count, 1u);
    EXPECT_FALSE(history.CanUndo());
    auto forward = history.Redo(State(1));
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->playfield.count, 2u);
    forward = history.Redo(State(2));
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->playfield.count, 3u);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo(State(3)));
    EXPECT_EQ(history.UndoSteps(), 2u);
}

TEST(History, NewActionClearsRedo) {
    History history;
    history.Record(State(1));
    history.Record(State(2));
    ASSERT_TRUE(history.Undo(State(3)));
    ASSERT_TRUE(history.CanRedo());
    const std::size_t before = history.Bytes();
    history.Record(State(4));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Bytes(), before - State(3).Bytes() + State(4).Bytes());
    EXPECT_EQ(history.Undo(State(5))->playfield.count, 4u);
    EXPECT_EQ(history.Undo(State(4))->playfield.count, 1u);
}

TEST(History, BudgetDropsOldestFirst) {
    const std::size_t step = State(0).Bytes();
    History history(3 * step);
    for (std::uint32_t id = 1; id <= 5; ++id) history.Record(State(id));
    EXPECT_EQ(history.UndoSteps(), 3u);
    EXPECT_LE(history.Bytes(), 3 * step);
    // The newest three remain: 5, 4, 3.
    for (std::uint32_t id : {5u, 4u, 3u}) {
        const auto back = history.Undo(State(id + 1));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->playfield.count, id);
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoSteps(), 3u);

    // Undoing to the very first step with a larger current state: with no undo step left to
    // drop, the redo list keeps within the budget by dropping its farthest step.
    History tight(2 * step);
    tight.Record(State(1));
    tight.Record(State(2));
    ASSERT_TRUE(tight.Undo(State(3)));
    ASSERT_TRUE(tight.Undo(State(2, 150)));
    EXPECT_LE(tight.Bytes(), 2 * step);
    EXPECT_EQ(tight.RedoSteps(), 1u);
    EXPECT_EQ(tight.Redo(State(1))->playfield.count, 2u);

    // A step larger than the whole budget is not kept.
    History small(step / 2);
    small.Record(State(1));
    EXPECT_FALSE(small.CanUndo());
    EXPECT_EQ(small.Bytes(), 0u);
}

}  // namespace
}  // namespace kivo
