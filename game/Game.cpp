// The game object: construction, the game thread's start-up, its loop and its end, and Stop.
#include "game/Game.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "core/Error.h"
#include "core/FailureText.h"
#include "game/Playfield.h"
#include "platform/Gdi.h"
#include "resources/Ids.h"

namespace kivo {

std::atomic<bool> DebugMode{false};

namespace {

constexpr const char* kSource = "Game";

using platform::Host;

// A top-level item's text is read into a buffer of 64 bytes.
constexpr std::size_t kMenuTextMax = 63;

// The window and dialog procedures that the host calls: every failure is carried to the
// loop, which raises it again outside the host.
std::intptr_t GuardedToolboxProc(platform::WindowHandle dialog, std::uint32_t message,
                                 std::uintptr_t wParam, std::intptr_t lParam) {
    try {
        return Game::ToolboxProc(dialog, message, wParam, lParam);
    } catch (...) {
        auto* game = reinterpret_cast<Game*>(Host().GetWindowLongPtr(dialog, platform::DWLP_USER));
        if (!game && message == platform::WM_INITDIALOG) game = reinterpret_cast<Game*>(lParam);
        return Game::CarryCurrentError(game);
    }
}

}  // namespace

Game::Game(ModuleHandle instance, std::uint32_t mainThreadId, const char* name,
           std::int32_t showCommand, const char* loadPath)
    : GameData(platform::UserSettings()) {
    Instance = instance;
    MainThreadId = mainThreadId;
    ShowCommand = showCommand;
    if (name) {
        std::strncpy(Name, name, sizeof Name - 1);
        Name[sizeof Name - 1] = '\0';
    }
    if (loadPath) StartLoad = loadPath;
    Accelerators = Host().LoadAccelerators(resources::kAccelerators);
    if (!Accelerators) throw Error(kSource, __LINE__, nullptr);
    try {
        ThreadHandle = std::thread(&Game::GameThreadEntry, this);
    } catch (const std::system_error& e) {
        errno = e.code().value();
        throw Error(kSource, __LINE__, nullptr);
    }
    // The thread reports its id once its message queue exists, so that the caller can post to
    // it at once.
    ThreadId.wait(platform::kNoThread);
}

Game::~Game() {
    Stop();
    if (abandoned_) {
        // The thread may still use them.
        (void)Engine.release();
        (void)Surface.release();
        return;
    }
    try {
        Prefs.Close();
    } catch (...) {
        // The key was opened by this game only; a failure to close it changes nothing.
    }
}

void Game::GameThreadEntry(Game* game) {
    platform::MessageQueue::Current();
    game->ThreadId.store(platform::CurrentThreadId());
    game->ThreadId.notify_all();
    game->ThreadMain();
}

int Game::ThreadMain() {
    int code = 0;
    try {
        CreateGameWindow();
        BuildContextMenu();
        BuildQuickLoadMenu();
        if (!Host().SetMenuItemSubMenu(Menu, command::kQuickLoad, QuickLoadMenu))
            throw Error(kSource, __LINE__, nullptr);
        BuildExamplesMenu();
        CreateToolbox();
        try {
            Surface = std::make_unique<PixelSurface8>(Window, kPlayfieldWidth, kPlayfieldHeight);
            Engine = std::make_unique<MelveEngine>(kStartMolecules, *Surface, Prefs);
        } catch (const std::bad_alloc&) {
            throw Error(kSource, __LINE__, "Not enough memory for the playfield");
        }
        DrawFrameBorder();
        UpdateMenuChecks();
        UpdateEditMenu();
        Host().ShowWindow(Window, ShowCommand);
        Host().ShowWindow(Toolbox, ShowCommand);
        Host().UpdateWindow(Window);
        RaiseCarriedError();
        FitWindow();
        SyncToolbox();
        RaiseCarriedError();
        Started.store(true);
        code = RunLoop();
    } catch (...) {
        const FailureText failure = FailureText::OfCurrent();
        ShowThreadError(failure.Text(), failure.Caption());
        code = 1;
    }

    ReleaseThreadObjects();
    ExitCode.store(code);
    ThreadId.store(platform::kNoThread);
    const std::uint32_t mainThread = MainThreadId;
    threadDone_.store(true);
    // The last access to this object: the main thread may delete it from here on.
    platform::PostThreadMessage(mainThread, platform::GameEndedMsg, 0,
                                reinterpret_cast<std::intptr_t>(this));
    return code;
}

void Game::CreateGameWindow() {
    platform::WindowHost::CreateParams params;
    params.exStyle =
        platform::WS_EX_CLIENTEDGE | platform::WS_EX_WINDOWEDGE | platform::WS_EX_ACCEPTFILES;
    params.className = kMainWindowClass;
    params.title = Name;
    params.style = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
    params.width = 100;
    params.height = 100;
    Window = Host().CreateWindowEx(params);
    if (!Window) throw Error(kSource, __LINE__, nullptr);
    Host().SetWindowLongPtr(Window, platform::GWLP_USERDATA0,
                            reinterpret_cast<std::intptr_t>(this));
    Menu = Host().GetMenu(Window);
    if (!Menu) throw Error(kSource, __LINE__, nullptr);
}

void Game::BuildContextMenu() {
    auto& host = Host();
    ContextMenu = host.CreatePopupMenu();
    if (!ContextMenu) throw Error(kSource, __LINE__, nullptr);
    const int items = host.GetMenuItemCount(Menu);
    if (items < 0) throw Error(kSource, __LINE__, nullptr);
    for (int i = 0; i < items; ++i) {
        platform::MenuItemInfo info;
        if (!host.GetMenuItemInfo(Menu, i, &info)) throw Error(kSource, __LINE__, nullptr);
        if (info.text.size() > kMenuTextMax) info.text.resize(kMenuTextMax);
        // The popups are shared: the same submenus hang under both menus.
        if (!host.InsertMenuItem(ContextMenu, i, info)) throw Error(kSource, __LINE__, nullptr);
    }
}

void Game::BuildQuickLoadMenu() {
    QuickLoadMenu = Host().CreateMenu();
    if (!QuickLoadMenu) throw Error(kSource, __LINE__, nullptr);
    RefreshQuickLoadMenu(true);
}

void Game::CreateToolbox() {
    auto& host = Host();
    Toolbox = host.CreateDialogParam(resources::kToolboxDialog, Window, &GuardedToolboxProc,
                                     reinterpret_cast<std::intptr_t>(this));
    if (!Toolbox) throw Error(kSource, __LINE__, nullptr);
    RaiseCarriedError();
    if (!host.CheckDlgButton(Toolbox, control::toolbox::kLine, platform::BST_CHECKED))
        throw Error(kSource, __LINE__, nullptr);
    if (!host.SetDlgItemInt(Toolbox, control::toolbox::kSizeBox, 3, true))
        throw Error(kSource, __LINE__, nullptr);
    ToolboxDockSide = 1;
    ToolboxDockOffset = 0;
    // Key strokes in the window and in the toolbox are matched against the accelerator table on
    // the GUI side; the loop's TranslateAccelerator then hands the commands on.
    host.UseAccelerators(Window, Accelerators);
    host.UseAccelerators(Toolbox, Accelerators);
}

void Game::DrawFrameBorder() {
    DrawWhiteFrame(*Surface);
}

int Game::RunLoop() {
    platform::MessageQueue& queue = platform::MessageQueue::Current();
    FrameCounter = 0;
    TimeMark.reset();
    for (;;) {
        platform::Message message;
        // Unpaused, a message is taken only when one is waiting; paused, the loop sleeps here.
        if (Paused || queue.Peek(message, false)) {
            if (!queue.Get(message)) return static_cast<int>(message.wParam);
            if (message.window != platform::kNoWindow) {
                RouteWindowMessage(message);
            } else if (message.id == platform::WM_COMMAND) {
                ThreadCommand(platform::LoWord(message.wParam), message.lParam);
            } else if (message.id == kCloseQueryMsg) {
                AnswerCloseQuery();
            }
            RaiseCarriedError();
        }
        if (!Paused) {
            SecondTick();
            RunFrame();
            ++FrameCounter;
        }
    }
}

void Game::RouteWindowMessage(const platform::Message& message) {
    auto& host = Host();
    if (CountDialog && host.IsWindow(CountDialog) && host.IsDialogMessage(CountDialog, message))
        return;
    if (ColoursDialog && host.IsWindow(ColoursDialog) &&
        host.IsDialogMessage(ColoursDialog, message))
        return;
    if (Toolbox && host.IsWindow(Toolbox)) {
        // The toolbox hands accelerator commands on to the game window.
        if (host.TranslateAccelerator(Toolbox, Accelerators, message)) return;
        if (host.IsDialogMessage(Toolbox, message)) return;
    }
    if (host.TranslateAccelerator(Window, Accelerators, message)) return;
    host.DispatchMessage(message);
}

void Game::CarryError(std::exception_ptr error) {
    if (!carried_) carried_ = std::move(error);
}

std::intptr_t Game::CarryCurrentError(Game* game) {
    if (!game) throw;
    game->CarryError(std::current_exception());
    return 0;
}

void Game::RaiseCarriedError() {
    if (!carried_) return;
    std::exception_ptr error = std::move(carried_);
    carried_ = nullptr;
    std::rethrow_exception(error);
}

void Game::ShowThreadError(const char* text, const char* caption) noexcept {
    try {
        Host().MessageBox(Window, text, caption, platform::MB_OK | platform::MB_SYSTEMMODAL);
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

void Game::ReleaseThreadObjects() noexcept {
    auto& host = Host();
    Engine.reset();
    Surface.reset();
    CurrentTool = nullptr;
    carried_ = nullptr;
    try {
        // The engine and the surface are gone: what the windows receive while they go away
        // gets the default handling, not this game's procedures.
        if (Window) host.SetWindowLongPtr(Window, platform::GWLP_USERDATA0, 0);
        if (Toolbox) host.DestroyWindow(Toolbox);
        Toolbox = platform::kNoWindow;
        if (ContextMenu) host.DestroyMenu(ContextMenu);
        ContextMenu = 0;
        // The window takes its dialogs (count, colours, calibration notice) with it.
        if (Window) host.DestroyWindow(Window);
    } catch (...) {
        // A procedure that fails while its window goes away has nothing left to act on.
    }
    Toolbox = platform::kNoWindow;
    ContextMenu = 0;
    Window = platform::kNoWindow;
    Menu = 0;
    QuickLoadMenu = 0;
    ExamplesMenu = 0;
    CalibrationDialog = platform::kNoWindow;
}

void Game::Stop() {
    auto& host = Host();
    if (ThreadHandle.joinable()) {
        const platform::ThreadId thread = ThreadId.load();
        if (thread != platform::kNoThread) {
            if (auto queue = platform::MessageQueue::Find(thread)) queue->PostQuit(0);
        }
        // The GUI thread keeps serving the game's window-host calls while it waits.
        if (host.WaitWhileServing([this] { return threadDone_.load(); }, kStopWaitMs)) {
            ThreadHandle.join();
        } else {
            // A thread cannot be terminated: it is left to the process end, with everything
            // it may still be using.
            ThreadHandle.detach();
            abandoned_ = true;
        }
        ThreadId.store(platform::kNoThread);
    }
    if (abandoned_) return;
    Engine.reset();
    Surface.reset();
    CurrentTool = nullptr;
    if (Toolbox) host.DestroyWindow(Toolbox);
    if (ContextMenu) host.DestroyMenu(ContextMenu);
    if (Window) host.DestroyWindow(Window);
    Toolbox = platform::kNoWindow;
    ContextMenu = 0;
    Window = platform::kNoWindow;
    if (ColoursDialog && host.IsWindow(ColoursDialog)) host.DestroyWindow(ColoursDialog);
    if (CountDialog && host.IsWindow(CountDialog)) host.DestroyWindow(CountDialog);
    ColoursDialog = platform::kNoWindow;
    CountDialog = platform::kNoWindow;
    Accelerators = 0;
}

}  // namespace kivo
