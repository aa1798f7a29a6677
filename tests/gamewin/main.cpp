// Runs the game-window tests: a QApplication on the main thread, the Qt window host and display
// driver installed for the whole run, settings in memory, and a temporary home so that the
// installation never touches the real one. Offscreen unless the caller chose a platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameWinSupport.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char runtime[] = "/tmp/kivo-gamewin-XXXXXX";
    if (!::mkdtemp(runtime)) return 1;
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::string root(runtime);
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    kivo::test::HomeRoot() = root + "/home";
    std::filesystem::create_directories(kivo::test::HomeRoot());
    ::setenv("HOME", kivo::test::HomeRoot().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DESKTOP_DIR");

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        kivo::test::GuiSide gui;
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}
