// A running game in its window and its dialogs found by caption, on whichever host the test
// program runs (tests/support/HostRun.h): the game window class as the application registers
// it, a game on its own thread, a dialog's handle and controls, and the About box shown modally
// by another thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "game/Game.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "resources/Ids.h"
#include "tests/support/HostControls.h"
#include "tests/support/HostDriving.h"
#include "tests/support/HostRun.h"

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
    windowClass.menuResource = resources::kGameMenu;
    windowClass.iconResource = 101;
    host.RegisterClass(windowClass);
}

// A new game in its own window, on its own thread; deleted (stopped) at the end of the test.
class RunningGame {
  public:
    // name: the game's Name, a path when the game is to load a file.
    explicit RunningGame(const std::string& name = "KivoGame0") {
        RunHost().Answers().Clear();
        game_ = std::make_unique<Game>(0, MainThread(), name.c_str(), platform::SW_SHOWNORMAL);
        const std::string title = "Kivo - " + name + " *";
        started_ = PumpUntil([&] { return VisibleWindowTitled(title) != platform::kNoWindow; });
        if (started_) window_ = VisibleWindowTitled(title);
    }
    ~RunningGame() {
        game_.reset();
        PumpFor(50);
        RunHost().Answers().Clear();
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
    void Command(int id) const { PostCommand(window_, id); }

  private:
    std::unique_ptr<Game> game_;
    bool started_ = false;
    platform::WindowHandle window_ = platform::kNoWindow;
};

// A dialog found by its caption: its handle and its controls.
struct DialogView {
    platform::WindowHandle handle = platform::kNoWindow;

    explicit operator bool() const { return handle != platform::kNoWindow; }
    ControlView Control(int id) const { return ControlView(handle, id); }
};

inline DialogView FindDialog(const std::string& caption) {
    return DialogView{VisibleWindowTitled(caption)};
}

// Waits for the dialog with this caption to be shown.
inline DialogView WaitForDialog(const std::string& caption, int timeoutMs = 10000) {
    PumpUntil([&] { return static_cast<bool>(FindDialog(caption)); }, timeoutMs);
    return FindDialog(caption);
}

inline bool WaitForDialogGone(const std::string& caption, int timeoutMs = 10000) {
    return PumpUntil([&] { return !FindDialog(caption); }, timeoutMs);
}

// The About box shown modally by another thread, the way the game window shows it.
class ModalAbout {
  public:
    static constexpr const char* kCaption = "About Kivo ...";

    ModalAbout() {
        thread_ = std::thread([this] {
            platform::MessageQueue::Current();
            result_ = platform::Host().DialogBoxParam(resources::kAboutDialog, platform::kNoWindow,
                                                      &Game::AboutDialogProc, 0);
            done_ = true;
        });
        dialog = WaitForDialog(kCaption);
    }
    ~ModalAbout() {
        if (!done_ && dialog) CloseByPlayer(dialog.handle);
        PumpUntil([this] { return done_.load(); }, 5000);
        if (thread_.joinable()) thread_.join();
        WaitForDialogGone(kCaption, 5000);
    }
    ModalAbout(const ModalAbout&) = delete;
    ModalAbout& operator=(const ModalAbout&) = delete;

    // The value the dialog ended with, once it has.
    std::optional<std::intptr_t> Result() {
        if (!PumpUntil([this] { return done_.load(); })) return std::nullopt;
        return result_.load();
    }

    DialogView dialog;

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<std::intptr_t> result_{-100};
};

}  // namespace kivo::test
