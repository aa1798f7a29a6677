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
    InstallPaths p = ResolveInstallPaths();
    EXPECT_EQ(p.dataHome, "/tmp/kivo-data");
    EXPECT_EQ(p.desktopDir, "/tmp/kivo-desk");
    EXPECT_EQ(p.program, fs::read_symlink("/proc/self/exe").string());
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace
}  // namespace kivo
