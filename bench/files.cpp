// Saving and loading a large game: 1600 x 1200 pixels with 99,999 molecules, in memory.
//   build/files-rel/bench/kivo_bench_files
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/SpecialColours.h"
#include "engine/MelveEngine.h"
#include "platform/File.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace {

using namespace kivo;

// The largest playfield with the most molecules the count dialog accepts, a block of liquid
// with walls, a pump and a filter line. With noisy set, every pixel of the picture differs
// from the next: the worst case of the run encoding (one run per pixel).
struct BigGame {
    explicit BigGame(bool noisy = false)
        : surface(platform::kNoWindow, 640, 480), engine(100, surface, prefs) {
        engine.Resize(1600, 1200);
        const std::uint32_t w = surface.Width;
        const std::uint32_t wall = surface.ColourToPixel(WallCol);
        const std::uint32_t pump = surface.ColourToPixel(UpPumpCol);
        const std::uint32_t filter = surface.ColourToPixel(LightFilterCol);
        surface.Lock();
        for (std::uint32_t x = 0; x < w; ++x) {
            surface.SetPixelValue(x, wall);
            surface.SetPixelValue(1199 * w + x, wall);
            if (x % 7 == 0) surface.SetPixelValue(900 * w + x, filter);
        }
        for (std::uint32_t y = 0; y < 1200; ++y) {
            surface.SetPixelValue(y * w, wall);
            surface.SetPixelValue(y * w + w - 1, wall);
            if (y > 600) surface.SetPixelValue(y * w + 800, pump);
        }
        if (noisy) {
            for (std::uint32_t i = w; i < 1199 * w; ++i) {
                if (i % w > 0 && i % w < w - 1) surface.SetPixelValue(i, 10 + (i & 1) * 100);
            }
        }
        surface.Unlock();
        engine.SetMoleculeCount(99999, KindChoice::Mixed);
        for (std::uint32_t i = 0; i < engine.Count(); ++i) {
            engine.PlaceMolecule(i, (200 + i / 500) * w + 100 + i % 500);
        }
        surface.Lock();
        engine.PaintMolecules(true);
        for (int f = 0; f < 30; ++f) engine.Step();
        surface.Unlock();
    }

    Preferences prefs;
    PixelSurface8 surface;
    MelveEngine engine;
};

void BM_SaveGame(benchmark::State& state) {
    BigGame game(state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        platform::MemoryFile file;
        game.engine.Save(file, false);
        bytes = file.Bytes().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveGame)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    BigGame game(state.range(0) != 0);
    platform::MemoryFile saved;
    game.engine.Save(saved, false);
    const std::vector<std::uint8_t> bytes = saved.Bytes();
    for (auto _ : state) {
        platform::MemoryFile file(bytes);
        benchmark::DoNotOptimize(game.engine.Load(file));
    }
    state.counters["molecules"] = game.engine.Count();
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadGame)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
