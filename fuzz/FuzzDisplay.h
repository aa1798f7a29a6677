// The display driver of the fuzz targets: the memory driver, refusing surfaces of more than
// kFuzzMaxPixels pixels as a real driver refuses oversized ones. A fuzzed header may ask for
// any size up to the driver's full bound (64 Mi pixels, 256 MiB at 32 bits); allocating and
// clearing that for a 24-byte input would make each run slow and memory-bound without
// exercising anything the small sizes do not. The full bound has its own unit tests.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/DisplayDriver.h"
#include "platform/memory/MemoryDisplay.h"

namespace kivo::fuzz {

inline constexpr std::uint64_t kFuzzMaxPixels = 1u << 18;  // 256 Ki pixels, 512 x 512

class BoundedObject final : public platform::DisplayObject {
  public:
    explicit BoundedObject(std::unique_ptr<platform::DisplayObject> inner)
        : inner_(std::move(inner)) {}

    platform::HRESULT SetCooperativeLevel(platform::WindowHandle window,
                                          std::uint32_t flags) override {
        return inner_->SetCooperativeLevel(window, flags);
    }
    platform::HRESULT CreateSurface(const platform::SurfaceDesc& desc,
                                    std::unique_ptr<platform::DisplaySurface>* surface) override {
        if ((desc.flags & platform::DDSD_WIDTH) && (desc.flags & platform::DDSD_HEIGHT) &&
            static_cast<std::uint64_t>(desc.width) * desc.height > kFuzzMaxPixels) {
            return platform::DDERR_TOOBIGSIZE;
        }
        return inner_->CreateSurface(desc, surface);
    }
    platform::HRESULT CreatePalette(std::uint32_t flags, const platform::PaletteEntry* entries,
                                    std::unique_ptr<platform::DisplayPalette>* palette) override {
        return inner_->CreatePalette(flags, entries, palette);
    }
    platform::HRESULT CreateClipper(std::unique_ptr<platform::DisplayClipper>* clipper) override {
        return inner_->CreateClipper(clipper);
    }
    platform::HRESULT GetDisplayMode(platform::SurfaceDesc* desc) override {
        return inner_->GetDisplayMode(desc);
    }
    platform::HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height,
                                     std::uint32_t bpp) override {
        return inner_->SetDisplayMode(width, height, bpp);
    }
    platform::HRESULT RestoreDisplayMode() override { return inner_->RestoreDisplayMode(); }
    platform::HRESULT WaitForVerticalBlank(std::uint32_t flags) override {
        return inner_->WaitForVerticalBlank(flags);
    }

  private:
    std::unique_ptr<platform::DisplayObject> inner_;
};

class BoundedDriver final : public platform::DisplayDriver {
  public:
    platform::HRESULT DirectDrawCreate(std::unique_ptr<platform::DisplayObject>* object) override {
        std::unique_ptr<platform::DisplayObject> inner;
        platform::HRESULT r = memory_.DirectDrawCreate(&inner);
        if (platform::Failed(r)) return r;
        *object = std::make_unique<BoundedObject>(std::move(inner));
        return r;
    }
    int DisplayBitsPerPixel() override { return memory_.DisplayBitsPerPixel(); }

  private:
    platform::MemoryDisplayDriver memory_;
};

// Installs the bounded driver once for the process.
inline void InstallFuzzDisplay() {
    static BoundedDriver driver;
    static bool installed = (platform::InstallDisplay(&driver), true);
    (void)installed;
}

}  // namespace kivo::fuzz
