// Export Picture: what it writes of a game, and what it does with a file already there.
#include <fstream>
#include <iterator>

#include "WindowSupport.h"
#include "app/Headless.h"
#include "tests/support/MemoryDisplayScope.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

std::vector<platform::AutoAnswers::Asked> SaveDialogs() {
    std::vector<platform::AutoAnswers::Asked> found;
    for (const auto& asked : RunHost().Answers().History())
        if (asked.kind == platform::AutoAnswers::Asked::Kind::SaveFile) found.push_back(asked);
    return found;
}

TEST(ExportPicture, WritesWhatTheRunnersPngWritesOfTheSameGame) {
    CurrentDirectory dir;
    WindowGame w;
    Game* game = w.game;
    w.Drag({{100, 300}, {500, 320}});  // a wall for the liquid to lie on
    ASSERT_TRUE(w.Settle());
    w.Tap('P');
    const std::uint64_t start = w.FramesShown();
    ASSERT_TRUE(PumpUntil([&] { return w.FramesShown() > start + 40; }));
    w.Tap('P');
    ASSERT_TRUE(PumpUntil([&] { return game->Paused; }));
    game->Rate.Calibrating = false;  // a whole game is saved once calibrated
    ASSERT_TRUE(w.Settle());

    const fs::path saved = dir.Path() / "liquid.kivogame";
    RunHost().Answers().PushFile(saved.string());
    w.Tap('S', Ctrl);
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(saved); }));
    ASSERT_TRUE(w.Settle());
    const fs::path exported = dir.Path() / "liquid";  // the extension is added
    RunHost().Answers().Clear();
    RunHost().Answers().PushFile(exported.string());
    w.Tap('E', Ctrl);
    const fs::path png = dir.Path() / "liquid.png";
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(png); }));
    ASSERT_TRUE(w.Settle());
    const auto asked = SaveDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Export Picture ...");
    EXPECT_EQ(asked[0].text, "liquid.png");  // named after the game

    const fs::path runner = dir.Path() / "runner.png";
    {
        const MemoryDisplayScope memoryDisplay;
        HeadlessOptions options;
        options.load = saved.string();
        options.png = runner.string();
        RunHeadless(options);
    }
    const std::string bytes = Bytes(png);
    EXPECT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes, Bytes(runner));
    EXPECT_TRUE(w.Alive());
}

TEST(ExportPicture, KeepsAnExistingFileUnlessToldAndTellsWhatFails) {
    CurrentDirectory dir;
    WindowGame w;
    const fs::path png = dir.Path() / "picture.png";
    std::ofstream(png) << "old";
    struct Case {
        const char* name;
        std::string path;
        int answer;  // to the question about overwriting; 0: none asked
        bool written;
        const char* told;  // the start of the message; null: none
    };
    const Case cases[] = {
        {"No keeps the file", png.string(), platform::IDNO, false, nullptr},
        {"a folder", dir.Path().string(), 0, false, "Cannot write the picture "},
        {"a missing folder", (dir.Path() / "none" / "x.png").string(), 0, false,
         "Cannot write the picture "},
        {"Yes replaces it", png.string(), platform::IDYES, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunHost().Answers().Clear();
        RunHost().Answers().PushFile(c.path);
        if (c.answer) RunHost().Answers().PushBox(c.answer);
        if (c.told) RunHost().Answers().PushBox(platform::IDOK);
        w.Choose(0, "Export Picture");
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(BoxTexts("Question from Kivo").size(), c.answer ? 1u : 0u);
        const auto told = BoxTexts("Message from Kivo");
        if (c.told) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
        } else {
            EXPECT_TRUE(told.empty());
        }
        EXPECT_EQ(Bytes(png) != "old", c.written);
        EXPECT_TRUE(w.Alive());
    }
    // Nothing but the picture is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kivo::test
