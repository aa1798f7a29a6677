// The run of a test program on the Qt window host, offscreen: a QApplication on the main (GUI)
// thread, the Qt host and display driver. A program links this source or the memory host's,
// never both.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/ProgramResources.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtWindowHost.h"
#include "tests/support/HostRun.h"

namespace kivo::test {
namespace {

platform::qt::QtWindowHost& Qt() {
    return static_cast<platform::qt::QtWindowHost&>(RunHost());
}

}  // namespace

void SetMainThreadHandler(std::function<void(const platform::Message&)> handler) {
    Qt().SetThreadMessageHandler(handler ? std::move(handler) : [](const platform::Message&) {});
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    platform::qt::PumpGuiUntil([&] {
        if (pred()) return true;
        timedOut = std::chrono::steady_clock::now() >= end;
        return timedOut;
    });
    return !timedOut || pred();
}

bool HostCatchUp() {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    if (!platform::qt::PostToGui([ran] { ran->store(true); })) return false;
    return PumpUntil([ran] { return ran->load(); });
}

platform::WindowHandle VisibleWindowTitled(const std::string& title) {
    const QString wanted = QString::fromStdString(title);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == wanted) return Qt().HandleOf(w);
    return platform::kNoWindow;
}

bool CloseByPlayer(platform::WindowHandle window) {
    QWidget* w = Qt().WidgetOf(window);
    if (!w) return false;
    w->close();
    return true;
}

void PrepareHostEnvironment(const LogicRun& run, const std::string& root) {
    if (std::getenv("QT_QPA_PLATFORM")) return;
    std::string platform = "offscreen";
    if (run.screenWidth > 0 && run.screenHeight > 0) {
        const std::string config = root + "/screen.json";
        std::ofstream(config) << R"({"windowFrameMargins": false, "screens": [{"name": "big",)"
                              << R"( "x": 0, "y": 0, "width": )" << run.screenWidth
                              << R"(, "height": )" << run.screenHeight
                              << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        platform += ":configfile=" + config;
    }
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

int RunOnHost(int& argc, char** argv, const LogicRun& run) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    auto host = std::make_unique<platform::qt::QtWindowHost>();
    host->SetResources(ProgramResources());
    auto display = std::make_unique<platform::qt::QtDisplayDriver>();
    InstallRun(*host, host->MainThread(), *display, run);
    const int result = RUN_ALL_TESTS();
    UninstallRun();
    return result;
}

}  // namespace kivo::test
