// Load, save, drop, quick load, help and the About box's ways out, on a running game whose file
// dialogs and boxes are answered for the player.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "WindowSupport.h"
#include "app/Headless.h"
#include "resources/Ids.h"
#include "tests/support/MemoryDisplayScope.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// A game file with the given molecule count, made as a game thread makes a new game. No game
// may be starting while it runs (it installs the memory display for a moment).
void WriteGameFile(const fs::path& path, std::uint32_t molecules) {
    const MemoryDisplayScope memoryDisplay;
    HeadlessGame game;
    game.engine->SetMoleculeCount(molecules, KindChoice::Mixed);
    game.RunFrames(3);
    game.Save(path.string());
}

// Saves through the menu with the save dialog answering path (and the boxes as given).
void SaveAs(WindowGame& w, const std::string& path) {
    RunHost().Answers().PushFile(path);
    w.Tap('S', Ctrl);
}

void LoadFrom(WindowGame& w, const std::string& path) {
    RunHost().Answers().PushFile(path);
    w.Tap('L', Ctrl);
}

std::vector<platform::AutoAnswers::Asked> Dialogs(platform::AutoAnswers::Asked::Kind kind) {
    std::vector<platform::AutoAnswers::Asked> found;
    for (const auto& asked : RunHost().Answers().History())
        if (asked.kind == kind) found.push_back(asked);
    return found;
}

TEST(FileCommands, SavingThenLoadingGivesTheSamePictureAndMolecules) {
    CurrentDirectory dir;
    WindowGame w;
    w.Drag({{100, 300}, {500, 320}});  // a wall to keep
    ASSERT_TRUE(w.Settle());
    w.Choose(2, "Pause Game");  // let the molecules move
    const std::uint64_t start = w.FramesShown();
    ASSERT_TRUE(PumpUntil([&] { return w.FramesShown() > start + 40; }));
    w.Choose(2, "Pause Game");
    ASSERT_TRUE(PumpUntil([&] { return w.game->Paused; }));
    w.game->Rate.Calibrating = false;  // a whole game is saved once calibrated
    ASSERT_TRUE(w.Settle());
    const Picture saved = w.Image();
    const std::uint32_t count = w.game->Engine->Count();

    const fs::path file = dir.Path() / "pool.kivogame";
    SaveAs(w, (dir.Path() / "pool.txt").string());  // any extension becomes ".kivogame"
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(file); }));
    const auto save = Dialogs(platform::AutoAnswers::Asked::Kind::SaveFile);
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].caption, "Save Kivo Game As ...");
    EXPECT_EQ(save[0].text, "KivoGame0");  // the game's name is proposed
    EXPECT_EQ(save[0].style,
              platform::OFN_PATHMUSTEXIST | platform::OFN_EXPLORER | platform::OFN_LONGNAMES);
    EXPECT_EQ(std::string(w.game->Name), file.string());
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // Paint over it, then load it back.
    w.Drag({{50, 100}, {600, 100}});
    ASSERT_TRUE(w.Settle());
    ASSERT_NE(w.Image(), saved);
    RunHost().Answers().PushBox(platform::IDNO);  // the painted game is not saved
    LoadFrom(w, file.string());
    ASSERT_TRUE(PumpUntil([&] { return w.Image() == saved; }));
    EXPECT_EQ(w.game->Engine->Count(), count);
    EXPECT_TRUE(w.game->Paused);
    EXPECT_FALSE(w.game->Rate.Calibrating);
    EXPECT_TRUE(PumpUntil([&] {
        return RunHost().GetWindowText(w.game->Window) == "Kivo - " + file.string() + " *";
    }));
    const auto open = Dialogs(platform::AutoAnswers::Asked::Kind::OpenFile);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].caption, "Open Kivo Game File ...");
    EXPECT_EQ(open[0].text, file.string());
    EXPECT_EQ(open[0].style, platform::OFN_FILEMUSTEXIST | platform::OFN_PATHMUSTEXIST |
                                 platform::OFN_HIDEREADONLY | platform::OFN_EXPLORER |
                                 platform::OFN_LONGNAMES);
    EXPECT_TRUE(BoxTexts("Message from Kivo").empty());
}

TEST(FileCommands, AGameSavedWhileCalibratingHoldsOnlyItsPicture) {
    CurrentDirectory dir;
    WindowGame w;
    ASSERT_TRUE(w.game->Rate.Calibrating);
    SaveAs(w, (dir.Path() / "picture").string());
    const fs::path file = dir.Path() / "picture.kivogame";
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(file) && fs::file_size(file) > 0; }));
    ASSERT_TRUE(w.Settle());
    const std::string bytes = Bytes(file);
    EXPECT_EQ(bytes.substr(0, 4), "Kivo");
    EXPECT_EQ(bytes.find("MOLS"), std::string::npos);
}

TEST(FileCommands, ChoosingGame1TxtLoadsGame1Kivogame) {
    CurrentDirectory dir;
    WriteGameFile(dir.Path() / "game1.kivogame", 321);
    std::ofstream(dir.Path() / "game1.txt") << "not a game";
    WindowGame w;
    LoadFrom(w, (dir.Path() / "game1.txt").string());
    EXPECT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == 321; }));
    EXPECT_EQ(std::string(w.game->Name), (dir.Path() / "game1.kivogame").string());

    // Without a game1.kivogame beside it, the load reports the missing file.
    fs::remove(dir.Path() / "game1.kivogame");
    RunHost().Answers().PushBox(platform::IDOK);
    LoadFrom(w, (dir.Path() / "game1.txt").string());
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    EXPECT_EQ(BoxTexts("Message from Kivo")[0], std::string(std::strerror(ENOENT)) + "\n");
    EXPECT_TRUE(w.Alive());
    EXPECT_EQ(w.game->Engine->Count(), 321u);
}

TEST(FileCommands, ACancelledDialogChangesNothingAndAFailingOneClosesTheGame) {
    CurrentDirectory dir;
    WindowGame w;
    LoadFrom(w, "");  // cancel
    SaveAs(w, "");
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(std::string(w.game->Name), "KivoGame0");
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    EXPECT_TRUE(w.Alive());

    // The dialog reports a failure: the path it was given does not fit any buffer.
    RunHost().Answers().PushBox(platform::IDOK);
    LoadFrom(w, "/" + std::string(PATH_MAX + 10, 'a'));
    ASSERT_TRUE(PumpUntil([&] { return w.Run().table.At(0) == nullptr; }));
    const auto errors = BoxTexts("Error:");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The Load Dialog box wouldn't open"), std::string::npos);
}

TEST(FileCommands, APathTooLongForTheGamesNameIsRefusedWithAMessage) {
    CurrentDirectory dir;
    WindowGame w;
    const std::string tooLong = "/tmp/" + std::string(1030, 'b') + ".txt";
    for (int save = 0; save < 2; ++save) {
        RunHost().Answers().Clear();
        RunHost().Answers().PushBox(platform::IDOK);
        if (save) {
            SaveAs(w, tooLong);
        } else {
            LoadFrom(w, tooLong);
        }
        ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
        EXPECT_NE(BoxTexts("Message from Kivo")[0].find("too long"), std::string::npos);
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(std::string(w.game->Name), "KivoGame0");
        EXPECT_TRUE(w.Alive());
    }
}

TEST(FileCommands, SavingOverAFileAsksAndNoLeavesItUntouched) {
    CurrentDirectory dir;
    const fs::path file = dir.Path() / "old.kivogame";
    std::ofstream(file) << "the old game";
    WindowGame w;

    RunHost().Answers().PushBox(platform::IDNO);
    SaveAs(w, file.string());
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Question from Kivo").empty(); }));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(BoxTexts("Question from Kivo")[0], "This file already exists. Overwrite?");
    const auto history = RunHost().Answers().History();
    EXPECT_EQ(history.back().style & 0xF, platform::MB_YESNO);
    EXPECT_EQ(Bytes(file), "the old game");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    RunHost().Answers().PushBox(platform::IDYES);
    SaveAs(w, file.string());
    ASSERT_TRUE(PumpUntil([&] { return Bytes(file).substr(0, 4) == "Kivo"; }));
    EXPECT_EQ(BoxTexts("Question from Kivo").size(), 2u);
    EXPECT_TRUE(BoxTexts("Message from Kivo").empty());

    // A folder of that name is not offered for overwriting: the save says why it cannot be.
    fs::create_directory(dir.Path() / "folder.kivogame");
    RunHost().Answers().PushBox(platform::IDOK);
    SaveAs(w, (dir.Path() / "folder.kivogame").string());
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    EXPECT_EQ(BoxTexts("Message from Kivo")[0], std::string(std::strerror(EISDIR)) + "\n");
    EXPECT_EQ(BoxTexts("Question from Kivo").size(), 2u);
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder.kivogame"));
}

// Keeps files from growing beyond a limit while it lives (SIGXFSZ ignored, so writes fail).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(FileCommands, ASaveThatFailsHalfWayLeavesTheOldFileAndSaysWhy) {
    CurrentDirectory dir;
    const fs::path file = dir.Path() / "keep.kivogame";
    WriteGameFile(file, 2000);
    const std::string old = Bytes(file);
    WindowGame w;
    w.game->Rate.Calibrating = false;
    {
        // The new file can take its first bytes only.
        FileSizeLimit limit(64);
        RunHost().Answers().PushBox(platform::IDYES);  // overwrite
        RunHost().Answers().PushBox(platform::IDOK);   // the message
        SaveAs(w, file.string());
        ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    }
    EXPECT_EQ(BoxTexts("Message from Kivo")[0], std::string(std::strerror(EFBIG)) + "\n");
    EXPECT_EQ(Bytes(file), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(w.Alive());
}

TEST(FileCommands, ASaveIntoAReadOnlyFolderLeavesTheOldFileAndSaysWhy) {
    CurrentDirectory dir;
    const fs::path folder = dir.Path() / "locked";
    fs::create_directory(folder);
    const fs::path file = folder / "keep.kivogame";
    std::ofstream(file) << "the old game";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder.c_str(), W_OK) == 0) {
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "this user may write into read-only folders";
    }
    WindowGame w;
    RunHost().Answers().PushBox(platform::IDYES);
    RunHost().Answers().PushBox(platform::IDOK);
    SaveAs(w, file.string());
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    EXPECT_EQ(BoxTexts("Message from Kivo")[0], std::string(std::strerror(EACCES)) + "\n");
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(Bytes(file), "the old game");
}

TEST(FileCommands, LoadsThatCannotBeDoneSayWhyAndTheGameGoesOn) {
    CurrentDirectory dir;
    WriteGameFile(dir.Path() / "game.kivogame", 123);
    // A FIFO without a writer (a blocking open would hold the game thread for ever), a folder,
    // and 36 bytes claiming a 16384 x 4096 picture.
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe.kivogame").c_str(), 0600), 0);
    fs::create_directory(dir.Path() / "folder.kivogame");
    std::string header = "KivoBMAP";
    for (std::uint32_t v : {90u, 16384u, 4096u, 8u, 0u, 0x534C4F4Du, 16384u * 4096u})
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(v >> (8 * i)));
    std::ofstream(dir.Path() / "header.kivogame", std::ios::binary) << header;
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"pipe", "This is not a regular file"},
        {"folder", "This is not a regular file"},
        {"header", "This file is damaged: its picture is incomplete"},
    };
    WindowGame w;
    LoadFrom(w, (dir.Path() / "game.kivogame").string());
    ASSERT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == 123; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunHost().Answers().Clear();
        RunHost().Answers().PushBox(platform::IDOK);
        LoadFrom(w, (dir.Path() / c.name).string());
        ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
        EXPECT_EQ(BoxTexts("Message from Kivo")[0], c.message);
        ASSERT_TRUE(w.Settle());
        EXPECT_TRUE(w.Alive());
        EXPECT_EQ(w.game->Engine->Count(), 123u);
        EXPECT_EQ(w.game->Surface->Width, 640u);
    }
}

TEST(FileCommands, SavingThroughALinkReplacesItsTargetAndKeepsTheLink) {
    CurrentDirectory dir;
    fs::create_directory(dir.Path() / "real");
    std::ofstream(dir.Path() / "real/old.kivogame") << "the old game";
    fs::create_symlink("real/old.kivogame", dir.Path() / "link.kivogame");
    WindowGame w;
    w.game->Rate.Calibrating = false;
    RunHost().Answers().PushBox(platform::IDYES);  // overwrite
    SaveAs(w, (dir.Path() / "link.kivogame").string());
    ASSERT_TRUE(
        PumpUntil([&] { return Bytes(dir.Path() / "real/old.kivogame").substr(0, 4) == "Kivo"; }));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.kivogame"));
    EXPECT_EQ(BoxTexts("Question from Kivo").size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "real"), fs::directory_iterator()),
              1);
}

TEST(FileCommands, DroppingThreeFilesLoadsTheFirst) {
    CurrentDirectory dir;
    const char* names[] = {"first.kivogame", "second.kivogame", "third.kivogame"};
    const std::uint32_t counts[] = {111, 222, 333};
    for (int i = 0; i < 3; ++i) WriteGameFile(dir.Path() / names[i], counts[i]);
    WindowGame w;
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back((dir.Path() / name).string());
    ASSERT_TRUE(DropFiles(w.game->Window, paths));
    ASSERT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == 111; }));
    EXPECT_EQ(std::string(w.game->Name), (dir.Path() / names[0]).string());
    PumpFor(300);
    EXPECT_EQ(w.game->Engine->Count(), 111u);  // the others are not loaded after it
}

TEST(FileCommands, AQuickLoadEntryLoadsThatFileFromTheCurrentDirectory) {
    CurrentDirectory dir;
    WriteGameFile(dir.Path() / "quick.kivogame", 444);
    WindowGame w;
    MenuView file = w.Popup(0);
    file->popup(Spot{0, 0});
    MenuItemView quick = ActionWithText(file, "Quick load");
    ASSERT_TRUE(quick && quick->menu());
    ASSERT_TRUE(PumpUntil([&] { return quick->menu()->actions().size() == 1; }));
    quick->menu()->actions()[0]->trigger();
    file->hide();
    EXPECT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == 444; }));
    EXPECT_EQ(std::string(w.game->Name), "quick.kivogame");
}

TEST(FileCommands, HelpOpensTheDocumentOfTheCurrentDirectoryOrNamesItsPlace) {
    CurrentDirectory dir;
    const std::string help = (dir.Path() / "Docs" / "index.html").string();
    WindowGame w;

    // No document anywhere: the box names every place it was looked for.
    RunHost().Answers().PushBox(platform::IDOK);
    w.Tap(platform::VK_F1);
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    const std::string missing = BoxTexts("Message from Kivo")[0];
    EXPECT_EQ(missing.rfind("Kivo's help document was not found.", 0), 0u) << missing;
    EXPECT_NE(missing.find("\n" + help + "\n"), std::string::npos) << missing;
    EXPECT_NE(missing.find("/share/kivo/Docs/index.html"), std::string::npos) << missing;
    EXPECT_TRUE(ShellTargets().empty());

    fs::create_directory(dir.Path() / "Docs");
    std::ofstream(help) << "<html></html>";
    // Opened: nothing to say.
    RunHost().Answers().PushShell(true);
    w.Tap(platform::VK_F1);
    ASSERT_TRUE(PumpUntil([] { return !ShellTargets().empty(); }));
    EXPECT_EQ(ShellTargets()[0], help);
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(BoxTexts("Message from Kivo").size(), 1u);

    // Nothing could open it: the player is told where it is.
    RunHost().Answers().PushShell(false);
    RunHost().Answers().PushBox(platform::IDOK);
    w.Tap(platform::VK_F1);
    ASSERT_TRUE(PumpUntil([] { return BoxTexts("Message from Kivo").size() == 2; }));
    EXPECT_EQ(BoxTexts("Message from Kivo")[1],
              "No program could open Kivo's help document:\n" + help);
    EXPECT_TRUE(w.Alive());
}

TEST(FileCommands, TheAboutBoxOpensTheHomePageOrTheHelp) {
    CurrentDirectory dir;
    fs::create_directory(dir.Path() / "Docs");
    std::ofstream(dir.Path() / "Docs" / "index.html") << "<html></html>";
    WindowGame w;
    const std::string help = (dir.Path() / "Docs" / "index.html").string();

    // the link
    RunHost().Answers().PushDialogClick(resources::kAboutDialog, control::about::kLinkIcon);
    RunHost().Answers().PushShell(true);
    w.Choose(4, "About Kivo");
    ASSERT_TRUE(PumpUntil([] { return !ShellTargets().empty(); }));
    EXPECT_EQ(ShellTargets()[0], "file://" + help);

    // Help
    RunHost().Answers().PushDialogClick(resources::kAboutDialog, control::about::kHelpButton);
    RunHost().Answers().PushShell(true);
    w.Choose(4, "About Kivo");
    ASSERT_TRUE(PumpUntil([] { return ShellTargets().size() == 2; }));
    EXPECT_EQ(ShellTargets()[1], help);

    // A home page that cannot be opened is reported, and the game goes on.
    RunHost().Answers().PushDialogClick(resources::kAboutDialog, control::about::kLinkIcon);
    RunHost().Answers().PushShell(false);
    RunHost().Answers().PushBox(platform::IDOK);
    w.Choose(4, "About Kivo");
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    EXPECT_TRUE(w.Alive());

    // OK opens nothing.
    RunHost().Answers().PushDialogClick(resources::kAboutDialog, platform::IDOK);
    w.Choose(4, "About Kivo");
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(ShellTargets().size(), 3u);
    EXPECT_TRUE(BoxTexts("Error:").empty());
}

}  // namespace
}  // namespace kivo::test
