#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Install.h"
#include "core/Error.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temporary home with a program path that contains spaces.
class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("kivo-install-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "My Games");
        std::ofstream(root / "icon.png") << "png";
        std::ofstream(root / "file.png") << "file";
        paths.program = (root / "My Games" / "kivo").string();
        paths.dataHome = (root / "share").string();
        paths.desktopDir = (root / "Desktop").string();
        paths.appIconSource = (root / "icon.png").string();
        paths.fileIconSource = (root / "file.png").string();
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    InstallPaths paths;
};

TEST_F(InstallTest, PlainStartWritesAssociationAndUninstallEntryOnly) {
    Install(paths, false, false, false);
    const std::string quoted = "\"" + paths.program + "\"";
    std::string uninstall = Read(paths.UninstallEntry());
    EXPECT_NE(uninstall.find("Name=Kivo Game (remove only)\n"), std::string::npos);
    EXPECT_NE(uninstall.find("Exec=" + quoted + " -uninstall\n"), std::string::npos);
    std::string open = Read(paths.OpenEntry());
    EXPECT_NE(open.find("Exec=" + quoted + " -load %f\n"), std::string::npos);
    EXPECT_NE(open.find("MimeType=application/x-kivogame;"), std::string::npos);
    std::string mime = Read(paths.MimePackage());
    EXPECT_NE(mime.find("<comment>Kivo Saved Game</comment>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.kivogame\"/>"), std::string::npos);
    EXPECT_EQ(Read(paths.MimeIcon()), "file");
    EXPECT_EQ(Read(paths.AppIcon()), "png");
    EXPECT_FALSE(fs::exists(paths.MenuEntry()));
    EXPECT_FALSE(fs::exists(paths.DesktopEntry()));
}

TEST_F(InstallTest, ShortcutsOnlyWhenAskedAndNeverRemovedByInstalling) {
    Install(paths, false, true, false);
    EXPECT_TRUE(fs::exists(paths.MenuEntry()));
    EXPECT_FALSE(fs::exists(paths.DesktopEntry()));
    Install(paths, false, false, true);
    EXPECT_TRUE(fs::exists(paths.MenuEntry()));  // declined this time, kept
    ASSERT_TRUE(fs::exists(paths.DesktopEntry()));
    struct stat st {};
    ASSERT_EQ(::stat(paths.DesktopEntry().c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    std::string menu = Read(paths.MenuEntry());
    EXPECT_NE(menu.find("Path=" + (root / "My Games").string() + "\n"), std::string::npos);
}

TEST_F(InstallTest, SecondStartKeepsTheDescriptionButRewritesTheRest) {
    Install(paths, false, false, false);
    std::string mime = Read(paths.MimePackage());
    auto at = mime.find("Kivo Saved Game");
    mime.replace(at, 15, "My own words &amp; more");
    std::ofstream(paths.MimePackage()) << mime;
    paths.program = (root / "elsewhere" / "kivo").string();  // the program moved
    Install(paths, false, false, false);
    mime = Read(paths.MimePackage());
    EXPECT_NE(mime.find("<comment>My own words &amp; more</comment>"), std::string::npos);
    EXPECT_NE(Read(paths.OpenEntry()).find(paths.program), std::string::npos);
}

TEST_F(InstallTest, UninstallRemovesEverythingAndMissingPiecesAreNoError) {
    Install(paths, false, true, true);
    Install(paths, true, false, false);
    for (const auto& f : paths.AllFiles()) EXPECT_FALSE(fs::exists(f)) << f;

    Install(paths, false, true, true);
    fs::remove(paths.MimePackage());
    fs::remove(paths.MenuEntry());
    EXPECT_NO_THROW(Install(paths, true, false, false));
    for (const auto& f : paths.AllFiles()) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_NO_THROW(Install(paths, true, false, false));  // never installed
}

TEST_F(InstallTest, MenuEntriesOfferUninstallingAndTheRemoveEntryIsHidden) {
    Install(paths, false, true, true);
    const std::string quoted = "\"" + paths.program + "\"";
    EXPECT_NE(Read(paths.UninstallEntry()).find("\nNoDisplay=true\n"), std::string::npos);
    for (const std::string& entry : {paths.MenuEntry(), paths.DesktopEntry()}) {
        const std::string text = Read(entry);
        EXPECT_NE(text.find("\nActions=Uninstall;\n"), std::string::npos) << entry;
        EXPECT_NE(text.find("\n[Desktop Action Uninstall]\nName=Uninstall Kivo\nExec=" + quoted +
                            " -uninstall\n"),
                  std::string::npos)
            << entry;
        EXPECT_EQ(text.find("NoDisplay"), std::string::npos) << entry;
    }
    // Every entry written is one that desktop tools accept.
    for (const std::string& entry :
         {paths.MenuEntry(), paths.DesktopEntry(), paths.OpenEntry(), paths.UninstallEntry()}) {
        const std::string command = "desktop-file-validate '" + entry + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << entry;
    }
}

// A system-wide installation's entry in a data folder, pointing at some program.
class SystemInstallTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        std::ofstream(paths.program) << "#!/bin/sh\n";
        fs::permissions(paths.program, fs::perms::owner_all);
        system = root / "system";
        fs::create_directories(system / "applications");
        paths.dataDirs = {(root / "none").string(), system.string()};
    }
    void WriteEntry(const std::string& text) {
        std::ofstream(system / "applications" / "org.tandrel.Kivo.desktop") << text;
    }
    std::string Entry() const {
        return (system / "applications" / "org.tandrel.Kivo.desktop").string();
    }
    fs::path system;
};

TEST_F(SystemInstallTest, OnlyAnEntryStartingThisVeryProgramCounts) {
    const std::string program = paths.program;
    fs::create_symlink(program, root / "link-to-kivo");
    std::ofstream(root / "other") << "";
    struct Case {
        std::string text;
        bool counts;
    } cases[] = {
        {"[Desktop Entry]\nExec=\"" + program + "\" %f\n", true},
        {"[Desktop Entry]\nName=Kivo\nExec = " + (root / "link-to-kivo").string() + " %f\n", true},
        {"[Desktop Entry]\nExec=kivo %f\n", true},  // found in $PATH
        {"[Desktop Entry]\nExec=" + (root / "other").string() + " %f\n", false},
        {"[Desktop Entry]\nExec=\"" + program + " %f\n", false},  // unclosed quote
        {"[Desktop Entry]\nExec=\"" + program + "\"\nHidden=true\n", false},
        {"[Desktop Entry]\nExec[de]=\"" + program + "\"\nExecX=" + program + "\n", false},
        // Only the main group's Exec names the program.
        {"[Desktop Entry]\nExec=/bin/true\n[Desktop Action A]\nExec=" + program + "\n", false},
        {"[Desktop Entry]\n", false},
    };
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ("/nonexistent:" + (root / "My Games").string()).c_str(), 1);
    for (const Case& c : cases) {
        WriteEntry(c.text);
        EXPECT_EQ(SystemEntry(paths), c.counts ? Entry() : "") << c.text;
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove(Entry());
    EXPECT_EQ(SystemEntry(paths), "");
}

TEST_F(SystemInstallTest, AStartWritesNothingPerUserAndUninstallLeavesTheSystemEntry) {
    WriteEntry("[Desktop Entry]\nExec=" + QuoteExecArgument(paths.program) + " %f\n");
    Install(paths, false, true, false);
    EXPECT_FALSE(fs::exists(paths.dataHome));
    // Asked for, the desktop-folder entry is still made: it is neither an association nor a menu.
    Install(paths, false, true, true);
    EXPECT_FALSE(fs::exists(paths.dataHome));
    EXPECT_TRUE(fs::exists(paths.DesktopEntry()));
    Install(paths, true, false, false);
    EXPECT_FALSE(fs::exists(paths.DesktopEntry()));
    EXPECT_TRUE(fs::exists(Entry()));

    // An entry of the same name for another program leaves the per-user integration on.
    WriteEntry("[Desktop Entry]\nExec=/usr/games/somebody-else %f\n");
    Install(paths, false, false, false);
    EXPECT_TRUE(fs::exists(paths.OpenEntry()));
    EXPECT_TRUE(fs::exists(paths.MimePackage()));
}

TEST(InstallExec, TheProgramIsTheFirstArgumentUnquoted) {
    struct Case {
        const char* exec;
        const char* program;
    } cases[] = {
        {"/usr/bin/kivo %f", "/usr/bin/kivo"},
        {"kivo", "kivo"},
        {"  kivo -load %f", "kivo"},
        {"\"/home/a b/kivo\" -uninstall", "/home/a b/kivo"},
        {"\"/home/a\\sb/kivo\"", "/home/a b/kivo"},  // the string escape for a space
        {"/home/a\\sb/kivo", "/home/a"},             // which still parts an unquoted argument
        {"\"/x/\\\\\"q\\\\\"/k\"", "/x/\"q\"/k"},    // as QuoteExecArgument writes it
        {"\"/x/\\\\$HOME/k\"", "/x/$HOME/k"},
        {"\"/unclosed", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExecProgram(c.exec), c.program) << c.exec;
    // What QuoteExecArgument writes reads back whole.
    for (const char* path : {"/a b/c", "/x/\"q\"", "/x/back\\slash", "/p/100%"}) {
        const std::string exec = QuoteExecArgument(path) + " %f";
        EXPECT_EQ(ExecProgram(exec), path) << exec;
    }
}

TEST(InstallQuoting, ExecArgumentsAreQuotedAndEscaped) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/usr/bin/kivo", "\"/usr/bin/kivo\""},   {"/home/a b/kivo", "\"/home/a b/kivo\""},
        {"/x/\"q\"/k", "\"/x/\\\\\"q\\\\\"/k\""}, {"/x/$HOME/k", "\"/x/\\\\$HOME/k\""},
        {"/x/100%/k", "\"/x/100%%/k\""},          {"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.in), c.out) << c.in;
}

TEST(InstallPathsFromEnvironment, FollowXdgVariables) {
    ::setenv("XDG_DATA_HOME", "/tmp/kivo-data", 1);
    ::setenv("XDG_DESKTOP_DIR", "/tmp/kivo-desk", 1);
    ::unsetenv("XDG_DATA_DIRS");
    InstallPaths p = ResolveInstallPaths();
    EXPECT_EQ(p.dataHome, "/tmp/kivo-data");
    EXPECT_EQ(p.desktopDir, "/tmp/kivo-desk");
    EXPECT_EQ(p.program, fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(p.dataDirs, (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    ::setenv("XDG_DATA_DIRS", "/opt/a/share::relative:/usr/share", 1);
    EXPECT_EQ(ResolveInstallPaths().dataDirs,
              (std::vector<std::string>{"/opt/a/share", "/usr/share"}));
    ::unsetenv("XDG_DATA_DIRS");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace
}  // namespace kivo
