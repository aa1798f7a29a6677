// Runs the Qt integration tests with a QApplication on the main (GUI) thread. Without a
// platform chosen by the caller they run offscreen, so that listing and running the tests never
// needs a display, and with a temporary home, so that nothing (a file dialog's own settings,
// for one) is written into the real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char home[] = "/tmp/kivo-qt-home-XXXXXX";
    if (!::mkdtemp(home)) return 1;
    ::setenv("HOME", home, 1);
    ::unsetenv("XDG_CONFIG_HOME");
    int result = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return result;
}
