// What a game's thread is made of, and the messages it exchanges with the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/Messages.h"
#include "platform/WindowHost.h"

namespace kivo {

// Where menus, dialogs and accelerators come from (one program image: a nominal handle).
using ModuleHandle = std::uintptr_t;

// How long the main thread waits for a game's thread to end before leaving it to the process end.
inline constexpr std::uint32_t kStopWaitMs = 3000;

// Quitting with unsaved games, as messages between the main thread and the games:
// "Quit" in a game asks the main thread to quit (no parameters); the main thread asks each
// changed game in turn whether it may close (a thread message without parameters), and the
// game answers after its own question (wParam 1 yes, 0 no; lParam the Game).
inline constexpr std::uint32_t kQuitRequestMsg = platform::WM_USER + 10;
inline constexpr std::uint32_t kCloseQueryMsg = platform::WM_USER + 11;
inline constexpr std::uint32_t kCloseAnswerMsg = platform::WM_USER + 12;

// The game's thread and what the main thread gave it to start with. The main thread reads
// ThreadId, ExitCode and Started; the rest belongs to the game thread once it runs.
struct GameThread {
    // The game thread's id; 0 once it has ended (read by the main thread).
    std::atomic<platform::ThreadId> ThreadId{platform::kNoThread};
    ModuleHandle Instance = 0;
    std::thread ThreadHandle;
    std::uint32_t MainThreadId = 0;
    std::int32_t ShowCommand = platform::SW_SHOWNORMAL;
    // The thread's exit code once it has ended: 0, the quit code, or 1 after an error.
    std::atomic<int> ExitCode{0};
    // The start-up has finished and the loop runs (the window handles are set from here on).
    std::atomic<bool> Started{false};
};

}  // namespace kivo
