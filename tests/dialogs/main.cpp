// Runs the dialog tests: a QApplication on the main thread, the Qt window host and display
// driver installed for the whole run, settings in memory, and a private runtime directory.
// Offscreen unless the caller chose a platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DialogTestSupport.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char runtime[] = "/tmp/kivo-dialogs-XXXXXX";
    if (!::mkdtemp(runtime)) return 1;
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        kivo::test::GuiSide gui;
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    return result;
}
