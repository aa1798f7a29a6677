#include "app/GameTable.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "app/Memory.h"
#include "app/ProgramResources.h"
#include "platform/WindowHost.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

using platform::Host;

// The class procedure: the Game in slot 0 gets the message; a window without one (still being
// created) gets the default handling. What the game's procedure raises is carried to its loop.
std::intptr_t MainWindowProc(platform::WindowHandle window, std::uint32_t message,
                             std::uintptr_t wParam, std::intptr_t lParam) {
    auto* game = reinterpret_cast<Game*>(Host().GetWindowLongPtr(window, platform::GWLP_USERDATA0));
    if (!game) return Host().DefWindowProc(window, message, wParam, lParam);
    try {
        return game->WindowProc(window, message, wParam, lParam);
    } catch (...) {
        return Game::CarryCurrentError(game);
    }
}

}  // namespace

bool RegisterMainWindowClass() {
    // The class's menu, the accelerators and the dialogs of its windows come from these.
    Host().SetResources(ProgramResources());
    platform::WindowHost::WindowClass windowClass;
    windowClass.name = kMainWindowClass;
    windowClass.proc = &MainWindowProc;
    windowClass.menuResource = resources::kGameMenu;
    windowClass.iconResource = resources::kProgramIcon;
    return Host().RegisterClass(windowClass);
}

GameTable::~GameTable() {
    DestroyAll();
}

void GameTable::OpenGame(int showCommand, const char* path) {
    for (int slot = 0; slot < MaxGames; ++slot) {
        auto& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry) continue;
        // A game opened with a file is named after it only once the file has loaded: one that
        // fails to load is a new game.
        char name[32];
        std::snprintf(name, sizeof name, "KivoGame%d", slot);
        entry = std::make_unique<Game>(instance_, mainThread_, name, showCommand, path);
        if (!path) return;
        // The queue exists once the constructor has returned; a failed post means the thread
        // has already ended (then there is nothing left to load into).
        while (!platform::PostThreadMessage(entry->ThreadId.load(), platform::WM_COMMAND,
                                            command::kLoadGame, 0)) {
            if (entry->ThreadId.load() == platform::kNoThread) break;
            std::this_thread::yield();
        }
        return;
    }
    // Every slot is in use: the request is ignored.
}

bool GameTable::GameEnded(const Game* game) {
    auto stale = stale_.find(game);
    if (stale != stale_.end()) {
        // The late message of a game deleted already: nothing has changed.
        stale_.erase(stale);
        return false;
    }
    for (auto& entry : slots_) {
        if (entry && entry.get() == game) Destroy(entry);
    }
    return Count() == 0;
}

bool GameTable::StartQuit(int* exitCode) {
    if (quitting_) return false;  // a quit is asking already
    quitting_ = true;
    agreed_.clear();
    return AskNextGame(exitCode);
}

bool GameTable::AskNextGame(int* exitCode) {
    asked_ = nullptr;
    for (const auto& entry : slots_) {
        Game* game = entry.get();
        if (!game || agreed_.count(game) || !game->Changed.load() || game->ThreadEnded()) continue;
        // The game asks on its own thread; the GUI thread goes on serving meanwhile.
        if (!platform::PostThreadMessage(game->ThreadId.load(), kCloseQueryMsg, 0, 0)) continue;
        asked_ = game;
        return false;
    }
    // Nobody is left to ask: the loop ends, and the games are ended after it.
    quitting_ = false;
    agreed_.clear();
    *exitCode = 0;
    return true;
}

bool GameTable::CloseAnswered(const Game* game, bool yes, int* exitCode) {
    if (!quitting_ || game != asked_) return false;  // an answer nobody waits for any more
    if (!yes) {
        // Cancel: every game stays open as it is.
        quitting_ = false;
        asked_ = nullptr;
        agreed_.clear();
        return false;
    }
    agreed_.insert(game);
    return AskNextGame(exitCode);
}

void GameTable::DestroyAll() {
    const bool outer = !busy_;
    busy_ = true;
    for (auto& entry : slots_) {
        if (!entry) continue;
        Game* game = entry.get();
        Destroy(entry);
        if (!entry) stale_.insert(game);
    }
    quitting_ = false;
    asked_ = nullptr;
    agreed_.clear();
    if (outer) busy_ = false;
}

void GameTable::Destroy(std::unique_ptr<Game>& slot) {
    agreed_.erase(slot.get());
    slot->Stop();
    if (slot->Abandoned()) {
        // Its thread may still use it: the object is left to the process end.
        (void)slot.release();
        leftRunning_ = true;
        return;
    }
    slot.reset();
    // What the game's thread freed stays in its allocator arena unless handed back.
    ReturnFreedMemory();
}

int GameTable::Count() const {
    int n = 0;
    for (const auto& entry : slots_) n += entry ? 1 : 0;
    return n;
}

bool GameTable::HandleThreadMessage(const platform::Message& message, int* exitCode) {
    if (busy_) {
        deferred_.push_back(message);
        return false;
    }
    busy_ = true;
    bool end = false;
    try {
        end = Handle(message, exitCode);
        while (!end && !deferred_.empty()) {
            const platform::Message next = deferred_.front();
            deferred_.erase(deferred_.begin());
            end = Handle(next, exitCode);
        }
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    return end;
}

bool GameTable::Handle(const platform::Message& message, int* exitCode) {
    switch (message.id) {
        case platform::WM_QUIT:
            *exitCode = static_cast<int>(message.wParam);
            return true;
        case platform::OpenGameMsg:
            OpenGame(static_cast<int>(message.wParam),
                     reinterpret_cast<const char*>(message.lParam));
            return false;
        case platform::GameEndedMsg: {
            const auto* game = reinterpret_cast<const Game*>(message.lParam);
            if (GameEnded(game)) {
                *exitCode = 0;
                return true;
            }
            // The game being asked has gone (closed by its player meanwhile): on to the next.
            if (quitting_ && game == asked_) return AskNextGame(exitCode);
            return false;
        }
        case kQuitRequestMsg:
            return StartQuit(exitCode);
        case kCloseAnswerMsg:
            return CloseAnswered(reinterpret_cast<const Game*>(message.lParam), message.wParam != 0,
                                 exitCode);
        default:
            return false;  // other thread messages are ignored
    }
}

}  // namespace kivo
