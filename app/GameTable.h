// The table of open games on the main thread: up to 32 games, created on OpenGameMsg and
// deleted on GameEndedMsg; the window class that every game window uses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/Messages.h"

namespace kivo {

inline constexpr int MaxGames = 32;

// Registers "MainWndClass": the game menu 102, icon 101, and a procedure that hands every
// message to the Game kept in the window's slot 0. False when the host refuses.
bool RegisterMainWindowClass();

class GameTable {
  public:
    GameTable(ModuleHandle instance, std::uint32_t mainThreadId)
        : instance_(instance), mainThread_(mainThreadId) {}
    // Destroys every game still open, in slot order.
    ~GameTable();
    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;

    // OpenGameMsg: a new game in the lowest free slot, named "KivoGame<slot>"; with a path it
    // is told to load that file, and is named after it once loaded. Ignored when every slot is
    // in use. Raises what the Game constructor raises.
    void OpenGame(int showCommand, const char* path);
    // GameEndedMsg: deletes that game. True when no game is left.
    bool GameEnded(const Game* game);
    // Stops and deletes every game, in slot order.
    void DestroyAll();

    // Handles a thread message of the main thread: true when it asks the loop to end
    // (WM_QUIT, the last game has ended, or every changed game agreed to a quit), with the
    // code in *exitCode.
    bool HandleThreadMessage(const platform::Message& message, int* exitCode);

    int Count() const;
    Game* At(int slot) const { return slots_[static_cast<std::size_t>(slot)].get(); }
    // Games whose thread would not end in time were left to the process end.
    bool LeftRunning() const { return leftRunning_; }

  private:
    bool Handle(const platform::Message& message, int* exitCode);
    void Destroy(std::unique_ptr<Game>& slot);
    // The quit: each changed game is asked in slot order, one at a time, on its own thread;
    // the loop ends once none is left to ask, and a game that says no ends the quit.
    bool StartQuit(int* exitCode);
    bool AskNextGame(int* exitCode);
    bool CloseAnswered(const Game* game, bool yes, int* exitCode);

    ModuleHandle instance_;
    std::uint32_t mainThread_;
    std::array<std::unique_ptr<Game>, MaxGames> slots_;
    bool leftRunning_ = false;
    // A message that arrives while the table is busy (a wait for a game thread serves the GUI
    // thread's events) is handled after the outer one.
    bool busy_ = false;
    std::vector<platform::Message> deferred_;
    // Games deleted before their own GameEndedMsg came: that message is still on its way and
    // must not be taken for a later game made at the same address.
    std::multiset<const Game*> stale_;
    // A quit is under way: the game whose answer is awaited, and those that agreed.
    bool quitting_ = false;
    const Game* asked_ = nullptr;
    std::set<const Game*> agreed_;
};

// What the entry needs of the GUI side: the main thread's id and its event loop, which hands
// every thread message of the main thread to a handler until the quit message (WM_QUIT) comes,
// and returns the quit message's code. An exception thrown by the handler leaves run.
struct MainThreadLoop {
    platform::ThreadId mainThread = platform::kNoThread;
    std::function<int(std::function<void(const platform::Message&)>)> run;
};

// The application's main thread on an installed window host: the window class, the switches,
// uninstallation, the installation dialog and installation, the flags, the timer resolution and
// the game table's loop. Returns the exit code; every Error is shown ("Error:", or "FATAL
// ERROR:" for a plain text) and gives 1.
int RunMainThread(int argc, const char* const* argv, const MainThreadLoop& loop);

// Whether a game whose thread would not end in time was left to the process end.
bool GamesLeftRunning();

// The installation dialog's procedure (template 117): all three boxes checked at the start;
// OK ends it with 4, 2 and 1 for the checked boxes, Cancel with 0.
std::intptr_t InstallDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t lParam);

// "-uninstall": asks, removes the integration and tells the user to delete the program's
// directory. Returns the exit code (0).
int Uninstall();

// The program's own directory (its real path without the file name); raises Error.
std::string ProgramDirectory();

}  // namespace kivo
