// Painting a game as a player would, for the programs that make game files (the golden scenes
// of the tests, the example games): strokes of the drawing tools driven like the mouse, and
// molecules placed by position.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "engine/MelveEngine.h"
#include "surface/PixelSurface.h"
#include "tools/Tools.h"

namespace kivo {

struct ScenePoint {
    std::int32_t x;
    std::int32_t y;
};

// One stroke along the points: a press at the first, moves to the others, the release; with
// the left button, or the right one (erasing) when erase is set.
void Stroke(Tool& tool, PixelSurface& surface, std::int32_t size,
            const std::vector<ScenePoint>& points, bool erase = false);

// Replaces the molecules by one per pixel of the rectangle, row by row (even indices Normal,
// odd Light, in the default colours).
void FillRectangle(MelveEngine& engine, const PixelSurface& surface, std::uint32_t x0,
                   std::uint32_t y0, std::uint32_t w, std::uint32_t h);

// Saves the whole game to path, replacing a previous file only once complete; raises Error.
void SaveScene(MelveEngine& engine, const std::string& path);

// A scene of a maker program: its file name without ".kivogame" and what paints it on a new game.
struct NamedScene {
    const char* name;
    void (*paint)(HeadlessGame&);
};

// The main of a maker program, "PROGRAM DIR": makes DIR, paints every scene on a new game and
// saves it as DIR/name.kivogame, then calls more(DIR) when given. Returns the exit code: 2 for a
// wrong command line, 1 after a failure (its text on standard error), else 0.
int WriteScenes(int argc, char** argv, std::span<const NamedScene> scenes,
                const std::function<void(const std::filesystem::path&)>& more = {});

}  // namespace kivo
