// What the measurement programs of running games share: pumping the GUI for a while, a game's
// painted frames, and the game file of a pool of molecules lying on the floor.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/GameTable.h"
#include "app/Headless.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::measure {

using Clock = std::chrono::steady_clock;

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

}  // namespace kivo::measure
