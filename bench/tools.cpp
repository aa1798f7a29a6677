// The cost of one mouse message for the drawing tools on a new game's playfield: the driver
// takes the context, the tool paints, the context is given back.
#include "tools/Tools.h"

#include <benchmark/benchmark.h>

#include <cstdint>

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

BENCHMARK(CapRow)->Arg(10)->Arg(4096);
BENCHMARK(UpPumpRow)->Arg(10)->Arg(4096);
BENCHMARK(LeftPumpColumn)->Arg(10)->Arg(4096);
BENCHMARK(LineAcross)->Arg(1)->Arg(3)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
