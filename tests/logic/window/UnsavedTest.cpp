// Unsaved work and failed loads on a running game: a failed load leaves the game exactly as it
// was, and every action that discards a game asks "Save changes to NAME?" exactly when the
// player changed it, with Yes saving, No discarding and Cancel keeping everything.
#include <fstream>
#include <iterator>

#include "WindowSupport.h"
#include "app/Headless.h"
#include "resources/Ids.h"
#include "tests/support/MemoryDisplayScope.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kYesNoCancel = 0x3;

// A game file of count molecules on a playfield of the given size. No game may be starting
// while it runs (it installs the memory display for a moment).
void WriteGameFile(const fs::path& path, std::uint32_t count, std::uint32_t width = 640,
                   std::uint32_t height = 480) {
    const MemoryDisplayScope memoryDisplay;
    HeadlessGame game;
    if (width != 640 || height != 480) game.engine->Resize(width, height);
    game.engine->SetMoleculeCount(count, KindChoice::Mixed);
    game.RunFrames(3);
    game.Save(path.string());
}

void Drop(WindowGame& w, const fs::path& file) {
    DropFiles(w.game->Window, {file.string()});
}

void LoadFrom(WindowGame& w, const fs::path& file) {
    RunHost().Answers().PushFile(file.string());
    w.Tap('L', Ctrl);
}

void QuickLoad(WindowGame& w, const std::string& name) {
    MenuView menu = w.Popup(0);
    menu->popup(Spot{0, 0});
    MenuItemView quick = ActionWithText(menu, "Quick load");
    ASSERT_TRUE(quick && quick->menu());
    ASSERT_TRUE(PumpUntil([&] { return ActionWithText(quick->menu(), name) != nullptr; }));
    ActionWithText(quick->menu(), name)->trigger();
    menu->hide();
}

// The state a failed load must leave alone.
struct Snapshot {
    std::string name, title;
    Picture picture;
    std::uint32_t count = 0, width = 0;
    bool changed = false;
};

Snapshot Take(WindowGame& w) {
    EXPECT_TRUE(w.Settle());
    return {w.game->Name,
            RunHost().GetWindowText(w.game->Window),
            w.Image(),
            w.game->Engine->Count(),
            w.game->Surface->Width,
            w.game->Changed.load()};
}

TEST(FailedLoad, LeavesTheGameAsItWasNameAndTitleIncluded) {
    CurrentDirectory dir;
    const fs::path game = dir.Path() / "game.kivogame";
    WriteGameFile(game, 123);
    std::ofstream(dir.Path() / "README") << "Not a game at all.\n";
    // A larger picture whose molecule count is cut short: the file fails after its picture.
    const fs::path cut = dir.Path() / "cut.kivogame";
    WriteGameFile(cut, 50, 800, 600);
    const std::string whole = Bytes(cut);
    std::ofstream(cut, std::ios::binary | std::ios::trunc)
        << whole.substr(0, whole.rfind("MOLS") + 6);
    // A picture whose file lists more molecules than it holds.
    const fs::path liar = dir.Path() / "liar.kivogame";
    WriteGameFile(liar, 50, 800, 600);
    std::string lie = Bytes(liar);
    const std::size_t at = lie.rfind("MOLS") + 4;
    lie[at] = lie[at + 1] = lie[at + 2] = '\xFF';
    std::ofstream(liar, std::ios::binary | std::ios::trunc) << lie;

    WindowGame w;
    LoadFrom(w, game);
    ASSERT_TRUE(PumpUntil([&] { return std::string(w.game->Name) == game.string(); }));
    w.Drag({{100, 300}, {500, 320}});  // a change of its own, kept through the failures
    struct Case {
        const char* what;
        std::function<void()> load;
        std::string message;
    };
    const Case cases[] = {
        {"a dropped README", [&] { Drop(w, dir.Path() / "README"); },
         "This file is not a valid Kivo game file"},
        {"a dropped file that does not exist", [&] { Drop(w, dir.Path() / "gone.kivogame"); },
         std::string(std::strerror(ENOENT)) + "\n"},
        {"a count cut short, by the load dialog", [&] { LoadFrom(w, cut); },
         "This file is damaged: the molecule count is incomplete"},
        {"more molecules than held, by quick load", [&] { QuickLoad(w, "liar.kivogame"); },
         "This file is damaged: it lists more molecules than it holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot before = Take(w);
        ASSERT_TRUE(before.changed);
        RunHost().Answers().Clear();
        RunHost().Answers().PushBox(platform::IDNO);  // do not save the drawing
        RunHost().Answers().PushBox(platform::IDOK);  // the message
        c.load();
        ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
        EXPECT_EQ(BoxTexts("Message from Kivo")[0], c.message);
        EXPECT_EQ(BoxTexts("Question from Kivo").size(), 1u);
        const Snapshot after = Take(w);
        EXPECT_EQ(after.name, before.name);
        EXPECT_EQ(after.title, before.title);
        EXPECT_EQ(after.count, before.count);
        EXPECT_EQ(after.width, before.width);
        EXPECT_TRUE(after.picture == before.picture);
        EXPECT_TRUE(after.changed);  // still unsaved: a later close asks again
    }
    // Save Game still offers the game's own file, never the one that failed.
    RunHost().Answers().Clear();
    RunHost().Answers().PushFile("");
    w.Tap('S', Ctrl);
    ASSERT_TRUE(w.Settle());
    const auto history = RunHost().Answers().History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().text, game.string());
}

// One discarding action: what the player does, and how to see that the game was discarded.
struct Discarding {
    const char* what;
    std::function<void(WindowGame&, const fs::path& dir)> act;
    std::function<bool(WindowGame&)> discarded;
};

bool Closed(WindowGame& w) {
    return w.Run().table.At(0) == nullptr;
}
bool Replaced(WindowGame& w) {
    return w.Run().table.At(0) == w.game && w.game->Engine && w.game->Engine->Count() == 77;
}

const std::vector<Discarding>& DiscardingActions() {
    static const std::vector<Discarding> actions = {
        {"Close Game (Ctrl+X)", [](WindowGame& w, const fs::path&) { w.Tap('X', Ctrl); }, Closed},
        {"closing the window",
         [](WindowGame& w, const fs::path&) { CloseByPlayer(w.game->Window); }, Closed},
        {"Quit (Ctrl+Q)", [](WindowGame& w, const fs::path&) { w.Tap('Q', Ctrl); },
         [](WindowGame& w) { return w.Run().ended; }},
        {"dropping a file",
         [](WindowGame& w, const fs::path& dir) { Drop(w, dir / "other.kivogame"); }, Replaced},
        {"Load Game",
         [](WindowGame& w, const fs::path& dir) { LoadFrom(w, dir / "other.kivogame"); }, Replaced},
        {"Quick load", [](WindowGame& w, const fs::path&) { QuickLoad(w, "other.kivogame"); },
         Replaced},
        {"an example", [](WindowGame& w, const fs::path&) { w.Choose(0, "Examples", "Pump loop"); },
         [](WindowGame& w) { return std::string(w.game->Name) == "pump-loop"; }},
    };
    return actions;
}

TEST(Unsaved, EachDiscardingActionAsksExactlyWhenTheGameChangedAndCancelKeepsIt) {
    CurrentDirectory dir;
    WriteGameFile(dir.Path() / "other.kivogame", 77);
    for (const Discarding& action : DiscardingActions()) {
        SCOPED_TRACE(action.what);
        {
            // Never changed: no question, the game goes at once.
            WindowGame w;
            action.act(w, dir.Path());
            ASSERT_TRUE(PumpUntil([&] { return action.discarded(w); }));
            EXPECT_TRUE(BoxTexts("Question from Kivo").empty());
        }
        {
            // A stroke changes it: Cancel keeps everything.
            WindowGame w;
            w.Drag({{100, 300}, {500, 320}});
            const Snapshot before = Take(w);
            RunHost().Answers().PushBox(platform::IDCANCEL);
            action.act(w, dir.Path());
            ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Question from Kivo").empty(); }));
            const Snapshot after = Take(w);
            const auto history = RunHost().Answers().History();
            EXPECT_EQ(BoxTexts("Question from Kivo"),
                      std::vector<std::string>{"Save changes to KivoGame0?"});
            for (const auto& asked : history)
                if (asked.caption == "Question from Kivo") {
                    EXPECT_EQ(asked.style & 0xF, kYesNoCancel);
                    EXPECT_EQ(asked.owner, w.game->Window);
                }
            EXPECT_FALSE(action.discarded(w));
            EXPECT_TRUE(w.Alive());
            EXPECT_EQ(after.count, before.count);
            EXPECT_TRUE(after.picture == before.picture);
            EXPECT_TRUE(after.changed);
            // No discards it.
            RunHost().Answers().PushBox(platform::IDNO);
            action.act(w, dir.Path());
            ASSERT_TRUE(PumpUntil([&] { return action.discarded(w); }));
            EXPECT_EQ(BoxTexts("Question from Kivo").size(), 2u);
        }
    }
}

// Opens the count dialog, gives it a number and closes it with OK (control::count::kOk) or Cancel.
void CountDialog(WindowGame& w, int button) {
    w.Tap('M', Ctrl);
    ASSERT_TRUE(PumpUntil([&] { return WindowShown(w.game->CountDialog); }));
    const platform::WindowHandle dialog = w.game->CountDialog;
    const auto control = [&](int id) { return ControlView(dialog, id); };
    const ControlView calibrate = control(control::count::kCalibrateBox);
    ASSERT_TRUE(calibrate);
    if (calibrate->isChecked()) calibrate->click();
    const ControlView number = control(control::count::kNumberEdit);
    ASSERT_TRUE(number);
    number->setText("500");
    const ControlView press = control(button);
    ASSERT_TRUE(press);
    press->click();
    ASSERT_TRUE(PumpUntil([&] { return w.game->CountDialog == platform::kNoWindow; }));
}

TEST(Unsaved, WhatChangesAGameAndWhatDoesNot) {
    CurrentDirectory dir;
    WindowGame w;
    struct Case {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    const Case cases[] = {
        {"pause and run",
         [&] {
             w.Choose(2, "Pause Game");
             w.Choose(2, "Pause Game");
         },
         false},
        {"densities", [&] { w.Choose(2, "Liquid Densities"); }, false},
        {"the filter", [&] { w.Choose(2, "Filter"); }, false},
        {"the playfield grown", [&] { w.Choose(2, "Expand screen area to", "800x600"); }, true},
        {"a stroke",
         [&] {
             w.Drag({{100, 300}, {200, 300}});
         },
         true},
        {"the count dialog cancelled", [&] { CountDialog(w, platform::IDCANCEL); }, false},
        {"a molecule count confirmed", [&] { CountDialog(w, control::count::kOk); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.game->Changed.store(false);
        ASSERT_TRUE(w.Settle());
        c.act();
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(w.game->Changed.load(), c.changes);
    }
    // Choosing the size it has already changes nothing.
    w.game->Changed.store(false);
    w.Choose(2, "Expand screen area to", "800x600");
    ASSERT_TRUE(w.Settle());
    EXPECT_FALSE(w.game->Changed.load());
}

TEST(Unsaved, YesSavesFirstAndGoesOnOnlyWhenTheSaveSucceeded) {
    CurrentDirectory dir;
    {
        // Unnamed: Yes asks where; a cancelled save dialog keeps the game.
        WindowGame w;
        w.Drag({{100, 300}, {500, 320}});
        ASSERT_TRUE(w.Settle());
        RunHost().Answers().PushBox(platform::IDYES);
        RunHost().Answers().PushFile("");
        w.Tap('X', Ctrl);
        ASSERT_TRUE(w.Settle());
        EXPECT_TRUE(w.Alive());
        EXPECT_TRUE(w.game->Changed.load());

        RunHost().Answers().PushBox(platform::IDYES);
        RunHost().Answers().PushFile((dir.Path() / "kept").string());
        w.Tap('X', Ctrl);
        ASSERT_TRUE(PumpUntil([&] { return Closed(w); }));
        EXPECT_EQ(Bytes(dir.Path() / "kept.kivogame").substr(0, 4), "Kivo");
    }
    {
        // Named after the file it was loaded from: Yes saves there without a dialog.
        const fs::path file = dir.Path() / "mine.kivogame";
        WriteGameFile(file, 30);
        const std::string old = Bytes(file);
        WindowGame w;
        LoadFrom(w, file);
        ASSERT_TRUE(PumpUntil([&] { return std::string(w.game->Name) == file.string(); }));
        w.Drag({{100, 300}, {500, 320}});
        ASSERT_TRUE(w.Settle());
        RunHost().Answers().Clear();
        RunHost().Answers().PushBox(platform::IDYES);
        CloseByPlayer(w.game->Window);
        ASSERT_TRUE(PumpUntil([&] { return Closed(w); }));
        EXPECT_EQ(BoxTexts("Question from Kivo"),
                  std::vector<std::string>{"Save changes to " + file.string() + "?"});
        EXPECT_NE(Bytes(file), old);
        for (const auto& asked : RunHost().Answers().History())
            EXPECT_NE(asked.kind, platform::AutoAnswers::Asked::Kind::SaveFile);
    }
    {
        // Saved: unchanged again, so closing asks nothing.
        WindowGame w;
        w.Drag({{100, 300}, {500, 320}});
        RunHost().Answers().PushFile((dir.Path() / "saved").string());
        w.Tap('S', Ctrl);
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(dir.Path() / "saved.kivogame"); }));
        ASSERT_TRUE(w.Settle());
        w.Tap('X', Ctrl);
        ASSERT_TRUE(PumpUntil([&] { return Closed(w); }));
        EXPECT_TRUE(BoxTexts("Question from Kivo").empty());
    }
}

TEST(Unsaved, QuitAsksEachChangedGameInTurnAndCancelOnAnyKeepsThemAll) {
    CurrentDirectory dir;
    WindowGame w;
    w.Run().table.OpenGame(platform::SW_SHOWNORMAL, nullptr);
    w.Run().table.OpenGame(platform::SW_SHOWNORMAL, nullptr);
    Game* second = w.Run().table.At(1);
    Game* unchanged = w.Run().table.At(2);
    ASSERT_TRUE(TableRun::WaitStarted(second) && TableRun::WaitStarted(unchanged));
    w.Drag({{100, 300}, {500, 320}});
    // A stroke in the second game, through its window's messages.
    auto& host = RunHost();
    host.PostMessage(second->Window, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                     platform::MakeLParam(50, 50));
    host.PostMessage(second->Window, platform::WM_LBUTTONUP, 0, platform::MakeLParam(60, 50));
    // Changed comes with the press; the release must have ended the drag's cursor confinement
    // too, or the first game's pointer would be kept to the second game's playfield.
    ASSERT_TRUE(PumpUntil(
        [&] { return second->Changed.load() && !second->Drawing && !CursorClip().has_value(); }));
    ASSERT_TRUE(w.Settle());

    const auto questions = [] {
        std::vector<std::pair<std::string, platform::WindowHandle>> asked;
        for (const auto& a : RunHost().Answers().History())
            if (a.caption == "Question from Kivo") asked.emplace_back(a.text, a.owner);
        return asked;
    };
    RunHost().Answers().Clear();
    RunHost().Answers().PushBox(platform::IDNO);
    RunHost().Answers().PushBox(platform::IDCANCEL);
    w.Tap('Q', Ctrl);
    ASSERT_TRUE(PumpUntil([&] { return questions().size() == 2; }));
    PumpFor(200);
    const std::vector<std::pair<std::string, platform::WindowHandle>> expected = {
        {"Save changes to KivoGame0?", w.game->Window},
        {"Save changes to KivoGame1?", second->Window}};
    EXPECT_EQ(questions(), expected);
    EXPECT_FALSE(w.Run().ended);
    EXPECT_EQ(w.Run().table.Count(), 3);
    EXPECT_TRUE(w.game->Changed.load() && second->Changed.load());

    // Asked again, both agree: the loop ends, and only then are the games ended.
    RunHost().Answers().Clear();
    RunHost().Answers().PushBox(platform::IDNO);
    RunHost().Answers().PushBox(platform::IDNO);
    w.Tap('Q', Ctrl);
    ASSERT_TRUE(PumpUntil([&] { return w.Run().ended; }));
    EXPECT_EQ(questions().size(), 2u);
    EXPECT_EQ(w.Run().code, 0);
    EXPECT_EQ(w.Run().table.Count(), 3);
}

}  // namespace
}  // namespace kivo::test
