// The cost of one mouse message for the drawing tools on a new game's playfield: the driver
// takes the context, the tool paints, the context is given back. With molecules on the
// playfield, the game drives the tool through the engine's PaintOver, which takes the paint in
// under the molecules it covers.
#include "tools/Tools.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/MelveEngine.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"
#include "tools/ToolDriver.h"

namespace {

using namespace kivo;

constexpr std::int32_t kW = 640;
constexpr std::int32_t kH = 480;

// A press-move-release of one step of the tool's drag direction, `size` from the box.
template <typename T>
void OneStep(benchmark::State& state, std::int32_t x, std::int32_t y, std::int32_t dx,
             std::int32_t dy) {
    PixelSurface8 surface(platform::kNoWindow, kW, kH);
    ToolDriver driver;
    T tool;
    const auto size = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        driver.Press(&tool, surface, x, y, ToolLeftButton, size);
        driver.Move(&tool, surface, x + dx, y + dy, ToolLeftButton, size);
        driver.Release(&tool, surface, 0, size);
    }
    state.SetItemsProcessed(state.iterations() * 3);  // mouse messages
}

void CapRow(benchmark::State& state) {
    OneStep<CapTool>(state, 10, 200, 0, 1);
}
void UpPumpRow(benchmark::State& state) {
    OneStep<UpPumpTool>(state, 10, 200, 0, 1);
}
void LeftPumpColumn(benchmark::State& state) {
    OneStep<LeftPumpTool>(state, 300, 470, 1, 0);
}
// A line across the whole playfield.
void LineAcross(benchmark::State& state) {
    OneStep<LineTool>(state, 1, 240, kW - 2, 0);
}

// A pool of `count` molecules, each on a pixel of its own, filling the playfield row by row
// from the bottom; shuffled numbers them in no order, as a poured pool has them.
void BuildPool(MelveEngine& engine, PixelSurface& surface, std::uint32_t count, bool shuffled) {
    engine.SetMoleculeCount(count, KindChoice::Mixed);
    std::vector<std::uint32_t> positions(count);
    const std::uint32_t inner = kW - 2;
    for (std::uint32_t i = 0; i < count; ++i)
        positions[i] = (kH - 2 - i / inner) * kW + 1 + i % inner;
    if (shuffled) std::shuffle(positions.begin(), positions.end(), std::mt19937(7));
    for (std::uint32_t i = 0; i < count; ++i) engine.PlaceMolecule(i, positions[i]);
    surface.Lock();
    engine.PaintMolecules(true);
    surface.Unlock();
}

// One mouse message of a stroke with the Line tool (width 3) across the pool, driven through
// PaintOver as the game does; range(0) molecules, range(1) shuffled.
void LineMoveOverPool(benchmark::State& state) {
    PixelSurface8 surface(platform::kNoWindow, kW, kH);
    Preferences prefs;
    MelveEngine engine(0, surface, prefs);
    BuildPool(engine, surface, static_cast<std::uint32_t>(state.range(0)), state.range(1) != 0);
    ToolDriver driver;
    LineTool tool;
    driver.Press(&tool, surface, 1, 300, ToolLeftButton, 3);
    std::int32_t x = 1;
    for (auto _ : state) {
        x = x >= kW - 12 ? 1 : x + 10;
        engine.PaintOver([&] { driver.Move(&tool, surface, x, 300, ToolLeftButton, 3); });
    }
    driver.Release(&tool, surface, 0, 3);
    state.SetItemsProcessed(state.iterations());  // mouse messages
}

// The redraw of a paused game's molecules (PaintOver without paint).
void RedrawPool(benchmark::State& state) {
    PixelSurface8 surface(platform::kNoWindow, kW, kH);
    Preferences prefs;
    MelveEngine engine(0, surface, prefs);
    BuildPool(engine, surface, static_cast<std::uint32_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) engine.PaintOver(nullptr);
    state.SetItemsProcessed(state.iterations());
}

// Pour and Drain: one iteration is two mouse messages, a pour of a disc of diameter range(0)
// above the pool and the drain of it again, with the pool so large that the pour brings the game
// to 99,999 molecules.
void PourAndDrainAtTheLimit(benchmark::State& state) {
    PixelSurface8 surface(platform::kNoWindow, kW, kH);
    Preferences prefs;
    MelveEngine engine(0, surface, prefs);
    const auto size = static_cast<std::int32_t>(state.range(0));
    std::vector<std::uint32_t> disc;
    engine.DiscPositions(kW / 2, size / 2 + 2, size, disc);
    BuildPool(engine, surface, kMaxMolecules - static_cast<std::uint32_t>(disc.size()), true);
    std::vector<std::uint32_t> positions;
    std::uint32_t poured = 0;
    for (auto _ : state) {
        engine.DiscPositions(kW / 2, size / 2 + 2, size, positions);
        engine.KeepEmptyPositions(positions);
        poured += engine.AddMolecules(positions, KindChoice::Mixed, poured);
        if (engine.Count() != kMaxMolecules)
            state.SkipWithError("the pour did not reach the limit");
        engine.RemoveMoleculesIn(kW / 2, size / 2 + 2, size);
    }
    state.SetItemsProcessed(state.iterations() * 2);  // mouse messages
}

BENCHMARK(PourAndDrainAtTheLimit)->Arg(9)->Arg(64);
BENCHMARK(LineMoveOverPool)->Args({0, 0})->Args({99999, 0})->Args({99999, 1});
BENCHMARK(RedrawPool)->Args({99999, 0})->Args({99999, 1});
BENCHMARK(CapRow)->Arg(10)->Arg(4096);
BENCHMARK(UpPumpRow)->Arg(10)->Arg(4096);
BENCHMARK(LeftPumpColumn)->Arg(10)->Arg(4096);
BENCHMARK(LineAcross)->Arg(1)->Arg(3)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
