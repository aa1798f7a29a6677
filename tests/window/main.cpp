// Runs the game-window tests: a QApplication on the main thread with a large offscreen screen
// (a double-size playfield needs 1280 x 960 pixels), the Qt window host and display driver
// installed for the whole run, settings in memory, and a temporary home and runtime directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "WindowSupport.h"

int main(int argc, char** argv) {
    char runtime[] = "/tmp/kivo-window-XXXXXX";
    if (!::mkdtemp(runtime)) return 1;
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::string root(runtime);
    if (!std::getenv("QT_QPA_PLATFORM")) {
        const std::string config = root + "/screen.json";
        std::ofstream(config) << R"({"windowFrameMargins": false, "screens": [{"name": "big",)"
                                 R"( "x": 0, "y": 0, "width": 2400, "height": 1800,)"
                                 R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        const std::string platform = "offscreen:configfile=" + config;
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    }
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    const std::string home = root + "/home";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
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
