// The cost of Present's copy into the window's frame: converting the backing pixels to a 32-bit
// frame and handing it to the window's picture, without the pacing waits (the primary surface's
// Blt is called directly). Also the GDI-style copy through the window DC, and the GUI thread's
// paint of a frame for comparison.
//
// Run: QT_QPA_PLATFORM=offscreen build/<dir>/bench/kivo_bench_qt_present
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/DisplayDriver.h"
#include "platform/Gdi.h"
#include "platform/SystemMemorySurface.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/WindowDc.h"
#include "platform/qt/WindowPicture.h"

namespace {

using namespace kivo::platform;

constexpr WindowHandle kWindow = 0xBE0C;

// A display object with an 8-, 16- or 32-bit backing surface of w × h filled with a pattern,
// a palette, and a primary surface clipped to a registered picture.
struct Scene {
    Scene(std::uint32_t w, std::uint32_t h, int bpp) : width(w), height(h) {
        picture = std::make_unique<qt::PictureWidget>();
        picture->resize(static_cast<int>(w * 2), static_cast<int>(h * 2));
        qt::RegisterPicture(kWindow, picture.get());
        driver.DirectDrawCreate(&object);
        object->SetCooperativeLevel(kWindow, DDSCL_NORMAL);
        SurfaceDesc d;
        d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.width = w;
        d.height = h;
        d.pixelFormat.flags = bpp == 8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
        d.pixelFormat.rgbBitCount = static_cast<std::uint32_t>(bpp);
        object->CreateSurface(d, &backing);
        PaletteEntry entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                          static_cast<std::uint8_t>(255 - i), 0};
        object->CreatePalette(DDPCAPS_8BIT, entries, &palette);
        if (bpp == 8) backing->SetPalette(palette.get());
        SurfaceDesc lock;
        backing->Lock(nullptr, &lock, 0);
        auto* bytes = static_cast<std::uint8_t*>(lock.surface);
        const std::size_t n = static_cast<std::size_t>(w) * h * static_cast<std::size_t>(bpp / 8);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
        backing->Unlock();
        SurfaceDesc p;
        p.flags = DDSD_CAPS;
        p.caps = DDSCAPS_PRIMARYSURFACE;
        object->CreateSurface(p, &primary);
        object->CreateClipper(&clipper);
        clipper->SetHWnd(kWindow);
        primary->SetClipper(clipper.get());
    }
    ~Scene() { qt::UnregisterPicture(kWindow); }

    std::uint32_t width, height;
    std::unique_ptr<qt::PictureWidget> picture;
    qt::QtDisplayDriver driver;
    std::unique_ptr<DisplayObject> object;
    std::unique_ptr<DisplaySurface> backing, primary;
    std::unique_ptr<DisplayPalette> palette;
    std::unique_ptr<DisplayClipper> clipper;
};

void SetLabel(benchmark::State& state, std::uint32_t w, std::uint32_t h, int scale) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w) * h);
    state.counters["scale"] = scale;
}

// Args: width, height, scale, bpp.
void BM_PrimaryBlt(benchmark::State& state) {
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    Scene scene(w, h, static_cast<int>(state.range(3)));
    const Rect source{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    const Rect dest{0, 0, source.right * scale, source.bottom * scale};
    for (auto _ : state) {
        HRESULT r = scene.primary->Blt(&dest, scene.backing.get(), &source, DDBLT_ASYNC, 0);
        if (r != DD_OK) state.SkipWithError("Blt failed");
        benchmark::ClobberMemory();
    }
    SetLabel(state, w, h, scale);
}

// The GDI-style copy: BitBlt / StretchBlt from the surface's drawing context to the window DC.
void BM_WindowDcCopy(benchmark::State& state) {
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    Scene scene(w, h, static_cast<int>(state.range(3)));
    DrawingContext* surfaceDc = nullptr;
    scene.backing->GetDC(&surfaceDc);
    auto windowDc = qt::MakeWindowDc(kWindow);
    const auto sw = static_cast<std::int32_t>(w), sh = static_cast<std::int32_t>(h);
    for (auto _ : state) {
        const bool ok = scale == 1 ? windowDc->BitBlt(0, 0, sw, sh, surfaceDc, 0, 0, SRCCOPY)
                                   : windowDc->StretchBlt(0, 0, sw * 2, sh * 2, surfaceDc, 0, 0, sw,
                                                          sh, SRCCOPY);
        if (!ok) state.SkipWithError("copy failed");
        benchmark::ClobberMemory();
    }
    scene.backing->ReleaseDC(surfaceDc);
    SetLabel(state, w, h, scale);
}

// For comparison: the GUI thread painting the latest frame (the picture's paint into an image
// of the window's size).
void BM_PaintFrame(benchmark::State& state) {
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    Scene scene(w, h, 8);
    const Rect source{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    const Rect dest{0, 0, source.right * scale, source.bottom * scale};
    scene.primary->Blt(&dest, scene.backing.get(), &source, DDBLT_ASYNC, 0);
    scene.picture->resize(dest.right, dest.bottom);
    QImage target(dest.right, dest.bottom, QImage::Format_RGB32);
    for (auto _ : state) {
        scene.picture->render(&target);
        benchmark::ClobberMemory();
    }
    SetLabel(state, w, h, scale);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int bpp : {8, 32})
        for (auto [w, h] : {std::pair{640, 480}, std::pair{1600, 1200}})
            for (int scale : {1, 2}) b->Args({w, h, scale, bpp});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PrimaryBlt)->Apply(Sizes)->ArgNames({"w", "h", "scale", "bpp"});
BENCHMARK(BM_WindowDcCopy)
    ->Args({640, 480, 1, 8})
    ->Args({640, 480, 2, 8})
    ->Args({1600, 1200, 1, 8})
    ->ArgNames({"w", "h", "scale", "bpp"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFrame)
    ->Args({640, 480, 1})
    ->Args({640, 480, 2})
    ->Args({1600, 1200, 1})
    ->ArgNames({"w", "h", "scale"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
