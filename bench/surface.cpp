// Speed of the pixel surface on the memory display driver.
//
//   PixelWrite/Read:  one SetPixelValue or GetPixelValue per pixel of a locked 640x480 surface
//                     (the engine's inner loop), per depth; reports items = pixels.
//   ColourToPixel:    one colour mapping (draw, lock, read back, restore).
//   Present/scale:    one paced Present of a 640x480 8-bit surface into the memory primary
//                     surface at scale 1 or 2 (pacing on a manual clock, so no waiting).
//   LockUnlock:       one Lock and Unlock pair.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "platform/memory/ManualClock.h"
#include "platform/memory/MemoryDisplay.h"
#include "surface/PixelSurface.h"

namespace {

using namespace kivo;

std::unique_ptr<PixelSurface> MakeSurface(int bpp, std::uint32_t w, std::uint32_t h) {
    if (bpp == 16) return std::make_unique<PixelSurface16>(platform::kNoWindow, w, h);
    if (bpp == 32) return std::make_unique<PixelSurface32>(platform::kNoWindow, w, h);
    return std::make_unique<PixelSurface8>(platform::kNoWindow, w, h);
}

void PixelWrite(benchmark::State& state) {
    auto s = MakeSurface(static_cast<int>(state.range(0)), 640, 480);
    s->Lock();
    const std::uint32_t total = s->Width * s->Height;
    std::uint32_t value = 1;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < total; ++i) s->SetPixelValue(i, value);
        ++value;
        benchmark::ClobberMemory();
    }
    s->Unlock();
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(PixelWrite)->Arg(8)->Arg(16)->Arg(32);

void PixelRead(benchmark::State& state) {
    auto s = MakeSurface(static_cast<int>(state.range(0)), 640, 480);
    s->Lock();
    const std::uint32_t total = s->Width * s->Height;
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < total; ++i) sum += s->GetPixelValue(i);
        benchmark::DoNotOptimize(sum);
    }
    s->Unlock();
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(PixelRead)->Arg(8)->Arg(16)->Arg(32);

void ColourToPixel(benchmark::State& state) {
    auto s = MakeSurface(8, 640, 480);
    std::uint32_t colour = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->ColourToPixel(colour));
        colour = (colour + 0x010203) & 0xFFFFFF;
    }
}
BENCHMARK(ColourToPixel);

void LockUnlock(benchmark::State& state) {
    auto s = MakeSurface(8, 640, 480);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->Lock());
        s->Unlock();
    }
}
BENCHMARK(LockUnlock);

void Present(benchmark::State& state) {
    platform::ManualClock clock;
    platform::MemoryDisplayDriver driver;
    platform::InstallClock(&clock);
    platform::InstallDisplay(&driver);
    {
        auto s = MakeSurface(8, 640, 480);
        const int scale = static_cast<int>(state.range(0));
        for (auto _ : state) {
            s->Present(nullptr, 0, 0, scale);
            clock.Advance(1);  // the pacing timer (1 ms for a display without a refresh wait)
        }
        state.SetItemsProcessed(state.iterations() * 640 * 480 * scale * scale);
    }
    platform::InstallDisplay(nullptr);
    platform::InstallClock(nullptr);
}
BENCHMARK(Present)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
