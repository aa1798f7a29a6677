// Undo and redo in a game on its thread: each kind of step, redo cleared by a new action, the
// greyed menu items.
#include <filesystem>
#include <string>

#include "GameWinSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

std::uint32_t Rgb(const Picture& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// Whether a menu item, found by command id in the popups of a menu bar, is enabled.
bool MenuEnabled(platform::MenuHandle bar, int id) {
    auto& host = RunHost();
    for (int p = 0; p < host.GetMenuItemCount(bar); ++p) {
        const platform::MenuHandle popup = host.GetSubMenu(bar, p);
        for (int i = 0; i < host.GetMenuItemCount(popup); ++i) {
            platform::MenuItemInfo info;
            if (host.GetMenuItemInfo(popup, i, &info) && info.id == id)
                return (info.flags & platform::MF_GRAYED) == 0;
        }
    }
    return false;
}

// What the test follows of a game between steps.
struct Seen {
    std::uint32_t width, count;
    bool calibrating, stroke;
    bool operator==(const Seen&) const = default;
};

Seen Look(Game* game) {
    const Picture picture = LatestPicture(game->Window);
    const bool stroke = picture.width() > 150 && Rgb(picture, 150, 100) == kWhite;
    return {game->Surface->Width, game->Engine->Count(), game->Rate.Calibrating, stroke};
}

std::string Describe(const Seen& s) {
    return std::to_string(s.width) + " wide, " + std::to_string(s.count) + " molecules" +
           (s.calibrating ? ", calibrating" : "") + (s.stroke ? ", stroke" : "");
}

TEST(Undo, EveryKindOfStepGoesBackAndComesAgain) {
    CurrentDirectory dir;
    WritePoolGameFile(dir.Path() / "pool.kivogame", 300);  // the quick-load list's only file
    TableRun run;
    run.table.OpenGame(1, nullptr);
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    ASSERT_TRUE(game->Paused);
    // Nothing to undo or redo yet.
    ASSERT_TRUE(PumpUntil([&] {
        return !MenuEnabled(game->Menu, command::kUndo) && !MenuEnabled(game->Menu, command::kRedo);
    }));
    // Undo with nothing to undo changes nothing.
    PostCommand(game, command::kUndo);
    PumpFor(50);
    EXPECT_FALSE(game->Changed.load());

    auto& host = RunHost();
    const auto post = [&](std::uint32_t id, std::uintptr_t keys, int x, int y) {
        host.PostMessage(game->Window, id, keys, platform::MakeLParam(x, y));
    };
    const auto waitFor = [&](const Seen& want) {
        return PumpUntil([&] {
            // A paused game shows its restored picture when repainted.
            host.InvalidateRect(game->Window, nullptr, false);
            return Look(game) == want;
        });
    };
    // The four steps: a stroke, a count, an expansion and a load, each seen taking effect.
    const Seen fresh{640, 100, true, false};
    const Seen stroked{640, 100, true, true};
    const Seen counted{640, 250, false, true};
    const Seen expanded{800, 250, false, true};
    const Seen loaded{640, 300, false, false};
    ASSERT_TRUE(waitFor(fresh));
    host.SetDlgItemInt(game->Toolbox, control::toolbox::kSizeBox, 5, true);
    post(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 100, 100);
    post(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, 200, 100);
    post(platform::WM_LBUTTONUP, 0, 200, 100);
    ASSERT_TRUE(waitFor(stroked));
    ASSERT_TRUE(PumpUntil([&] { return MenuEnabled(game->Menu, command::kUndo); }));
    ASSERT_NO_FATAL_FAILURE(ConfirmCountDialog(game, false, "250"));
    ASSERT_TRUE(waitFor(counted));
    PostCommand(game, command::kExpandTo800x600);  // 800x600
    ASSERT_TRUE(waitFor(expanded));
    host.Answers().PushBox(platform::IDNO);  // "Save changes?" before the load
    PostCommand(game, command::kFirstQuickLoad);
    ASSERT_TRUE(waitFor(loaded));
    EXPECT_FALSE(game->Changed.load());

    // Undo walks back through every step, marking the game changed.
    for (const Seen& want : {expanded, counted, stroked, fresh}) {
        PostCommand(game, command::kUndo);
        ASSERT_TRUE(waitFor(want)) << Describe(want) << " seen " << Describe(Look(game));
        EXPECT_TRUE(game->Changed.load());
    }
    EXPECT_TRUE(PumpUntil([&] {
        return !MenuEnabled(game->Menu, command::kUndo) && MenuEnabled(game->Menu, command::kRedo);
    }));
    // Redo comes forward again.
    for (const Seen& want : {stroked, counted}) {
        PostCommand(game, command::kRedo);
        ASSERT_TRUE(waitFor(want)) << Describe(want) << " seen " << Describe(Look(game));
    }
    // A new action clears what was left to redo.
    PostCommand(game, command::kExpandTo1280x1024);  // 1280x1024
    ASSERT_TRUE(PumpUntil([&] { return game->Surface->Width == 1280; }));
    EXPECT_TRUE(PumpUntil([&] {
        return MenuEnabled(game->Menu, command::kUndo) && !MenuEnabled(game->Menu, command::kRedo);
    }));
    PostCommand(game, command::kRedo);
    PumpFor(50);
    EXPECT_EQ(game->Surface->Width, 1280u);
    PostCommand(game, command::kUndo);
    ASSERT_TRUE(waitFor(counted));
}

}  // namespace
}  // namespace kivo::test
