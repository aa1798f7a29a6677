// Shared pieces of the dialog tests: the GUI side installed for the run, pumping the GUI event
// loop until something holds, a running game in a real window, and the widgets of its dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "game/Game.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/memory/MemorySettings.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/qt/WindowPicture.h"
#include "resources/Ids.h"
#include "tests/support/GuiTestSupport.h"

namespace kivo::test {

// The game window class as the application registers it: slot 0 holds the Game, whose window
// procedure gets every message; what it raises is carried to the game's loop.
inline std::intptr_t TestMainWindowProc(platform::WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wParam, std::intptr_t lParam) {
    auto& host = platform::Host();
    auto* game = reinterpret_cast<Game*>(host.GetWindowLongPtr(window, platform::GWLP_USERDATA0));
    if (!game) return host.DefWindowProc(window, message, wParam, lParam);
    try {
        return game->WindowProc(window, message, wParam, lParam);
    } catch (...) {
        game->CarryError(std::current_exception());
        return 0;
    }
}

// Registers the game window class with TestMainWindowProc.
inline void RegisterTestWindowClass(platform::WindowHost& host) {
    platform::WindowHost::WindowClass windowClass;
    windowClass.name = kMainWindowClass;
    windowClass.proc = &TestMainWindowProc;
    windowClass.menuResource = resource::kGameMenu;
    windowClass.iconResource = 101;
    host.RegisterClass(windowClass);
}

// The visible top-level window with this title, or null.
inline QWidget* VisibleWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

inline int VisibleWindowsTitled(const QString& title) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) ++n;
    return n;
}

// A new game in its own window, on its own thread; deleted (stopped) at the end of the test.
class RunningGame {
  public:
    // name: the game's Name, a path when the game is to load a file.
    explicit RunningGame(const std::string& name = "KivoGame0") {
        GuiHost().Answers().Clear();
        game_ = std::make_unique<Game>(0, GuiHost().MainThread(), name.c_str(),
                                       platform::SW_SHOWNORMAL);
        const QString title = QStringLiteral("Kivo - %1 *").arg(QString::fromStdString(name));
        started_ = PumpUntil([&] { return VisibleWindowTitled(title) != nullptr; });
        if (started_) window_ = GuiHost().HandleOf(VisibleWindowTitled(title));
    }
    ~RunningGame() {
        game_.reset();
        PumpFor(50);
        GuiHost().Answers().Clear();
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    bool Started() const { return started_ && window_ != platform::kNoWindow; }
    platform::WindowHandle Window() const { return window_; }
    Game& TheGame() { return *game_; }
    bool Running() const { return game_->ThreadId.load() != platform::kNoThread; }

    // Loads the file named in the game's Name, as the main thread asks a game opened with one.
    bool Load() const {
        return platform::PostThreadMessage(game_->ThreadId.load(), platform::WM_COMMAND,
                                           command::kLoadGame, 0);
    }
    // A command of the game window, as its menu or accelerator sends it.
    void Command(int id) const {
        GuiHost().PostMessage(window_, platform::WM_COMMAND, platform::MakeWParam(id, 0), 0);
    }

  private:
    std::unique_ptr<Game> game_;
    bool started_ = false;
    platform::WindowHandle window_ = platform::kNoWindow;
};

// A dialog found by its caption: its handle and its controls' widgets.
struct DialogView {
    platform::WindowHandle handle = platform::kNoWindow;
    QWidget* widget = nullptr;

    explicit operator bool() const { return widget != nullptr; }
    QWidget* Control(int id) const { return GuiHost().WidgetOf(GuiHost().GetDlgItem(handle, id)); }
};

inline DialogView FindDialog(const QString& caption) {
    DialogView view;
    view.widget = VisibleWindowTitled(caption);
    if (view.widget) view.handle = GuiHost().HandleOf(view.widget);
    return view;
}

// Waits for the dialog with this caption to be shown.
inline DialogView WaitForDialog(const QString& caption, int timeoutMs = 10000) {
    PumpUntil([&] { return static_cast<bool>(FindDialog(caption)); }, timeoutMs);
    return FindDialog(caption);
}

inline bool WaitForDialogGone(const QString& caption, int timeoutMs = 10000) {
    return PumpUntil([&] { return !FindDialog(caption); }, timeoutMs);
}

// The latest frame presented into a window's picture (a game window, a dialog's frame).
inline QImage LatestPicture(platform::WindowHandle window) {
    auto sink = platform::qt::SinkFor(window);
    return sink ? sink->LatestFrame() : QImage();
}

inline std::uint64_t FramesShown(platform::WindowHandle window) {
    auto sink = platform::qt::SinkFor(window);
    return sink ? sink->FrameCount() : 0;
}

}  // namespace kivo::test
