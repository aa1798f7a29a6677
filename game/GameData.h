// What a game is, apart from its windows and tools: the playfield and its molecules, the
// preferences, the file it belongs to, what the player has changed and can undo, and the pace
// of its frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/MelveEngine.h"
#include "game/Calibration.h"
#include "game/History.h"
#include "game/Names.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace kivo {

// Process-wide: the debug read-out ("-debug", toggled by the End key in any game).
// GdiOnly/SetGdiOnly live in surface/PixelSurface.h.
extern std::atomic<bool> DebugMode;

// A new game's playfield and molecules.
inline constexpr std::int32_t kPlayfieldWidth = 640;
inline constexpr std::int32_t kPlayfieldHeight = 480;
inline constexpr std::uint32_t kStartMolecules = 100;

struct GameData {
    explicit GameData(platform::SettingsStore& settings) : Prefs(settings) {}

    // The playfield's picture and the molecules on it (made by the game thread's start-up).
    std::unique_ptr<MelveEngine> Engine;
    std::unique_ptr<PixelSurface> Surface;
    Preferences Prefs;
    bool Paused = true;
    // The kind of molecules last chosen in the count dialog, offered when it opens again.
    KindChoice CountKind = KindChoice::Mixed;
    // Counts the molecules poured in this game, so that a Mixed pour alternates across strokes.
    std::uint32_t Poured = 0;

    // The game's file.
    char Name[kNameSize] = {};
    // Name is the file the game was last loaded from or saved to (a question's Yes saves there).
    bool Named = false;
    // The file the main thread opened this game with, until the thread command kLoadGame takes
    // it.
    std::string StartLoad;
    // Since it was made, loaded or saved, the player made a stroke, confirmed a molecule count
    // or expanded the playfield (the main thread reads it to know whom to ask on Quit).
    std::atomic<bool> Changed{false};
    // This game's undo and redo lists.
    History UndoHistory;

    // The frame side. Calibrating, FpsHistory, FpsHistoryPos and FpsTable (with the
    // calibration step).
    FrameRate Rate;
    // The loop's frame counter and time mark (none yet: empty), used by SecondTick.
    std::int32_t FrameCounter = 0;
    std::optional<std::uint32_t> TimeMark;
};

}  // namespace kivo
