// Speed of the molecule engine's frame step. Each benchmark reports ns_per_mol_frame: the
// time of Step divided by the molecules it moved.
//
//   Pour:           a new game's 100 molecules at row 1, column 1 of 640x480 with the white
//                   frame, grown by 100 every 60 frames to 5,000 (as the calibration does).
//   Pool:           99,999 molecules settled in a pool with up pumps, pump bands and filters,
//                   densities off or on, numbered row by row or shuffled.
//   PoolGeneric:    the pool stepped through the surface's generic pixel operations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/SpecialColours.h"
#include "engine/MelveEngine.h"
#include "platform/Gdi.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace {

using namespace kivo;
using Clock = std::chrono::steady_clock;

// The white frame around the edge, drawn as a new game draws it.
void DrawFrame(PixelSurface& surface) {
    platform::DrawingContext* dc = surface.GetDc();
    dc->SelectObject(platform::GetStockObject(platform::WHITE_PEN));
    const auto w = static_cast<std::int32_t>(surface.Width) - 1;
    const auto h = static_cast<std::int32_t>(surface.Height) - 1;
    dc->MoveToEx(0, 0, nullptr);
    dc->LineTo(w, 0);
    dc->LineTo(w, h);
    dc->LineTo(0, h);
    dc->LineTo(0, 0);
    surface.ReleaseDc();
}

struct Game {
    Game(std::uint32_t w, std::uint32_t h, std::uint32_t count)
        : surface(std::make_unique<PixelSurface8>(platform::kNoWindow, w, h)),
          engine(count, *surface, prefs) {
        DrawFrame(*surface);
    }
    Preferences prefs;
    std::unique_ptr<PixelSurface8> surface;
    MelveEngine engine;
};

// A pool of `count` molecules at the bottom of the playfield, with two tall up pumps standing
// in it, a left and a right pump band above it and filter lines in and over it. The molecules
// are numbered row by row, or (shuffled) in no order, as a poured pool has them.
void BuildPool(Game& g, std::uint32_t count, bool shuffled) {
    PixelSurface& s = *g.surface;
    MelveEngine& e = g.engine;
    const std::uint32_t w = s.Width, h = s.Height;
    s.Lock();
    const auto set = [&](std::uint32_t x, std::uint32_t y, std::uint32_t v) {
        if (x < w && y < h) {
            s.SetPixelValue(y * w + x, v);
        }
    };
    const std::uint32_t wall = 255;
    for (const std::uint32_t px : {w / 6, w * 4 / 6}) {  // up pumps of size 10
        for (std::uint32_t y = h / 3; y < h - 12; ++y) {
            set(px, y, wall);
            for (std::uint32_t x = px + 1; x < px + 9; ++x) {
                set(x, y, e.Specials().upPump);
            }
            set(px + 9, y, wall);
        }
    }
    for (std::uint32_t x = w / 6 + 20; x < w / 2; ++x) {  // pump bands of size 6
        const std::uint32_t y = h / 4;
        set(x, y, wall);
        set(x + w / 3, y, wall);
        for (std::uint32_t k = 1; k < 5; ++k) {
            set(x, y - k, e.Specials().leftPump);
            set(x + w / 3, y - k, e.Specials().rightPump);
        }
        set(x, y - 5, wall);
        set(x + w / 3, y - 5, wall);
    }
    for (std::uint32_t x = 20; x < w / 6 - 10; ++x) {
        set(x, h / 2, e.Specials().lightFilter);
        set(x + w / 2, h * 2 / 3, e.Specials().filter);
        set(x + w / 3, h * 3 / 5, e.Specials().normalFilter);
    }
    s.Unlock();

    e.SetMoleculeCount(count, KindChoice::Mixed);
    s.Lock();
    std::uint32_t i = 0;
    for (std::uint32_t y = h - 2; y > 0 && i < count; --y) {
        for (std::uint32_t x = 1; x + 1 < w && i < count; ++x) {
            if (s.GetPixelValue(y * w + x) == 0) {
                e.PlaceMolecule(i++, y * w + x);
            }
        }
    }
    if (shuffled) {
        std::mt19937 rng(7);
        for (std::uint32_t k = i; k > 1; --k) {
            const std::uint32_t j = std::uniform_int_distribution<std::uint32_t>(0, k - 1)(rng);
            const std::uint32_t last = e.Molecules()[k - 1].position;
            e.PlaceMolecule(k - 1, e.Molecules()[j].position);
            e.PlaceMolecule(j, last);
        }
    }
    e.PaintMolecules(true);
    s.Unlock();
}

double StepSeconds(Game& g, bool generic) {
    g.surface->Lock();
    const auto t0 = Clock::now();
    if (generic) {
        g.engine.StepGeneric();
    } else {
        g.engine.Step();
    }
    const auto t1 = Clock::now();
    g.surface->Unlock();
    return std::chrono::duration<double>(t1 - t0).count();
}

void Report(benchmark::State& state, double seconds, double molFrames) {
    state.counters["ns_per_mol_frame"] = benchmark::Counter(seconds * 1e9 / molFrames);
}

void Pour(benchmark::State& state) {
    double seconds = 0, molFrames = 0;
    for (auto _ : state) {
        Game g(640, 480, 100);
        double iteration = 0;
        for (std::uint32_t n = 100; n <= 5000; n += 100) {
            if (n > 100) {
                g.engine.SetMoleculeCount(n, KindChoice::Mixed);
            }
            for (int f = 0; f < 60; ++f) {
                iteration += StepSeconds(g, false);
                molFrames += n;
            }
        }
        seconds += iteration;
        state.SetIterationTime(iteration);
    }
    Report(state, seconds, molFrames);
}
BENCHMARK(Pour)->UseManualTime()->Unit(benchmark::kMillisecond);

void Pool(benchmark::State& state, bool generic) {
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    Game g(w, h, 0);
    BuildPool(g, 99999, state.range(3) != 0);
    g.engine.SetDensities(state.range(2) != 0);
    for (int f = 0; f < 400; ++f) {  // let it settle
        StepSeconds(g, false);
    }
    double seconds = 0, molFrames = 0;
    for (auto _ : state) {
        const double t = StepSeconds(g, generic);
        seconds += t;
        molFrames += g.engine.Count();
        state.SetIterationTime(t);
    }
    Report(state, seconds, molFrames);
}
void PoolSpecialised(benchmark::State& state) {
    Pool(state, false);
}
void PoolGeneric(benchmark::State& state) {
    Pool(state, true);
}
BENCHMARK(PoolSpecialised)
    ->Name("Pool")
    ->ArgNames({"w", "h", "dens", "shuffled"})
    ->Args({640, 480, 0, 0})
    ->Args({1600, 1200, 0, 0})
    ->Args({640, 480, 0, 1})
    ->Args({1600, 1200, 0, 1})
    ->Args({640, 480, 1, 0})
    ->Args({1600, 1200, 1, 0})
    ->Args({640, 480, 1, 1})
    ->Args({1600, 1200, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PoolGeneric)
    ->ArgNames({"w", "h", "dens", "shuffled"})
    ->Args({640, 480, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
