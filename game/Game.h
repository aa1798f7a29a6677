// One open game: its playfield, engine, tools, windows and the thread that runs them.
//
// The main thread constructs a Game (the thread starts at once) and deletes it; everything
// else runs on the game thread. What a game holds is in four records, one header each:
// GameThread.h (its thread and the messages with the main thread), GameData.h (the playfield,
// the molecules, the file, the undo lists, the frame pace), GameWindows.h (the window, its menus,
// the toolbox and the dialogs) and GameTools.h (the tools and the mouse). This header is the
// outline of the class: its methods, grouped by the file that defines them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "game/GameData.h"
#include "game/GameThread.h"
#include "game/GameTools.h"
#include "game/GameWindows.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "resources/Ids.h"

namespace kivo {

class Game : public GameThread, public GameData, public GameWindows, public GameTools {
  public:
    // ---- Game.cpp: construction, the thread, its loop and its end. ----

    // Main thread. Returns with the game thread running and its message queue made, so that
    // ThreadId can be posted to at once. Raises Error (source file "Game") on failure.
    // loadPath: the file that the thread command kLoadGame then loads (the game keeps its name
    // until the load has succeeded).
    Game(ModuleHandle instance, std::uint32_t mainThreadId, const char* name,
         std::int32_t showCommand, const char* loadPath = nullptr);
    // Stop, then the tools (reverse order) and Prefs (Close; a failure is not reported).
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Main thread: asks a running thread to quit and waits at most kStopWaitMs (serving
    // window-host calls meanwhile); a thread that does not end is detached and left to the
    // process end. Then releases whatever is still held.
    void Stop();
    // Stop gave up waiting for the thread: the object must be left to the process end.
    bool Abandoned() const { return abandoned_; }
    // The thread has finished with the object (only the posting of GameEndedMsg is left).
    bool ThreadEnded() const { return threadDone_.load(); }

    // The thread's start routine: ThreadMain's result becomes ExitCode.
    static void GameThreadEntry(Game* game);
    // Start-up, loop, end. Returns the exit code.
    int ThreadMain();

    // Procedures run by the host (window, toolbox, dialogs) catch what they raise here; the
    // loop raises it again, so that an Error inside a procedure ends the game like any other.
    void CarryError(std::exception_ptr error);
    void RaiseCarriedError();
    // Inside such a procedure's catch block: carries the failure being handled to game's loop
    // and returns the procedure's 0; without a game, raises it again to the host.
    static std::intptr_t CarryCurrentError(Game* game);

    // ---- GameFrame.cpp: the frame side (game thread only, like everything below). ----

    void RunFrame();
    // A frame without Step: the molecules drawn over what the tools have just painted.
    void RedrawFrame();
    void FitWindow();
    // Full Screen: on or off; a refused request is shown as a message.
    void ToggleFullScreen();
    // Client pixels per playfield pixel: Scale, or 1 in full screen (the display fits the
    // playfield to the screen and maps positions back to it).
    int ShownScale() const { return Surface && Surface->FullScreen ? 1 : Scale; }
    void UpdateMenuChecks();
    // The once-a-second work, before every frame of an unpaused game.
    void SecondTick();

    // ---- WindowProc.cpp: the window procedure. ----

    // The window procedure of the game window (through the procedure of kMainWindowClass).
    std::intptr_t WindowProc(platform::WindowHandle window, std::uint32_t message,
                             std::uintptr_t wParam, std::intptr_t lParam);
    void PlaceToolbox();
    void OnKey(std::uint32_t key, bool down);

    // ---- MenuCommands.cpp: the commands of the game menu. ----

    void OnCommand(std::uintptr_t wParam, std::intptr_t lParam);
    // Greys the "Expand screen area to ..." sizes that would shrink the playfield, enables the
    // rest.
    void UpdateExpandMenu();

    // ---- FileCommands.cpp: load, save, help and the About box. ----

    void OpenLoadDialog();
    // "Save Game": the save dialog, then the file. True when the game was saved.
    bool SaveGame();
    // Writes the game to path, never destroying the previous file; on success the game is
    // named after path and unchanged. A failure is told; false.
    bool SaveTo(const std::string& path);
    void ShowHelp();
    void ShowAbout();

    // ---- EditCommands.cpp: undo and redo. ----

    // Every player action that changes the game (a stroke, a confirmed count, an expansion, a
    // load, ...) calls RecordUndoStep just before it changes anything: the game as it is then
    // becomes the newest undo step, and the redo list is cleared. Undo and Redo bring back the
    // whole game (picture, molecules, count, calibration); they mark it changed. Nothing happens
    // in the middle of a stroke.
    void RecordUndoStep();
    void Undo();
    void Redo();
    // Greys "Undo" and "Redo" when their list is empty.
    void UpdateEditMenu();

    // ---- GameCommands.cpp: the thread commands (WM_COMMAND without a window). ----

    void ThreadCommand(std::uint16_t id, std::intptr_t lParam);
    void CountDialogClosed(std::intptr_t lParam);    // command::kCountDialogClosed
    void ColoursDialogClosed(std::intptr_t lParam);  // command::kColoursDialogClosed
    // command::kLoadGame: the file the game was opened with, or else the file named in Name.
    void LoadGameFile();
    // Loads a game file into a fresh surface and engine and puts them in place only when the
    // whole file has been read: a failed load is told and changes nothing, name included.
    // On success the game is paused, named after path and unchanged. True when loaded.
    bool LoadFrom(const std::string& path);
    // Before the game is discarded (closed, or replaced by a load): a changed game asks
    // "Save changes to NAME?". True to go on: unchanged, No, or Yes and the save succeeded.
    bool MayDiscard();
    // kCloseQueryMsg from the main thread: MayDiscard, answered with kCloseAnswerMsg.
    void AnswerCloseQuery();

    // ---- Toolbox.cpp: tool selection and check boxes; the docking rule. ----

    void SyncToolbox();
    // The three check boxes alone, set from the game; the size box keeps what was typed in it.
    void SyncToolboxChecks();
    void DockToolbox(platform::WindowPos& record, bool moving);
    // The toolbox's dialog procedure (the Game in its DWLP_USER slot).
    static std::intptr_t ToolboxProc(platform::WindowHandle dialog, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam);

    // ---- Examples.cpp: quick load and the examples. ----

    // The quick-load list is made again from the current directory where it may have changed:
    // when a menu opens, when its submenu opens and after a save. strict: a failure raises (at
    // start-up); otherwise the list stays.
    void RefreshQuickLoadMenu(bool strict);
    // The "Examples" submenu: the example games found beside the program.
    void BuildExamplesMenu();
    // Loads example index as Load Game does; the game is then named after the example's file
    // without its folder, so that saving it never proposes the example itself.
    void LoadExample(std::size_t index);
    // The path names one of the listed examples.
    bool IsExampleFile(const char* path) const;

    // ---- CountDialog.cpp, ColoursDialog.cpp, AboutBox.cpp: the dialogs' procedures. ----

    static std::intptr_t CountDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam);
    static std::intptr_t ColoursDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                           std::uintptr_t wParam, std::intptr_t lParam);
    static std::intptr_t AboutDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam);
    // The calibration notice's procedure handles nothing.
    static std::intptr_t CalibrationNoticeProc(platform::WindowHandle, std::uint32_t,
                                               std::uintptr_t, std::intptr_t) {
        return 0;
    }

  private:
    // Start-up steps of ThreadMain.
    void CreateGameWindow();
    void BuildContextMenu();
    void BuildQuickLoadMenu();
    void CreateToolbox();
    void DrawFrameBorder();
    // The loop; returns the quit message's code.
    int RunLoop();
    // Routes one message addressed to a window (dialogs, accelerators, dispatch).
    void RouteWindowMessage(const platform::Message& message);
    // Releases what the thread created (engine, surface, toolbox, context menu, window).
    void ReleaseThreadObjects() noexcept;
    // Shows an error of the thread's top level (system-modal, owned by the window).
    void ShowThreadError(const char* text, const char* caption) noexcept;

    std::exception_ptr carried_;
    std::atomic<bool> threadDone_{false};
    bool abandoned_ = false;
};

}  // namespace kivo
