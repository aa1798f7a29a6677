// Makes the input scenes of the golden runs: new games painted with the drawing tools and
// filled with liquid, saved as game files. Usage: kivo_golden_scenes DIR
// The scenes are committed; scripts/make-golden.sh --scenes re-makes them on purpose.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Headless.h"
#include "app/Scene.h"
#include "core/Error.h"
#include "tools/Tools.h"

namespace {

namespace fs = std::filesystem;
using namespace kivo;

// A basin of white lines: walls from (x0, top) down to the floor and across.
void Basin(PixelSurface& surface, std::int32_t x0, std::int32_t x1, std::int32_t top,
           std::int32_t floor) {
    LineTool line;
    Stroke(line, surface, 3, {{x0, top}, {x0, floor}, {x1, floor}, {x1, top}});
}

// Liquid poured from a block above a basin with a shelf in its way.
void Pour(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    Basin(s, 200, 440, 250, 420);
    LineTool line;
    Stroke(line, s, 2, {{260, 200}, {330, 215}});
    FillRectangle(*game.engine, s, 280, 40, 40, 25);
}

// A pool with an up pump standing in it that lifts liquid out and lets it fall back, and a left
// and a right pump band on the pool's floor.
void Pumps(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    Basin(s, 220, 420, 200, 460);
    UpPumpTool up;
    Stroke(up, s, 10, {{315, 450}, {315, 250}});
    LeftPumpTool left;
    Stroke(left, s, 6, {{235, 457}, {290, 457}});
    RightPumpTool right;
    Stroke(right, s, 6, {{350, 457}, {405, 457}});
    FillRectangle(*game.engine, s, 230, 330, 60, 40);
}

// A box with the grey filter across its top part and the two kind filters below it, liquid of
// both kinds above the grey one: closed, it holds everything; open, the kinds separate.
void Filters(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    Basin(s, 150, 490, 100, 450);
    FilterTool filter;
    Stroke(filter, s, 2, {{152, 180}, {488, 180}});
    LightFilterTool lightFilter;
    Stroke(lightFilter, s, 2, {{152, 280}, {488, 280}});
    NormalFilterTool normalFilter;
    Stroke(normalFilter, s, 2, {{152, 360}, {488, 360}});
    FillRectangle(*game.engine, s, 200, 120, 60, 20);
}

// A narrow column of mixed liquid for the density jump.
void Densities(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    Basin(s, 300, 340, 100, 460);
    CapTool cap;
    Stroke(cap, s, 5, {{305, 120}});
    FillRectangle(*game.engine, s, 303, 300, 35, 30);
}

// The frame's bottom row erased under the liquid: molecules fall out and come in at row 1.
void ErasedEdge(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    LineTool line;
    Stroke(line, s, 1, {{100, 479}, {400, 479}}, true);
    Stroke(line, s, 3, {{50, 300}, {300, 420}});
    FillRectangle(*game.engine, s, 150, 150, 40, 20);
}

// A picture of another depth: a smaller playfield built on a 16- or 32-bit surface.
void Depth(const fs::path& path, int bpp) {
    Preferences prefs;
    std::unique_ptr<PixelSurface> s;
    if (bpp == 16) {
        s = std::make_unique<PixelSurface16>(platform::kNoWindow, 320, 240);
    } else {
        s = std::make_unique<PixelSurface32>(platform::kNoWindow, 320, 240);
    }
    MelveEngine engine(100, *s, prefs);
    DrawWhiteFrame(*s);
    Basin(*s, 40, 280, 120, 230);
    UpPumpTool up;
    Stroke(up, *s, 6, {{120, 226}, {120, 150}});
    LightFilterTool lightFilter;
    Stroke(lightFilter, *s, 2, {{180, 160}, {260, 200}});
    FillRectangle(engine, *s, 60, 20, 30, 20);
    SaveScene(engine, path.string());
}

}  // namespace

int main(int argc, char** argv) {
    const NamedScene scenes[] = {
        {"pour", Pour},
        {"pumps", Pumps},
        {"filters", Filters},
        {"densities", Densities},
        {"erased-edge", ErasedEdge},
    };
    return WriteScenes(argc, argv, scenes, [](const fs::path& dir) {
        Depth(dir / "depth16.kivogame", 16);
        Depth(dir / "depth32.kivogame", 32);
    });
}
