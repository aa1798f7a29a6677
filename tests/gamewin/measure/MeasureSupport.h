// What the measurement programs of running games share: reading their options, their
// environment and backends, pumping the GUI for a while, a game's painted frames, and the game
// file of a pool of molecules lying on the floor.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "app/GameTable.h"
#include "app/Headless.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/memory/MemorySettings.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::measure {

using Clock = std::chrono::steady_clock;

// One option of a measurement program: "name value" stores the value in its target, a flag
// ("name" alone, a bool target) stores set.
struct Option {
    const char* name;
    std::variant<int*, std::uint32_t*, double*, bool*> target;
    bool set = true;
};

// Reads every argument after the program's name as one of options; false at the first that is
// none of them or lacks its value (the caller prints its usage).
inline bool ReadOptions(int argc, char** argv, std::initializer_list<Option> options) {
    for (int i = 1; i < argc; ++i) {
        const Option* option = nullptr;
        for (const Option& o : options)
            if (std::strcmp(argv[i], o.name) == 0) option = &o;
        if (!option) return false;
        if (bool* const* flag = std::get_if<bool*>(&option->target)) {
            **flag = option->set;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        std::visit(
            [value](auto* target) {
                using T = std::remove_pointer_t<decltype(target)>;
                if constexpr (std::is_same_v<T, int>)
                    *target = std::atoi(value);
                else if constexpr (std::is_same_v<T, std::uint32_t>)
                    *target = static_cast<std::uint32_t>(std::atol(value));
                else if constexpr (std::is_same_v<T, double>)
                    *target = std::atof(value);
            },
            option->target);
    }
    return true;
}

// Chooses the offscreen platform where no display is given and gives the process a private
// runtime directory made from pattern (ending in "XXXXXX"); its path, empty when it cannot be
// made.
inline std::string PrepareEnvironment(std::string pattern) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!::mkdtemp(pattern.data())) return {};
    ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    return pattern;
}

// The backends a measurement runs on, made after the QApplication: the Qt window host and
// display and settings in memory, installed in this order, with the game window's class
// registered. Close uninstalls them and ends the host (the display and settings go with this
// object).
class QtBackends {
  public:
    QtBackends() {
        platform::InstallHost(host_.get());
        platform::InstallDisplay(&display_);
        platform::InstallSettings(&settings_);
        RegisterMainWindowClass();
    }
    ~QtBackends() { Close(); }
    QtBackends(const QtBackends&) = delete;
    QtBackends& operator=(const QtBackends&) = delete;

    platform::qt::QtWindowHost& Host() { return *host_; }

    // Hands the host's thread messages to the table's games.
    void RouteTo(GameTable& table) {
        host_->SetThreadMessageHandler([&table](const platform::Message& m) {
            int code = 0;
            table.HandleThreadMessage(m, &code);
        });
    }
    // Before the table goes: thread messages are dropped from here on.
    void StopRouting() {
        host_->SetThreadMessageHandler([](const platform::Message&) {});
    }

    void Close() {
        if (!host_) return;
        platform::InstallSettings(nullptr);
        platform::InstallDisplay(nullptr);
        platform::InstallHost(nullptr);
        host_.reset();
    }

  private:
    std::unique_ptr<platform::qt::QtWindowHost> host_ =
        std::make_unique<platform::qt::QtWindowHost>();
    platform::qt::QtDisplayDriver display_;
    platform::MemorySettingsStore settings_;
};

// Runs the GUI event loop until pred holds or the time is up; whether pred holds.
inline bool PumpUntil(const std::function<bool()>& pred, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    platform::qt::PumpGuiUntil([&] { return pred() || Clock::now() >= end; });
    return pred();
}

// The frames presented into the game's window so far.
inline std::uint64_t Frames(const Game* game) {
    auto sink = platform::qt::SinkFor(game->Window);
    return sink ? sink->FrameCount() : 0;
}

// Writes a game file of the given number of molecules at path. New molecules all wait at row
// 1, column 1; here they lie as a pool on the floor, row after row from the bottom, as a game
// that has run for a while shows them. Needs no display of its own (a memory one is used).
inline void WritePoolFile(const std::string& path, std::uint32_t molecules) {
    platform::MemoryDisplayDriver memory;
    platform::InstallDisplay(&memory);
    {
        HeadlessGame game;
        game.engine->SetMoleculeCount(molecules, KindChoice::Mixed);
        const std::uint32_t width = game.surface->Width, inner = width - 2;
        for (std::uint32_t i = 0; i < molecules; ++i) {
            const std::uint32_t row = game.surface->Height - 2 - i / inner;
            Molecule m = game.engine->Molecules()[i];
            m.position = row * width + 1 + i % inner;
            m.under = 0;
            game.engine->SetMolecule(i, m);
        }
        game.Save(path);
    }
    platform::InstallDisplay(nullptr);
}

// With molecules, the path of a pool file of that many (WritePoolFile) written as name into
// folder; without, an empty path (new games).
inline std::string PoolFileIn(const std::string& folder, const char* name,
                              std::uint32_t molecules) {
    if (!molecules) return {};
    const std::string path = folder + "/" + name;
    WritePoolFile(path, molecules);
    return path;
}

}  // namespace kivo::measure
