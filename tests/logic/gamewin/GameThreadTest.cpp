// A game on its thread in a real window: start-up, the paused and running loop, quick load,
// the load command and the end of a game.
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GameWinSupport.h"
#include "app/Headless.h"
#include "platform/memory/MemoryDisplay.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

std::uint32_t Rgb(const Picture& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST(GameStart, NewGameShowsItsWindowPausedWithTheWhiteFrame) {
    TableRun run;
    run.table.OpenGame(1, nullptr);
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    auto& host = RunHost();

    // The window's size and title are posted to the GUI side.
    EXPECT_TRUE(PumpUntil([&] {
        const platform::Rect client = host.GetClientRect(game->Window);
        return client.right - client.left == 640 && client.bottom - client.top == 480;
    }));
    EXPECT_TRUE(
        PumpUntil([&] { return host.GetWindowText(game->Window) == "Kivo - KivoGame0 *"; }));
    // Pause Game
    EXPECT_EQ(MenuChecked(game->Menu, command::kPauseGame), std::optional<bool>(true));
    // Double Size
    EXPECT_EQ(MenuChecked(game->Menu, command::kDoubleSize), std::optional<bool>(false));
    // Filter holds
    EXPECT_EQ(MenuChecked(game->Menu, command::kFilter), std::optional<bool>(true));
    EXPECT_TRUE(game->Paused);
    EXPECT_TRUE(game->Rate.Calibrating);
    EXPECT_EQ(game->Engine->Count(), 100u);
    EXPECT_TRUE(host.IsWindow(game->Toolbox));
    EXPECT_EQ(host.IsDlgButtonChecked(game->Toolbox, control::toolbox::kLine),
              platform::BST_CHECKED);
    EXPECT_EQ(host.GetDlgItemInt(game->Toolbox, control::toolbox::kSizeBox, nullptr, true), 3);

    // The context menu shares the five popups of the menu bar.
    ASSERT_EQ(host.GetMenuItemCount(game->ContextMenu), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(host.GetSubMenu(game->ContextMenu, i), host.GetSubMenu(game->Menu, i));

    // The picture: a one-pixel white frame around a black playfield.
    ASSERT_TRUE(PumpUntil([&] { return FramesShown(game->Window) > 0; }));
    const Picture picture = LatestPicture(game->Window);
    ASSERT_EQ(picture.size(), (PictureSize{640, 480}));
    for (int x : {0, 1, 320, 639}) {
        EXPECT_EQ(Rgb(picture, x, 0), kWhite) << x;
        EXPECT_EQ(Rgb(picture, x, 479), kWhite) << x;
    }
    for (int y : {0, 1, 240, 479}) {
        EXPECT_EQ(Rgb(picture, 0, y), kWhite) << y;
        EXPECT_EQ(Rgb(picture, 639, y), kWhite) << y;
    }
    // The molecules wait at (1, 1) and show with the first frame.
    EXPECT_EQ(Rgb(picture, 1, 1), kBlack);
    EXPECT_EQ(Rgb(picture, 320, 240), kBlack);

    // Paused, the liquid stands still. Start-up may still present a few times (fitting the
    // window, docking, display messages): wait until no frame has come for half a second.
    std::uint64_t frames = FramesShown(game->Window);
    auto lastFrame = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] {
        const std::uint64_t now = FramesShown(game->Window);
        if (now != frames) {
            frames = now;
            lastFrame = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - lastFrame > std::chrono::milliseconds(500);
    }));
    PumpFor(300);
    EXPECT_EQ(LatestPicture(game->Window), picture);
    EXPECT_LE(FramesShown(game->Window), frames + 1);  // a repaint at most
}

TEST(GameStart, UnpausedTheMoleculesSpreadFromTheTopLeftCorner) {
    TableRun run;
    run.table.OpenGame(1, nullptr);
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    PostCommand(game, command::kPauseGame);
    const std::uint64_t before = FramesShown(game->Window);
    ASSERT_TRUE(PumpUntil([&] { return FramesShown(game->Window) > before + 30; }));
    const Picture picture = LatestPicture(game->Window);
    // Molecules fall from (1, 1) and spread: some have left the corner.
    int coloured = 0;
    for (int y = 1; y < 479; ++y)
        for (int x = 1; x < 639; ++x) coloured += Rgb(picture, x, y) != kBlack ? 1 : 0;
    EXPECT_GT(coloured, 20);
    EXPECT_EQ(Rgb(picture, 0, 0), kWhite);
    EXPECT_FALSE(game->Paused);
}

// Pauses a running game and waits until its picture shows the playfield as it is: a frame
// that could not be shown (the display was busy) is made up for by a repaint.
bool PauseAndShow(Game* game) {
    PostCommand(game, command::kPauseGame);
    if (!PumpUntil([&] { return game->Paused; })) return false;
    const std::uint64_t frames = FramesShown(game->Window);
    RunHost().InvalidateRect(game->Window, nullptr, false);
    return PumpUntil([&] { return FramesShown(game->Window) > frames; });
}

TEST(GameStart, PaintWhilePausedShowsUnderTheMoleculesAndLeavesNoStrayPixels) {
    // A pool of molecules on the floor, each on a pixel of its own. (New molecules all start on
    // one pixel, where one hides the others.)
    CurrentDirectory dir;
    const fs::path path = dir.Path() / "pool.kivogame";
    WritePoolGameFile(path, 6000);
    const std::string name = path.string();
    TableRun run;
    run.table.OpenGame(1, name.c_str());
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    ASSERT_TRUE(PumpUntil([&] { return game->Engine->Count() == 6000 && game->Paused; }));
    // Let the liquid move a little, then pause.
    const std::uint64_t start = FramesShown(game->Window);
    PostCommand(game, command::kPauseGame);
    ASSERT_TRUE(PumpUntil([&] { return FramesShown(game->Window) > start + 100; }, 30000));
    ASSERT_TRUE(PauseAndShow(game));

    // A wide white line across the floor, over the molecules lying there: on its right half,
    // away from the hint that a paused game shows at the bottom-left.
    auto& host = RunHost();
    host.SetDlgItemInt(game->Toolbox, control::toolbox::kSizeBox, 21, true);
    const auto post = [&](std::uint32_t id, std::uintptr_t keys, int x, int y) {
        host.PostMessage(game->Window, id, keys, platform::MakeLParam(x, y));
    };
    post(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 638, 470);
    post(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, 339, 470);
    post(platform::WM_LBUTTONUP, 0, 339, 470);
    ASSERT_TRUE(PumpUntil([&] { return Rgb(LatestPicture(game->Window), 489, 462) == kWhite; }));
    // The button's release paints nothing: the picture of the last move stays.
    PumpFor(100);

    // Every molecule shows on top of the paint; some of them lie inside it.
    // (The hint's box, which a paused game shows over its picture, hides what lies under it.)
    const platform::Rect area = HintArea(game->Window);
    const auto inHint = [&](int x, int y) {
        return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
    };
    const auto moleculeAt = [&](const Picture& picture, std::uint32_t& inside) {
        std::set<std::uint32_t> positions;
        inside = 0;
        for (std::uint32_t i = 0; i < game->Engine->Count(); ++i)
            positions.insert(game->Engine->Molecules()[i].position);
        for (std::uint32_t p : positions) {
            const int x = static_cast<int>(p % 640), y = static_cast<int>(p / 640);
            if (inHint(x, y)) continue;
            const std::uint32_t c = Rgb(picture, x, y);
            EXPECT_TRUE(c != kBlack && c != kWhite) << x << "," << y;
            if (x >= 349 && x < 629 && y >= 461 && y <= 478) ++inside;
        }
        // Nothing but molecules shows in a molecule's colours.
        for (int y = 1; y < 479; ++y)
            for (int x = 1; x < 639; ++x) {
                if (inHint(x, y)) continue;
                const std::uint32_t c = Rgb(picture, x, y);
                if (c == kBlack || c == kWhite) continue;
                EXPECT_TRUE(positions.count(static_cast<std::uint32_t>(y * 640 + x)))
                    << "stray pixel at " << x << "," << y;
            }
        return positions.size();
    };
    std::uint32_t inside = 0;
    moleculeAt(LatestPicture(game->Window), inside);
    EXPECT_GT(inside, 0u);

    // Running on, no stray pixel remains, and the paint stays whole: where a molecule that lay
    // under it has moved on, the paint shows again, never the black from before.
    PostCommand(game, command::kPauseGame);
    const std::uint64_t frames = FramesShown(game->Window);
    ASSERT_TRUE(PumpUntil([&] { return FramesShown(game->Window) > frames + 200; }, 30000));
    ASSERT_TRUE(PauseAndShow(game));
    const Picture after = LatestPicture(game->Window);
    moleculeAt(after, inside);
    int white = 0, black = 0;
    for (int y = 463; y <= 477; ++y)
        for (int x = 359; x < 619; ++x) {
            white += Rgb(after, x, y) == kWhite ? 1 : 0;
            black += Rgb(after, x, y) == kBlack ? 1 : 0;
        }
    EXPECT_EQ(black, 0);
    EXPECT_GT(white, 0);
}

TEST(GameStart, PaintOverFallingMoleculesStaysWholeWhenTheyFallOn) {
    TableRun run;
    run.table.OpenGame(1, nullptr);
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    // New molecules fall from (1, 1) in a stream down the first columns. Pause while a part
    // of it is in the air, high enough above the floor.
    int row = 0;
    Picture before;
    for (int attempt = 0; attempt < 20 && !row; ++attempt) {
        const std::uint64_t frames = FramesShown(game->Window);
        PostCommand(game, command::kPauseGame);
        ASSERT_TRUE(PumpUntil([&] { return FramesShown(game->Window) > frames + 20; }, 30000));
        ASSERT_TRUE(PauseAndShow(game));
        before = LatestPicture(game->Window);
        for (int y = 100; y < 400 && !row; ++y)
            if (Rgb(before, 1, y) != kBlack || Rgb(before, 2, y) != kBlack) row = y;
    }
    ASSERT_GT(row, 0);

    // A one-pixel line (Shift) across the stream at that row.
    auto& host = RunHost();
    const auto post = [&](std::uint32_t id, std::uintptr_t keys, int x, int y) {
        host.PostMessage(game->Window, id, keys, platform::MakeLParam(x, y));
    };
    post(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON | platform::MK_SHIFT, 1, row);
    post(platform::WM_MOUSEMOVE, platform::MK_LBUTTON | platform::MK_SHIFT, 100, row);
    post(platform::WM_LBUTTONUP, platform::MK_SHIFT, 100, row);
    ASSERT_TRUE(PumpUntil([&] { return Rgb(LatestPicture(game->Window), 50, row) == kWhite; }));
    PumpFor(100);
    // The molecules caught on the line show on top of it.
    const Picture painted = LatestPicture(game->Window);
    for (int x = 1; x < 4; ++x) {
        if (Rgb(before, x, row) != kBlack) {
            EXPECT_EQ(Rgb(painted, x, row), Rgb(before, x, row));
        }
    }

    // They fall on and the line is whole behind them: the stream above now stops on it.
    PostCommand(game, command::kPauseGame);
    const std::uint64_t frames = FramesShown(game->Window);
    ASSERT_TRUE(PumpUntil([&] { return FramesShown(game->Window) > frames + 300; }, 30000));
    ASSERT_TRUE(PauseAndShow(game));
    const Picture after = LatestPicture(game->Window);
    for (int x = 1; x < 100; ++x) EXPECT_EQ(Rgb(after, x, row), kWhite) << x;
}

// A game file with a column of molecules in the air, three wide (columns 1 to 3, rows 10 to
// 109), the lowest first so that the column falls whole, one row a frame.
void WriteFallingColumnGameFile(const fs::path& path) {
    const MemoryDisplayScope memoryDisplay;
    HeadlessGame game;
    game.engine->SetMoleculeCount(300, KindChoice::Mixed);
    const std::uint32_t width = game.surface->Width;
    std::uint32_t i = 0;
    for (std::uint32_t y = 109; y >= 10; --y)
        for (std::uint32_t x = 1; x <= 3; ++x) {
            Molecule m = game.engine->Molecules()[i];
            m.position = y * width + x;
            m.under = 0;
            game.engine->SetMolecule(i++, m);
        }
    game.Save(path.string());
}

TEST(GameStart, WallsDrawnAcrossAStreamInARunningGameStayWhole) {
    // A loaded game with molecules does not calibrate: the count stays as the file has it.
    CurrentDirectory dir;
    const fs::path path = dir.Path() / "column.kivogame";
    WriteFallingColumnGameFile(path);
    const std::string name = path.string();
    TableRun run;
    run.table.OpenGame(1, name.c_str());
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    ASSERT_TRUE(PumpUntil([&] { return game->Engine->Count() == 300 && game->Paused; }));
    // Running, the column falls; once its front has passed row 200 it covers rows 100 to 200.
    PostCommand(game, command::kPauseGame);
    const auto columnBelow = [&](int top) {
        const Picture picture = LatestPicture(game->Window);
        for (int y = top; y < 470; ++y)
            for (int x = 1; x < 4; ++x)
                if (Rgb(picture, x, y) != kBlack) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return columnBelow(200); }, 30000));

    // One-pixel lines (Shift) across the falling column, from the lowest up, while it runs:
    // the game takes one message a frame, so each line crosses the column as it is then.
    auto& host = RunHost();
    const auto post = [&](std::uint32_t id, std::uintptr_t keys, int x, int y) {
        host.PostMessage(game->Window, id, keys, platform::MakeLParam(x, y));
    };
    std::vector<int> rows;
    for (int row = 160; row >= 100; row -= 4) rows.push_back(row);
    for (const int row : rows) {
        post(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON | platform::MK_SHIFT, 1, row);
        post(platform::WM_MOUSEMOVE, platform::MK_LBUTTON | platform::MK_SHIFT, 60, row);
        post(platform::WM_LBUTTONUP, platform::MK_SHIFT, 60, row);
    }
    ASSERT_TRUE(
        PumpUntil([&] { return Rgb(LatestPicture(game->Window), 40, rows.back()) == kWhite; }));
    EXPECT_FALSE(game->Paused);

    // Once the molecules caught in the lines have moved on, every line is whole.
    const std::uint64_t frames = FramesShown(game->Window);
    ASSERT_TRUE(PumpUntil([&] { return FramesShown(game->Window) > frames + 300; }, 30000));
    ASSERT_TRUE(PauseAndShow(game));
    EXPECT_EQ(game->Engine->Count(), 300u);
    const Picture after = LatestPicture(game->Window);
    for (const int row : rows)
        for (int x = 1; x < 60; ++x) EXPECT_EQ(Rgb(after, x, row), kWhite) << x << "," << row;
}

TEST(GameStart, QuickLoadListsTheGameFilesOfTheCurrentDirectory) {
    for (const bool withFiles : {true, false}) {
        SCOPED_TRACE(withFiles);
        CurrentDirectory dir;
        std::vector<std::string> expected;
        if (withFiles) {
            for (const char* name : {"b.kivogame", "a.kivogame", "c c.kivogame"})
                std::ofstream(dir.Path() / name) << "x";
            std::ofstream(dir.Path() / "notes.txt") << "x";
            std::ofstream(dir.Path() / "kivogame") << "x";
            fs::create_directory(dir.Path() / "folder.kivogame");
            // The search order is the directory's own.
            for (const auto& entry : fs::directory_iterator(dir.Path())) {
                const std::string name = entry.path().filename().string();
                if (!entry.is_directory() && name.size() > 9 &&
                    name.substr(name.size() - 9) == ".kivogame")
                    expected.push_back(name);
            }
            ASSERT_EQ(expected.size(), 3u);
        }
        TableRun run;
        run.table.OpenGame(1, nullptr);
        Game* game = run.table.At(0);
        ASSERT_TRUE(TableRun::WaitStarted(game));
        const auto items = MenuItems(game->QuickLoadMenu);
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].first, command::kFirstQuickLoad - static_cast<int>(i));
            EXPECT_EQ(items[i].second, expected[i]);
        }
        // It hangs under "Quick load" in the File popup, shared with the context menu.
        auto& host = RunHost();
        const platform::MenuHandle file = host.GetSubMenu(game->Menu, 0);
        bool found = false;
        for (int i = 0; i < host.GetMenuItemCount(file); ++i) {
            platform::MenuItemInfo info;
            if (host.GetMenuItemInfo(file, i, &info) && info.id == command::kQuickLoad) {
                found = true;
                EXPECT_EQ(info.submenu, game->QuickLoadMenu);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST(GameLoad, APathWithSpacesOpensOneGameNamedAfterItAndLoadsIt) {
    CurrentDirectory dir;
    const fs::path path = dir.Path() / "my saved games" / "big pool.kivogame";
    fs::create_directories(path.parent_path());
    WriteGameFile(path, 500);
    const std::string text = path.string();

    TableRun run;
    run.table.OpenGame(1, text.c_str());
    EXPECT_EQ(run.table.Count(), 1);
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    // The file fixes the count, so the load ends the calibration: wait for both.
    ASSERT_TRUE(PumpUntil([&] { return game->Engine->Count() == 500 && !game->Rate.Calibrating; }));
    // Named after the file once it has loaded.
    EXPECT_TRUE(PumpUntil(
        [&] { return RunHost().GetWindowText(game->Window) == "Kivo - " + text + " *"; }));
    EXPECT_TRUE(game->Paused);
    EXPECT_EQ(std::string(game->Name), text);
}

TEST(GameLoad, AMissingFileIsReportedAndTheGameGoesOn) {
    CurrentDirectory dir;
    const std::string path = (dir.Path() / "no such game.kivogame").string();
    RunHost().Answers().PushBox(platform::IDOK);

    TableRun run;
    run.table.OpenGame(1, path.c_str());
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    ASSERT_TRUE(PumpUntil([] {
        for (const auto& asked : RunHost().Answers().History())
            if (asked.caption == "Message from Kivo") return true;
        return false;
    }));
    const auto history = RunHost().Answers().History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().caption, "Message from Kivo");
    EXPECT_EQ(history.back().text, std::string(std::strerror(ENOENT)) + "\n");
    // The game goes on as a new one: it never takes the name of a file it does not hold.
    ASSERT_TRUE(
        PumpUntil([&] { return RunHost().GetWindowText(game->Window) == "Kivo - KivoGame0 *"; }));
    PumpFor(100);
    EXPECT_EQ(std::string(game->Name), "KivoGame0");
    EXPECT_NE(game->ThreadId.load(), platform::kNoThread);
    EXPECT_EQ(run.table.Count(), 1);
    EXPECT_EQ(game->Engine->Count(), 100u);
}

TEST(GameEnd, ClosingTheWindowEndsTheGameWithZero) {
    TableRun run;
    run.table.OpenGame(1, nullptr);
    Game* game = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(game));
    // What WM_DESTROY and "Close Game" do: the quit message to the game's own thread.
    platform::MessageQueue::Find(game->ThreadId.load())->PostQuit(0);
    ASSERT_TRUE(PumpUntil([&] { return run.ended; }));
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.table.Count(), 0);
}

TEST(GameEnd, AnErrorInAFrameClosesThatGameOnly) {
    TableRun run;
    run.table.OpenGame(1, nullptr);
    Game* healthy = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(healthy));

    // The second game's playfield lives on a display whose surface lock fails.
    platform::MemoryDisplayDriver memory;
    platform::DisplayDriver& previous = platform::Display();
    platform::InstallDisplay(&memory);
    run.table.OpenGame(1, nullptr);
    Game* failing = run.table.At(1);
    ASSERT_TRUE(TableRun::WaitStarted(failing));
    platform::InstallDisplay(&previous);
    memory.FailNext("Offscreen.Lock", platform::DDERR_GENERIC, 1000);

    RunHost().Answers().PushBox(platform::IDOK);
    PostCommand(failing, command::kPauseGame);
    ASSERT_TRUE(PumpUntil([&] { return run.table.At(1) == nullptr; }));
    const auto history = RunHost().Answers().History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().caption, "Error:");
    EXPECT_EQ(history.back().style & platform::MB_SYSTEMMODAL, platform::MB_SYSTEMMODAL);
    EXPECT_NE(history.back().text.find("thrown at line"), std::string::npos);
    EXPECT_EQ(run.table.Count(), 1);
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.table.At(0), healthy);
    EXPECT_NE(healthy->ThreadId.load(), platform::kNoThread);
}

TEST(GameEnd, AnErrorInTheWindowProcedureClosesThatGameOnly) {
    TableRun run;
    run.table.OpenGame(1, nullptr);
    run.table.OpenGame(1, nullptr);
    Game* failing = run.table.At(0);
    Game* healthy = run.table.At(1);
    ASSERT_TRUE(TableRun::WaitStarted(failing));
    ASSERT_TRUE(TableRun::WaitStarted(healthy));
    RunHost().Answers().PushBox(platform::IDOK);
    // A load dialog that fails (its path fits no buffer) raises inside the window procedure.
    RunHost().Answers().PushFile("/" + std::string(PATH_MAX + 10, 'a'));
    PostCommand(failing, command::kLoadGame);
    ASSERT_TRUE(PumpUntil([&] { return run.table.At(0) == nullptr; }));
    const auto history = RunHost().Answers().History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().caption, "Error:");
    EXPECT_NE(history.back().text.find("The Load Dialog box wouldn't open"), std::string::npos);
    EXPECT_EQ(run.table.Count(), 1);
    EXPECT_FALSE(run.ended);
    EXPECT_NE(healthy->ThreadId.load(), platform::kNoThread);
}

}  // namespace
}  // namespace kivo::test
