// Makes the example games: new games painted with the drawing tools and filled with liquid,
// saved as game files. Usage: kivo_examples DIR
// The examples are committed in examples/; scripts/make-examples.sh re-makes them and the
// pictures of the help document. Each file name reads as the example's name in the game's
// "Examples" menu ("pump-loop" shows as "Pump loop").
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "app/Scene.h"
#include "core/Error.h"
#include "tools/Tools.h"

namespace {

namespace fs = std::filesystem;
using namespace kivo;

struct Rect {
    std::uint32_t x, y, w, h;
};

// Where the molecules go, by kind. A loaded molecule's kind follows from its index (even
// Normal, odd Light), so the two lists are interleaved and must be as long as each other.
struct Liquid {
    std::vector<std::uint32_t> normal;
    std::vector<std::uint32_t> light;

    void Add(const PixelSurface& s, Rect r, bool toNormal, bool toLight) {
        for (std::uint32_t y = r.y; y < r.y + r.h; ++y)
            for (std::uint32_t x = r.x; x < r.x + r.w; ++x) {
                const std::uint32_t at = y * s.Width + x;
                // Both kinds: they alternate along each row.
                if (toNormal && (!toLight || (x - r.x) % 2 == 0))
                    normal.push_back(at);
                else
                    light.push_back(at);
            }
    }
    void Normal(const PixelSurface& s, Rect r) { Add(s, r, true, false); }
    void Light(const PixelSurface& s, Rect r) { Add(s, r, false, true); }
    void Mixed(const PixelSurface& s, Rect r) { Add(s, r, true, true); }

    void PourInto(MelveEngine& engine) const {
        if (normal.size() != light.size())
            throw Error("examples", __LINE__, "the two kinds must have as many molecules");
        const auto n = static_cast<std::uint32_t>(normal.size() * 2);
        engine.SetMoleculeCount(0, KindChoice::Mixed);
        engine.SetMoleculeCount(n, KindChoice::Mixed);
        for (std::uint32_t i = 0; i < n; ++i)
            engine.PlaceMolecule(i, (i % 2 == 0 ? normal : light)[i / 2]);
    }
};

void Line(PixelSurface& s, std::int32_t size, const std::vector<ScenePoint>& points) {
    LineTool line;
    Stroke(line, s, size, points);
}

// An open basin: walls from the top down to the floor and across.
void Basin(PixelSurface& s, std::int32_t x0, std::int32_t x1, std::int32_t top,
           std::int32_t floor) {
    Line(s, 3, {{x0, top}, {x0, floor}, {x1, floor}, {x1, top}});
}

// An up pump of the given width, its bottom row at bottom and its top row at top.
void UpPump(PixelSurface& s, std::int32_t x, std::int32_t width, std::int32_t bottom,
            std::int32_t top) {
    UpPumpTool pump;
    Stroke(pump, s, width, {{x, bottom}, {x, top}});
}

// A pool whose up pump lifts the liquid onto a slope that takes it back, and a right pump band
// on the floor that carries it to the pump.
void PumpLoop(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    Basin(s, 60, 580, 250, 440);
    // Off the pump's top to the left, down a slope, and back into the pool. The pump is painted
    // over the slope's end, so that the slope meets its wall.
    Line(s, 3, {{505, 100}, {150, 200}});
    UpPump(s, 500, 24, 428, 90);
    Line(s, 3, {{550, 80}, {550, 200}});
    RightPumpTool band;
    Stroke(band, s, 6, {{120, 437}, {470, 437}});
    Liquid liquid;
    liquid.Mixed(s, {80, 320, 400, 50});
    liquid.PourInto(*game.engine);
}

// A box of both kinds over two outlets: the light filter lets only Normal molecules down into
// the left basin, the normal filter only Light ones into the right.
void SeparatingFilter(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    Line(s, 3, {{150, 40}, {150, 200}, {180, 200}});
    Line(s, 3, {{260, 200}, {380, 200}});
    Line(s, 3, {{460, 200}, {490, 200}, {490, 40}});
    LightFilterTool lightFilter;
    Stroke(lightFilter, s, 3, {{179, 200}, {261, 200}});
    NormalFilterTool normalFilter;
    Stroke(normalFilter, s, 3, {{379, 200}, {461, 200}});
    // The two basins below, one for each kind.
    Basin(s, 120, 520, 230, 450);
    Line(s, 3, {{320, 230}, {320, 450}});
    Liquid liquid;
    liquid.Mixed(s, {160, 130, 320, 60});
    liquid.PourInto(*game.engine);
}

// Light liquid under Normal liquid, and a tank of both mixed: with "Liquid Densities" on, the
// Light molecules rise to the top of each.
void LiquidDensities(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    Basin(s, 100, 280, 100, 440);
    Basin(s, 360, 540, 100, 440);
    // A cap across the second tank: the rising liquid passes its gaps.
    CapTool cap;
    Stroke(cap, s, 88, {{362, 250}});
    Liquid liquid;
    liquid.Normal(s, {103, 330, 175, 50});
    liquid.Light(s, {103, 381, 175, 50});
    liquid.Mixed(s, {364, 331, 174, 100});
    liquid.PourInto(*game.engine);
}

// The largest playfield: a long reservoir with a band to carry the liquid, two pumps, a
// sprinkler tank over a filter that parts the kinds into two tanks, and a cascade of shelves.
void Waterworks(HeadlessGame& game) {
    PixelSurface& s = *game.surface;
    const std::int32_t oldW = static_cast<std::int32_t>(s.Width);
    const std::int32_t oldH = static_cast<std::int32_t>(s.Height);
    game.engine->SetMoleculeCount(0, KindChoice::Mixed);
    game.engine->Resize(1600, 1200);
    // The new game's frame: the outer one drawn anew, the old inner edges taken away.
    DrawWhiteFrame(s);
    LineTool line;
    Stroke(line, s, 1, {{oldW - 1, 1}, {oldW - 1, oldH}}, true);
    Stroke(line, s, 1, {{1, oldH - 1}, {oldW - 1, oldH - 1}}, true);

    // The reservoir and the band along its floor that carries the liquid right.
    Basin(s, 40, 1560, 940, 1150);
    RightPumpTool band;
    Stroke(band, s, 8, {{600, 1146}, {1300, 1146}});

    // Pump A lifts to a slope that runs left into the sprinkler tank (each pump is painted over
    // the end of its slope).
    Line(s, 3, {{1445, 255}, {960, 336}});
    UpPump(s, 1440, 40, 1138, 240);
    Line(s, 3, {{1500, 220}, {1500, 400}});
    // The sprinkler: a tank whose floor is a cap, raining onto the filters below.
    Line(s, 3, {{700, 300}, {700, 421}});
    Line(s, 3, {{992, 340}, {992, 421}});
    CapTool cap;
    Stroke(cap, s, 146, {{702, 422}});
    // The filters part the kinds: Normal to the left tank, Light to the right one.
    Line(s, 3, {{650, 560}, {650, 600}, {700, 600}});
    Line(s, 3, {{760, 600}, {940, 600}});
    Line(s, 3, {{1000, 600}, {1050, 600}, {1050, 560}});
    LightFilterTool lightFilter;
    Stroke(lightFilter, s, 3, {{699, 600}, {761, 600}});
    NormalFilterTool normalFilter;
    Stroke(normalFilter, s, 3, {{939, 600}, {1001, 600}});
    // The two tanks, each draining slowly through a gap in its floor.
    Line(s, 3, {{620, 640}, {620, 900}, {680, 900}});
    Line(s, 3, {{686, 900}, {1014, 900}});
    Line(s, 3, {{1020, 900}, {1080, 900}, {1080, 640}});
    Line(s, 3, {{850, 640}, {850, 900}});

    // Pump B lifts to the cascade of shelves on the left.
    Line(s, 3, {{160, 414}, {500, 480}});
    UpPump(s, 130, 40, 1138, 400);
    Line(s, 3, {{560, 540}, {360, 600}});
    Line(s, 3, {{300, 660}, {520, 720}});
    Line(s, 3, {{110, 380}, {110, 520}});

    Liquid liquid;
    liquid.Mixed(s, {180, 1068, 1250, 62});
    // The sprinkler starts full, so that the filters and tanks work from the first frame.
    liquid.Mixed(s, {704, 350, 284, 60});
    liquid.PourInto(*game.engine);
}

}  // namespace

int main(int argc, char** argv) {
    const NamedScene examples[] = {
        {"pump-loop", PumpLoop},
        {"separating-filter", SeparatingFilter},
        {"liquid-densities", LiquidDensities},
        {"waterworks-1600x1200", Waterworks},
    };
    return WriteScenes(argc, argv, examples);
}
