// Undo and redo of a full game: 99,999 molecules spread over a 640x480 playfield with a drawn
// picture, after some frames of movement.
//
//   Capture:  one snapshot (what every player action records); reports the snapshot's bytes
//             and how many such steps the default 64 MiB history holds.
//   Restore:  putting a snapshot back.
//   UndoStep: what one Undo or Redo does: a snapshot of the game as it is, then a restore.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "engine/MelveEngine.h"
#include "engine/Snapshot.h"
#include "game/History.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace {

using namespace kivo;

constexpr std::uint32_t kWidth = 640, kHeight = 480, kCount = 99999;

struct Scene {
    Scene()
        : surface(std::make_unique<PixelSurface8>(platform::kNoWindow, kWidth, kHeight)),
          engine(0, *surface, prefs) {
        // Walls: a few horizontal shelves and a frame, the rest empty.
        surface->Lock();
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            surface->SetPixelValue(x, 255);
            surface->SetPixelValue((kHeight - 1) * kWidth + x, 255);
            for (std::uint32_t y = 60; y < kHeight - 1; y += 60)
                if ((x / 80) % 2 == y / 60 % 2) surface->SetPixelValue(y * kWidth + x, 255);
        }
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            surface->SetPixelValue(y * kWidth, 255);
            surface->SetPixelValue(y * kWidth + kWidth - 1, 255);
        }
        surface->Unlock();
        engine.SetMoleculeCount(kCount, KindChoice::Mixed);
        // Each molecule on an empty pixel of its own, in no order.
        std::mt19937 random(7);
        surface->Lock();
        engine.PaintMolecules(false);
        for (std::uint32_t i = 0; i < kCount; ++i) {
            std::uint32_t p;
            do {
                p = static_cast<std::uint32_t>(random() % (kWidth * kHeight));
            } while (surface->GetPixelValue(p) != 0);
            engine.PlaceMolecule(i, p);
            surface->SetPixelValue(p, 1);  // taken
        }
        for (std::uint32_t i = 0; i < kCount; ++i)
            surface->SetPixelValue(engine.Molecules()[i].position, 0);
        engine.PaintMolecules(true);
        for (int frame = 0; frame < 50; ++frame) engine.Step();
        surface->Unlock();
    }
    Preferences prefs;
    std::unique_ptr<PixelSurface8> surface;
    MelveEngine engine;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Capture(benchmark::State& state) {
    Scene& s = TheScene();
    std::size_t bytes = 0;
    for (auto _ : state) {
        PlayfieldSnapshot snapshot = CaptureSnapshot(s.engine);
        bytes = GameState{std::move(snapshot), FrameRate{}}.Bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["step_bytes"] = static_cast<double>(bytes);
    state.counters["steps_in_64MiB"] = static_cast<double>(History::kDefaultBudget / bytes);
}

void Restore(benchmark::State& state) {
    Scene& s = TheScene();
    const PlayfieldSnapshot snapshot = CaptureSnapshot(s.engine);
    for (auto _ : state) RestoreSnapshot(snapshot, s.engine);
}

void UndoStep(benchmark::State& state) {
    Scene& s = TheScene();
    const PlayfieldSnapshot snapshot = CaptureSnapshot(s.engine);
    for (auto _ : state) {
        PlayfieldSnapshot current = CaptureSnapshot(s.engine);
        benchmark::DoNotOptimize(current.data.data());
        RestoreSnapshot(snapshot, s.engine);
    }
}

BENCHMARK(Capture)->Unit(benchmark::kMillisecond);
BENCHMARK(Restore)->Unit(benchmark::kMillisecond);
BENCHMARK(UndoStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
