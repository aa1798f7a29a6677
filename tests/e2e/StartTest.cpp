// Starting and ending the program on a real desktop.
#include <fstream>

#include "E2eSupport.h"

namespace kivo::e2e {
namespace {

class Start : public DesktopTest {
  protected:
    // The titles of the program's windows other than its games (boxes, dialogs, the toolbox).
    std::vector<std::string> OtherTitles(Kivo& kivo) {
        std::vector<std::string> titles;
        for (Window w : desktop().WindowsOf(kivo.pid())) {
            const std::string title = desktop().Title(w);
            if (!title.starts_with("Kivo")) titles.push_back(title);
        }
        return titles;
    }

    // Waits for the game's window to be fitted to its playfield.
    bool Fitted(Window game) {
        return WaitFor([&] { return desktop().Geometry(game).width >= 640; });
    }
};

TEST_F(Start, GameWindowAppearsOnTheScreen) {
    Kivo& kivo = StartKivo();
    const std::vector<Window> games = kivo.WaitForGames(1);
    ASSERT_EQ(games.size(), 1u) << kivo.Output();
    // The window is fitted to its playfield once the game has its surface.
    Rect r;
    EXPECT_TRUE(WaitFor([&] {
        r = desktop().Geometry(games[0]);
        return r.width >= 640 && r.height >= 480;
    })) << r;
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, desktop().width());
    EXPECT_LE(r.y + r.height, desktop().height());
}

// The desktop integration written at every start is a courtesy: when it cannot be written the
// game starts all the same, and nothing is said.
struct Unwritable {
    const char* name;
    std::function<std::string(const std::filesystem::path& home)> dataHome;
};

void PrintTo(const Unwritable& u, std::ostream* out) {
    *out << u.name;
}

class StartWithUnwritableIntegration : public Start,
                                       public ::testing::WithParamInterface<Unwritable> {};

TEST_P(StartWithUnwritableIntegration, StartsTheGameSilently) {
    Kivo::Options options;
    options.envFor = [](const std::filesystem::path& home) {
        return std::vector<std::string>{"XDG_DATA_HOME=" + GetParam().dataHome(home)};
    };
    Kivo* kivo = &StartKivo(options);

    const std::vector<Window> games = kivo->WaitForGames(1);
    EXPECT_EQ(games.size(), 1u) << kivo->Output();
    if (!games.empty()) {
        EXPECT_TRUE(Fitted(games[0]));
    }
    EXPECT_TRUE(kivo->process().Running());
    for (const std::string& title : OtherTitles(*kivo))
        EXPECT_TRUE(title == "Toolbox" || title.empty()) << "a window \"" << title << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithUnwritableIntegration,
    ::testing::Values(Unwritable{"DataHomeIsAFile",
                                 [](const std::filesystem::path& home) {
                                     const auto file = home / "data-file";
                                     std::ofstream(file) << "not a folder\n";
                                     return file.string();
                                 }},
                      // A folder that nobody, not even root, can create files in.
                      Unwritable{"DataHomeIsReadOnly",
                                 [](const std::filesystem::path&) {
                                     return std::string("/proc/self/kivo-nowhere");
                                 }}),
    [](const auto& test) { return std::string(test.param.name); });

// Closing the last game ends the program, by its close box or by Quit; closing one of two does
// not.
TEST_F(Start, ClosingTheLastGameEndsTheProgram) {
    Kivo& kivo = StartKivo();
    std::vector<Window> games = kivo.WaitForGames(1);
    ASSERT_EQ(games.size(), 1u);
    ASSERT_TRUE(Fitted(games[0]));
    ASSERT_TRUE(desktop().Activate(games[0]));
    desktop().Key("n", {"Control_L"});  // New Game
    games = kivo.WaitForGames(2);
    ASSERT_EQ(games.size(), 2u);
    ASSERT_TRUE(Fitted(games[1]));

    desktop().Close(games[0]);
    EXPECT_TRUE(WaitFor([&] { return kivo.GameWindows().size() == 1; }));
    EXPECT_TRUE(kivo.process().Running());

    desktop().Close(games[1]);
    EXPECT_EQ(kivo.process().Wait(), 0) << kivo.Output();
}

TEST_F(Start, QuitEndsTheProgram) {
    Kivo& kivo = StartKivo();
    const std::vector<Window> games = kivo.WaitForGames(1);
    ASSERT_EQ(games.size(), 1u);
    ASSERT_TRUE(Fitted(games[0]));
    ASSERT_TRUE(desktop().Activate(games[0]));
    desktop().Key("q", {"Control_L"});
    EXPECT_EQ(kivo.process().Wait(), 0) << kivo.Output();
}

}  // namespace
}  // namespace kivo::e2e
