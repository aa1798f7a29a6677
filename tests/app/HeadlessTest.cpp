// The headless runner: its command line, the new game it makes, and the program run in a
// fresh process with its exit codes, messages and files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Headless.h"
#include "platform/File.h"
#include "tests/app/RunProgram.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

CommandLine Parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"kivo"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(HeadlessCommandLine, WhoGetsTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        Command command;
    };
    const Case cases[] = {
        {{}, Command::Application},
        {{"-load", "game.kivogame"}, Command::Application},
        {{"/home/me/a game.kivogame"}, Command::Application},
        {{"-debug", "-gdi"}, Command::Application},
        {{"--help"}, Command::Help},
        {{"--headless", "--frames", "3", "--help"}, Command::Help},
        {{"--version"}, Command::Version},
        {{"--has-gui"}, Command::HasGui},
        {{"--headless"}, Command::Headless},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.args).command, c.command) << ::testing::PrintToString(c.args);
    }
}

TEST(HeadlessCommandLine, OptionsAndTheirValues) {
    CommandLine line =
        Parse({"--headless", "--load", "in.kivogame", "--frames", "12", "--densities",
               "--filter-open", "--save", "out.kivogame", "--png", "p.png"});
    ASSERT_EQ(line.command, Command::Headless);
    EXPECT_EQ(line.options.load, "in.kivogame");
    EXPECT_EQ(line.options.frames, 12u);
    EXPECT_TRUE(line.options.densities);
    EXPECT_TRUE(line.options.filterOpen);
    EXPECT_EQ(line.options.save, "out.kivogame");
    EXPECT_EQ(line.options.png, "p.png");

    line = Parse({"--frames=4294967295", "--load=a=b", "--headless"});
    ASSERT_EQ(line.command, Command::Headless);
    EXPECT_EQ(line.options.frames, 4294967295u);
    EXPECT_EQ(line.options.load, "a=b");
    EXPECT_FALSE(line.options.densities);
    EXPECT_FALSE(line.options.filterOpen);
    EXPECT_TRUE(line.options.save.empty());

    // A value that looks like an option is still the value.
    line = Parse({"--headless", "--save", "--png"});
    ASSERT_EQ(line.command, Command::Headless);
    EXPECT_EQ(line.options.save, "--png");
}

TEST(HeadlessCommandLine, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "3"},  // a runner option without --headless
        {"--save", "x"},
        {"--headless", "--frames"},
        {"--headless", "--frames", "-1"},
        {"--headless", "--frames", "abc"},
        {"--headless", "--frames", "3x"},
        {"--headless", "--frames", "+3"},
        {"--headless", "--frames", " 3"},
        {"--headless", "--frames", ""},
        {"--headless", "--frames", "4294967296"},
        {"--headless", "--frames", "99999999999999999999999"},
        {"--headless", "--frames="},
        {"--headless", "--load"},
        {"--headless", "--load="},
        {"--headless", "--bogus"},
        {"--headless", "--densities=yes"},
        {"--headless", "-load", "x"},
        {"--headless", "file.kivogame"},
        {"--headless", "--"},
    };
    for (const auto& args : cases) {
        const CommandLine line = Parse(args);
        EXPECT_EQ(line.command, Command::UsageError) << ::testing::PrintToString(args);
        EXPECT_FALSE(line.error.empty()) << ::testing::PrintToString(args);
    }
}

TEST(HeadlessCommandLine, UsageErrorsSayWhatIsWrong) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--load=a", "--frames", "2"},
         "option --load belongs to the headless runner: add --headless"},
        {{"--headless", "--frames"}, "option --frames needs a value"},
        {{"--headless", "--png="}, "option --png needs a value"},
        {{"--headless", "--help=3"}, "option --help takes no value"},
        {{"--headless", "--frames", "-1"},
         "--frames needs a whole number from 0 to 4294967295, not '-1'"},
        {{"--headless", "--bogus"}, "unknown option '--bogus'"},
        {{"--headless", "-load", "x"}, "unexpected argument '-load'"},
    };
    for (const auto& [args, error] : cases) {
        EXPECT_EQ(Parse(args).error, error) << ::testing::PrintToString(args);
    }
}

TEST(HeadlessCommandLine, Counts) {
    std::uint32_t v = 99;
    EXPECT_TRUE(ParseCount("0", &v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(ParseCount("007", &v));
    EXPECT_EQ(v, 7u);
    EXPECT_TRUE(ParseCount("4294967295", &v));
    EXPECT_EQ(v, 4294967295u);
    for (const char* bad : {"", "-0", "4294967296", "18446744073709551617", "1e3", "0x10", "1 "}) {
        v = 5;
        EXPECT_FALSE(ParseCount(bad, &v)) << bad;
        EXPECT_EQ(v, 5u) << bad;
    }
    EXPECT_FALSE(ParseCount(nullptr, &v));
}

TEST(HeadlessGameTest, ANewGameIsTheGameThreadsNewGame) {
    HeadlessGame game;
    PixelSurface& s = *game.surface;
    ASSERT_EQ(s.Width, 640u);
    ASSERT_EQ(s.Height, 480u);
    EXPECT_EQ(s.Bpp, 8);
    EXPECT_EQ(game.engine->Count(), 100u);
    EXPECT_FALSE(game.engine->Densities());
    EXPECT_FALSE(game.engine->FilterOpen());
    EXPECT_EQ(game.prefs.NormalMolCol, 0xFF0000u);
    EXPECT_EQ(game.prefs.LightMolCol, 0x0000FFu);
    s.Lock();
    std::uint32_t white = 0;
    for (std::uint32_t y = 0; y < 480; ++y) {
        for (std::uint32_t x = 0; x < 640; ++x) {
            const bool edge = x == 0 || y == 0 || x == 639 || y == 479;
            const std::uint32_t v = s.GetPixelValue(y * 640 + x);
            ASSERT_EQ(v, edge ? 255u : 0u) << x << ", " << y;
            white += v == 255;
        }
    }
    s.Unlock();
    EXPECT_EQ(white, 2 * 640u + 2 * 478u);
    for (std::uint32_t i = 0; i < 100; ++i) EXPECT_EQ(game.engine->Molecules()[i].position, 641u);
}

TEST(HeadlessGameTest, PictureShowsTheMoleculesOnThePlayfield) {
    HeadlessGame game;
    auto before = game.Picture();
    // Not yet drawn on the surface, but shown: molecule 99 (Light, red) is the last at (1, 1).
    EXPECT_EQ(before[641], 0xFF0000u);
    EXPECT_EQ(before[0], 0xFFFFFFu);
    EXPECT_EQ(before[642], 0u);
    game.RunFrames(40);
    auto after = game.Picture();
    std::set<std::uint32_t> positions;
    for (std::uint32_t i = 0; i < game.engine->Count(); ++i) {
        positions.insert(game.engine->Molecules()[i].position);
    }
    std::size_t coloured = 0;
    for (std::size_t i = 0; i < 640 * 480; ++i) {
        coloured += after[i] != 0 && after[i] != 0xFFFFFFu;
    }
    EXPECT_GT(positions.size(), 10u);
    EXPECT_EQ(coloured, positions.size());
}

class RunnerProcess : public ::testing::Test {
  protected:
    test::ProgramResult Run(const std::vector<std::string>& args) {
        return test::RunProgram(KIVO_BINARY, args, dir.path());
    }
    fs::path At(const char* name) const { return dir.path() / name; }
    void WriteFile(const char* name, const std::string& bytes) {
        std::ofstream(At(name), std::ios::binary) << bytes;
    }
    // The names in the directory besides the program's captured output and home.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            if (n != "stdout.txt" && n != "stderr.txt" && n != "home") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
};

TEST_F(RunnerProcess, VersionAndHelp) {
    auto r = Run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "kivo 1.11\n");
    r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
    EXPECT_NE(r.out.find("--png FILE"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

TEST_F(RunnerProcess, UsageErrorsExitWithTwo) {
    auto r = Run({"--headless", "--frames", "-5"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--frames"), std::string::npos);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    EXPECT_EQ(Run({"--frames", "5"}).exitCode, 2);
    EXPECT_EQ(Run({"--headless", "--what"}).exitCode, 2);
}

TEST_F(RunnerProcess, WithoutTheGameWindowTheApplicationPointsAtTheRunner) {
    if (Run({"--has-gui"}).exitCode == 0) {
        GTEST_SKIP() << "this build has the game window";
    }
    auto r = Run({});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--headless"), std::string::npos);
}

TEST_F(RunnerProcess, SaveAndPngWriteTheirFilesAndNothingElse) {
    auto r = Run({"--headless", "--frames", "20", "--save", "g.kivogame", "--png", "p.png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Files(), (std::vector<std::string>{"g.kivogame", "p.png"}));
    const std::string game = test::ReadText(At("g.kivogame"));
    EXPECT_EQ(game.substr(0, 8), "KivoBMAP");
    EXPECT_EQ(test::ReadText(At("p.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");

    // Loading it and saving again without frames gives the same bytes; a new save replaces
    // the old file.
    r = Run({"--headless", "--load", "g.kivogame", "--save", "g.kivogame"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadText(At("g.kivogame")), game);
    EXPECT_EQ(Files(), (std::vector<std::string>{"g.kivogame", "p.png"}));
}

TEST_F(RunnerProcess, TheSameRunGivesTheSameFile) {
    ASSERT_EQ(Run({"--headless", "--frames", "50", "--densities", "--save", "a"}).exitCode, 0);
    ASSERT_EQ(Run({"--headless", "--frames", "50", "--densities", "--save", "b"}).exitCode, 0);
    EXPECT_EQ(test::ReadText(At("a")), test::ReadText(At("b")));
}

TEST_F(RunnerProcess, BadFilesGiveTheirErrorTextAndOne) {
    WriteFile("bad.kivogame", "This is not a game");
    auto r = Run({"--headless", "--load", "bad.kivogame", "--save", "out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error: This file is not a valid Kivo game file- thrown at line"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("MelveEngine"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(At("out")));

    r = Run({"--headless", "--load", "missing.kivogame"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("External error: No such file or directory"), std::string::npos) << r.err;

    WriteFile("chunk.kivogame", std::string("KivoBMAP\x59\0\0\0", 12));
    r = Run({"--headless", "--load", "chunk.kivogame"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("This file is in an incompatible version"), std::string::npos) << r.err;

    r = Run({"--headless", "--load", "."});
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(RunnerProcess, OnlyRegularFilesLoadAndNothingWaits) {
    // A FIFO without a writer would hold a blocking open for ever.
    ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
    fs::create_directory(At("folder"));
    fs::create_symlink(At("fifo"), At("link"));
    for (const std::string& path : {At("fifo").string(), std::string("/dev/zero"),
                                    At("folder").string(), At("link").string()}) {
        auto r = Run({"--headless", "--load", path, "--save", "out"});
        EXPECT_EQ(r.exitCode, 1) << path;
        EXPECT_NE(r.err.find("Error: This is not a regular file- thrown at line"),
                  std::string::npos)
            << path << ": " << r.err;
        EXPECT_FALSE(fs::exists(At("out"))) << path;
    }
}

TEST_F(RunnerProcess, AHeaderAloneCannotMakeTheLoadLarge) {
    // 36 bytes claiming a 16384 x 4096 picture and as many molecules as its pixels (which took
    // seconds and more than a gigabyte to load).
    std::string b = "KivoBMAP";
    auto put = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    for (std::uint32_t v : {90u, 16384u, 4096u, 8u, 0u}) put(v);
    b += "MOLS";
    put(16384u * 4096u);
    WriteFile("header.kivogame", b);
    auto r = Run({"--headless", "--load", "header.kivogame"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("This file is damaged: its picture is incomplete"), std::string::npos)
        << r.err;
}

TEST_F(RunnerProcess, UnwritableTargetsFailWithOneAndKeepTheOldFile) {
    WriteFile("keep.png", "old");
    fs::create_directory(At("sub"));
    auto r = Run({"--headless", "--save", "no/such/dir/g.kivogame"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    r = Run({"--headless", "--save", "sub"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(fs::is_directory(At("sub")));
    r = Run({"--headless", "--png", "sub/"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(test::ReadText(At("keep.png")), "old");
    EXPECT_EQ(Files(), (std::vector<std::string>{"keep.png", "sub"}));
}

}  // namespace
}  // namespace kivo
