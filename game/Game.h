// One open game: its playfield, engine, tools, windows and the thread that runs them.
//
// The main thread constructs a Game (the thread starts at once) and deletes it; everything
// else runs on the game thread. Game.cpp: construction, the thread, its loop and end;
// GameFrame.cpp: the frame, the window's fit and the once-a-second work; GameCommands.cpp:
// the thread commands; WindowProc.cpp: the window procedure and its commands; Toolbox.cpp:
// the toolbox; Dialogs*.cpp: the game's dialogs.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/MelveEngine.h"
#include "game/Calibration.h"
#include "game/History.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "platform/WindowHost.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"
#include "tools/ToolDriver.h"
#include "tools/Tools.h"

namespace kivo {

// Process-wide: the debug read-out ("-debug", toggled by the End key in any game).
// GdiOnly/SetGdiOnly live in surface/PixelSurface.h.
extern std::atomic<bool> DebugMode;

// Where menus, dialogs and accelerators come from (one program image: a nominal handle).
using ModuleHandle = std::uintptr_t;

// Resource ids and command ids the game uses.
inline constexpr int kGameMenuResource = 102;
inline constexpr int kAboutDialog = 103;
inline constexpr int kAcceleratorResource = 105;
inline constexpr int kCountDialog = 106;
inline constexpr int kCalibrationNotice = 107;
inline constexpr int kToolboxDialog = 111;
inline constexpr int kInstallDialog = 117;
inline constexpr int kColoursDialog = 118;

inline constexpr std::uint16_t kCountDialogClosed = 1008;    // thread command, lParam 1 OK
inline constexpr std::uint16_t kColoursDialogClosed = 1043;  // thread command, lParam indices
inline constexpr std::uint16_t kLoadGameCommand = 40012;     // thread command and menu command
inline constexpr int kQuickLoadCommand = 40023;              // the "Quick load" item
inline constexpr int kFirstQuickLoadId = 39999;              // then downwards
inline constexpr int kExamplesCommand = 40032;               // the "Examples" item
inline constexpr int kFirstExampleId = 40100;                // then upwards, one per example
inline constexpr int kMaxExamples = 100;
inline constexpr int kUndoCommand = 40050;
inline constexpr int kRedoCommand = 40051;

inline constexpr const char* kMainWindowClass = "MainWndClass";
inline constexpr std::int32_t kPlayfieldWidth = 640;
inline constexpr std::int32_t kPlayfieldHeight = 480;
inline constexpr std::uint32_t kStartMolecules = 100;
inline constexpr std::uint32_t kStopWaitMs = 3000;

// Quitting with unsaved games, as messages between the main thread and the games:
// "Quit" in a game asks the main thread to quit (no parameters); the main thread asks each
// changed game in turn whether it may close (a thread message without parameters), and the
// game answers after its own question (wParam 1 yes, 0 no; lParam the Game).
inline constexpr std::uint32_t kQuitRequestMsg = platform::WM_USER + 10;
inline constexpr std::uint32_t kCloseQueryMsg = platform::WM_USER + 11;
inline constexpr std::uint32_t kCloseAnswerMsg = platform::WM_USER + 12;

// A toolbox tool that pours molecules onto the empty pixels of a disc, or drains those in it.
struct LiquidTool {
    enum class Action { Pour, Drain };
    Action action;
    std::int32_t Size;  // the disc's diameter
};

class Game {
  public:
    // Main thread. Returns with the game thread running and its message queue made, so that
    // ThreadId can be posted to at once. Raises Error (source file "Game") on failure.
    // loadPath: the file that thread command 40012 then loads (the game keeps its name until
    // the load has succeeded).
    Game(ModuleHandle instance, std::uint32_t mainThreadId, const char* name,
         std::int32_t showCommand, const char* loadPath = nullptr);
    // Stop, then the tools (reverse order) and Prefs (Close; a failure is not reported).
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Main thread: asks a running thread to quit and waits at most 3000 ms (serving window-host
    // calls meanwhile); a thread that does not end is detached and left to the process end.
    // Then releases whatever is still held.
    void Stop();
    // Stop gave up waiting for the thread: the object must be left to the process end.
    bool Abandoned() const { return abandoned_; }
    // The thread has finished with the object (only the posting of GameEndedMsg is left).
    bool ThreadEnded() const { return threadDone_.load(); }

    // The thread's start routine: ThreadMain's result becomes ExitCode.
    static void GameThreadEntry(Game* game);
    // Start-up, loop, end. Returns the exit code.
    int ThreadMain();

    // Game thread only.
    void RunFrame();
    // A frame without Step: the molecules drawn over what the tools have just painted.
    void RedrawFrame();
    void FitWindow();
    // Full Screen (40010): on or off; a refused request is shown as a message.
    void ToggleFullScreen();
    // Client pixels per playfield pixel: Scale, or 1 in full screen (the display fits the
    // playfield to the screen and maps positions back to it).
    int ShownScale() const { return Surface && Surface->FullScreen ? 1 : Scale; }
    void UpdateMenuChecks();
    // Greys the "Expand screen area to ..." sizes that would shrink the playfield, enables the
    // rest.
    void UpdateExpandMenu();
    // The once-a-second work, before every frame of an unpaused game.
    void SecondTick();

    // Undo and redo (EditCommands.cpp). Every player action that changes the game (a stroke,
    // a confirmed count, an expansion, a load, ...) calls RecordUndoStep just before it
    // changes anything: the game as it is then becomes the newest undo step, and the redo
    // list is cleared. Undo and Redo bring back the whole game (picture, molecules, count,
    // calibration); they mark it changed. Nothing happens in the middle of a stroke.
    void RecordUndoStep();
    void Undo();
    void Redo();
    // Greys "Undo" and "Redo" when their list is empty.
    void UpdateEditMenu();

    // The window procedure of the game window (through MainWndClass's procedure).
    std::intptr_t WindowProc(platform::WindowHandle window, std::uint32_t message,
                             std::uintptr_t wParam, std::intptr_t lParam);

    // The thread commands (WM_COMMAND without a window).
    void ThreadCommand(std::uint16_t id, std::intptr_t lParam);
    void CountDialogClosed(std::intptr_t lParam);    // 1008
    void ColoursDialogClosed(std::intptr_t lParam);  // 1043
    // 40012: the file the game was opened with, or else the file named in Name.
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

    // The toolbox: tool selection and check boxes; the docking rule.
    void SyncToolbox();
    // The three check boxes alone, set from the game; the size box keeps what was typed in it.
    void SyncToolboxChecks();
    void DockToolbox(platform::WindowPos& record, bool moving);
    // The toolbox's dialog procedure (the Game in its DWLP_USER slot).
    static std::intptr_t ToolboxProc(platform::WindowHandle dialog, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam);

    // The window procedure's parts (WindowProc.cpp).
    void PlaceToolbox();
    void OnKey(std::uint32_t key, bool down);
    void OnCommand(std::uintptr_t wParam, std::intptr_t lParam);
    void OpenLoadDialog();
    // "Save Game": the save dialog, then the file. True when the game was saved.
    bool SaveGame();
    // Writes the game to path, never destroying the previous file; on success the game is
    // named after path and unchanged. A failure is told; false.
    bool SaveTo(const std::string& path);
    void ShowHelp();
    void ShowAbout();

    // Quick load and the examples (Examples.cpp). The quick-load list is made again from the
    // current directory where it may have changed: when a menu opens, when its submenu opens
    // and after a save. strict: a failure raises (at start-up); otherwise the list stays.
    void RefreshQuickLoadMenu(bool strict);
    // The "Examples" submenu: the example games found beside the program.
    void BuildExamplesMenu();
    // Loads example index as Load Game does; the game is then named after the example's file
    // without its folder, so that saving it never proposes the example itself.
    void LoadExample(std::size_t index);
    // The path names one of the listed examples.
    bool IsExampleFile(const char* path) const;

    // The dialogs' procedures (Dialogs*.cpp); the calibration notice's handles nothing.
    static std::intptr_t CountDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam);
    static std::intptr_t ColoursDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                           std::uintptr_t wParam, std::intptr_t lParam);
    static std::intptr_t AboutDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam);
    static std::intptr_t CalibrationNoticeProc(platform::WindowHandle, std::uint32_t,
                                               std::uintptr_t, std::intptr_t) {
        return 0;
    }

    // Procedures run by the host (window, toolbox, dialogs) catch what they raise here; the
    // loop raises it again, so that an Error inside a procedure ends the game like any other.
    void CarryError(std::exception_ptr error);
    void RaiseCarriedError();
    // Inside such a procedure's catch block: carries the failure being handled to game's loop
    // and returns the procedure's 0; without a game, raises it again to the host.
    static std::intptr_t CarryCurrentError(Game* game);

    // ---- The data model, in this order. ----
    platform::WindowHandle Window = platform::kNoWindow;
    std::unique_ptr<MelveEngine> Engine;
    std::unique_ptr<PixelSurface> Surface;
    // Calibrating, FpsHistory, FpsHistoryPos and FpsTable (with the calibration step).
    FrameRate Rate;
    // The game thread's id; 0 once it has ended (read by the main thread).
    std::atomic<platform::ThreadId> ThreadId{platform::kNoThread};
    Preferences Prefs;
    ModuleHandle Instance = 0;
    char Name[1024] = {};
    platform::MenuHandle Menu = 0;
    platform::MenuHandle ContextMenu = 0;
    platform::MenuHandle QuickLoadMenu = 0;
    platform::AcceleratorHandle Accelerators = 0;
    std::thread ThreadHandle;
    std::uint32_t MainThreadId = 0;
    std::int32_t ShowCommand = platform::SW_SHOWNORMAL;
    Tool* CurrentTool = nullptr;
    platform::WindowHandle CountDialog = platform::kNoWindow;
    platform::WindowHandle ColoursDialog = platform::kNoWindow;
    platform::WindowHandle CalibrationDialog = platform::kNoWindow;
    std::int32_t Scale = 1;
    std::int32_t CursorX = 0;
    std::int32_t CursorY = 0;
    bool LockX = false;
    bool LockY = false;
    bool Drawing = false;
    bool Paused = true;
    platform::WindowHandle Toolbox = platform::kNoWindow;
    std::int32_t ToolboxDockSide = 1;
    std::int32_t ToolboxDockOffset = 0;
    LineTool Line;
    CapTool Cap;
    UpPumpTool UpPump;
    LeftPumpTool LeftPump;
    RightPumpTool RightPump;
    FilterTool Filter;
    LightFilterTool LightFilter;
    NormalFilterTool NormalFilter;
    // Pour and Drain: not drawing tools (they move molecules, not paint); the current one, if any,
    // instead of CurrentTool. Each keeps its own disc diameter for the size box.
    LiquidTool Pour{LiquidTool::Action::Pour, 9};
    LiquidTool Drain{LiquidTool::Action::Drain, 15};
    LiquidTool* CurrentLiquid = nullptr;
    // Counts the molecules poured in this game, so that a Mixed pour alternates across strokes.
    std::uint32_t Poured = 0;
    // Feeds mouse input to CurrentTool (cursor, locks, the fill-call-read-back protocol).
    ToolDriver Driver;

    // ---- Beyond the data model. ----
    // The loop's frame counter and time mark (none yet: empty), used by SecondTick.
    std::int32_t FrameCounter = 0;
    std::optional<std::uint32_t> TimeMark;
    // Since it was made, loaded or saved, the player made a stroke, confirmed a molecule count
    // or expanded the playfield (the main thread reads it to know whom to ask on Quit).
    std::atomic<bool> Changed{false};
    // Name is the file the game was last loaded from or saved to (a question's Yes saves there).
    bool Named = false;
    // The file the main thread opened this game with, until thread command 40012 takes it.
    std::string StartLoad;
    // The kind of molecules last chosen in the count dialog, offered when it opens again.
    KindChoice CountKind = KindChoice::Mixed;
    // The thread's exit code once it has ended: 0, the quit code, or 1 after an error.
    std::atomic<int> ExitCode{0};
    // The start-up has finished and the loop runs (the window handles are set from here on).
    std::atomic<bool> Started{false};
    // The window places the toolbox itself (WM_MOVE): the toolbox's own move hook must not take
    // that placement for a drag by the player.
    bool PlacingToolbox = false;
    // The display mode (screen width, height, bits per pixel) at the last WM_DISPLAYCHANGE, or at
    // the first message of the window: a real change of it is given time to settle.
    struct DisplayMode {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t bpp = 0;
        bool operator==(const DisplayMode&) const = default;
    };
    std::optional<DisplayMode> DisplaySeen;
    // The "Examples" submenu and the examples' paths, by entry (kFirstExampleId + index).
    platform::MenuHandle ExamplesMenu = 0;
    std::vector<std::string> ExamplePaths;
    // This game's undo and redo lists.
    History UndoHistory;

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
