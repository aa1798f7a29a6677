// Shared pieces of the game logic tests: the run on its chosen host, a game table fed by the
// main thread's messages, looks at a game's window, menu and picture through the host, and game
// files made as a game thread makes a new game.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTable.h"
#include "app/Headless.h"
#include "game/Game.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/memory/MemorySettings.h"
#include "resources/Ids.h"
#include "tests/support/HostDriving.h"
#include "tests/support/HostLooks.h"
#include "tests/support/HostRun.h"
#include "tests/support/MemoryDisplayScope.h"
#include "tests/support/TableRun.h"

namespace kivo::test {

// Posts a menu command to a game's window, as a click in its menu does.
inline void PostCommand(Game* game, int id) {
    PostCommand(game->Window, id);
}

// Opens the count dialog, sets "Choose value based on this system" and, without it, the number,
// and presses OK; waits for the dialog to close.
inline void ConfirmCountDialog(Game* game, bool calibrate, const std::string& number = {}) {
    const std::string caption = "Set Number of Molecules ...";
    PostCommand(game, command::kChangeMoleculeCount);
    ASSERT_TRUE(PumpUntil([&] { return VisibleWindowTitled(caption) != platform::kNoWindow; }));
    const platform::WindowHandle dialog = VisibleWindowTitled(caption);
    auto& host = RunHost();
    const auto checked = [&] {
        return host.IsDlgButtonChecked(dialog, control::count::kCalibrateBox) ==
               platform::BST_CHECKED;
    };
    if (checked() != calibrate) ClickControl(dialog, control::count::kCalibrateBox);
    ASSERT_TRUE(PumpUntil([&] { return checked() == calibrate; }));
    if (!calibrate) {
        ASSERT_TRUE(PumpUntil([&] {
            return host.IsWindowEnabled(host.GetDlgItem(dialog, control::count::kNumberEdit));
        }));
        TypeInto(dialog, control::count::kNumberEdit, number);
    }
    ClickControl(dialog, control::count::kOk);
    ASSERT_TRUE(PumpUntil([&] { return VisibleWindowTitled(caption) == platform::kNoWindow; }));
}

namespace fs = std::filesystem;

// A temporary directory that is the current directory while it lives.
class CurrentDirectory {
  public:
    CurrentDirectory() {
        char pattern[] = "/tmp/kivo-cwd-XXXXXX";
        path_ = ::mkdtemp(pattern);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~CurrentDirectory() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
    fs::path previous_;
};

// Writes a game file with the given molecule count, made as a game thread makes a new game.
inline void WriteGameFile(const fs::path& path, std::uint32_t molecules) {
    // The runner's game needs the memory display; no game runs while it is installed here.
    const MemoryDisplayScope memoryDisplay;
    HeadlessGame game;
    game.engine->SetMoleculeCount(molecules, KindChoice::Mixed);
    game.RunFrames(5);
    game.Save(path.string());
}

// Writes a game file whose molecules lie as a pool on the floor, each on a pixel of its own,
// row after row from the bottom.
inline void WritePoolGameFile(const fs::path& path, std::uint32_t molecules) {
    const MemoryDisplayScope memoryDisplay;
    HeadlessGame game;
    game.engine->SetMoleculeCount(molecules, KindChoice::Mixed);
    const std::uint32_t width = game.surface->Width, inner = width - 2;
    for (std::uint32_t i = 0; i < molecules; ++i) {
        Molecule m = game.engine->Molecules()[i];
        m.position = (game.surface->Height - 2 - i / inner) * width + 1 + i % inner;
        m.under = 0;
        game.engine->SetMolecule(i, m);
    }
    game.Save(path.string());
}

}  // namespace kivo::test
