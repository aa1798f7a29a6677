#include "platform/SystemMemorySurface.h"

#include <cstring>
#include <new>

namespace kivo::platform {

namespace {

std::uint32_t BytesPer(int bpp) {
    return static_cast<std::uint32_t>(bpp) / 8;
}

std::uint32_t MaskFor(int bpp) {
    return bpp >= 32 ? 0xFFFFFFFFu : (1u << static_cast<unsigned>(bpp)) - 1u;
}

void StoreAt(std::uint8_t* p, int bpp, std::uint32_t value) {
    for (std::uint32_t b = 0; b < BytesPer(bpp); ++b) {
        p[b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
}

}  // namespace

PixelFormat StandardPixelFormat(int bpp) {
    PixelFormat f;
    f.flags = bpp == 8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
    f.rgbBitCount = static_cast<std::uint32_t>(bpp);
    if (bpp == 16) {
        f.redMask = 0xF800;
        f.greenMask = 0x07E0;
        f.blueMask = 0x001F;
    } else if (bpp == 32) {
        f.redMask = 0x00FF0000;
        f.greenMask = 0x0000FF00;
        f.blueMask = 0x000000FF;
    }
    return f;
}

HRESULT SystemMemorySurface::Create(const SurfaceDesc& desc, int defaultBpp,
                                    std::unique_ptr<SystemMemorySurface>* surface) {
    if (!surface) return DDERR_INVALIDPARAMS;
    surface->reset();
    Storage storage;
    if (HRESULT r = Prepare(desc, defaultBpp, &storage); Failed(r)) return r;
    surface->reset(new (std::nothrow) SystemMemorySurface(std::move(storage)));
    return *surface ? DD_OK : DDERR_OUTOFMEMORY;
}

HRESULT SystemMemorySurface::Prepare(const SurfaceDesc& desc, int defaultBpp, Storage* storage) {
    if (!storage) return DDERR_INVALIDPARAMS;
    if (desc.size != 108) return DDERR_INVALIDPARAMS;
    if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) {
        return DDERR_INVALIDPARAMS;
    }
    int bpp = defaultBpp;
    if (desc.flags & DDSD_PIXELFORMAT) {
        const PixelFormat& f = desc.pixelFormat;
        if (f.size != 32 || !(f.flags & DDPF_RGB)) return DDERR_INVALIDPIXELFORMAT;
        if (f.rgbBitCount != 8 && f.rgbBitCount != 16 && f.rgbBitCount != 32) {
            return DDERR_INVALIDPIXELFORMAT;
        }
        bpp = static_cast<int>(f.rgbBitCount);
        if (((f.flags & DDPF_PALETTEINDEXED8) != 0) != (bpp == 8)) {
            return DDERR_INVALIDPIXELFORMAT;
        }
        // Channel masks: none, or exactly the layout the drawing layer converts with.
        const PixelFormat standard = StandardPixelFormat(bpp);
        const bool noMasks = f.redMask == 0 && f.greenMask == 0 && f.blueMask == 0;
        const bool sameMasks = f.redMask == standard.redMask && f.greenMask == standard.greenMask &&
                               f.blueMask == standard.blueMask;
        if (!noMasks && !sameMasks) return DDERR_INVALIDPIXELFORMAT;
    }
    if (bpp != 8 && bpp != 16 && bpp != 32) return DDERR_INVALIDPIXELFORMAT;
    if (HRESULT r = CheckSurfaceSize(desc.width, desc.height); Failed(r)) return r;
    const std::size_t bytes = static_cast<std::size_t>(desc.width) * desc.height * BytesPer(bpp);
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[bytes]());
    if (!pixels) return DDERR_OUTOFMEMORY;
    storage->width = desc.width;
    storage->height = desc.height;
    storage->bpp = bpp;
    storage->pixels = std::move(pixels);
    return DD_OK;
}

SystemMemorySurface::SystemMemorySurface(Storage storage)
    : width_(storage.width),
      height_(storage.height),
      bpp_(storage.bpp),
      pixels_(std::move(storage.pixels)) {}

bool SystemMemorySurface::ResolveRect(const Rect* r, Rect* out) const {
    const auto w = static_cast<std::int64_t>(width_);
    const auto h = static_cast<std::int64_t>(height_);
    if (!r) {
        *out = Rect{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
        return true;
    }
    if (r->left < 0 || r->top < 0 || r->left > r->right || r->top > r->bottom || r->right > w ||
        r->bottom > h) {
        return false;
    }
    *out = *r;
    return true;
}

HRESULT SystemMemorySurface::Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t) {
    if (!desc) return DDERR_INVALIDPARAMS;
    Rect r;
    if (!ResolveRect(rect, &r)) return DDERR_INVALIDRECT;
    if (HRESULT res = GetSurfaceDesc(desc); Failed(res)) return res;
    const std::size_t offset =
        (static_cast<std::size_t>(r.top) * width_ + static_cast<std::size_t>(r.left)) *
        BytesPer(bpp_);
    desc->surface = pixels_.get() + offset;
    locked_ = true;
    return DD_OK;
}

HRESULT SystemMemorySurface::Unlock() {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

HRESULT SystemMemorySurface::GetDC(DrawingContext** dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (dc_) return DDERR_GENERIC;  // one context at a time: give the first one back
    if (bpp_ == 8 && !hasPalette_) return DDERR_NOPALETTEATTACHED;
    dc_.reset(new (std::nothrow)
                  RasterContext(pixels_.get(), static_cast<std::int32_t>(width_),
                                static_cast<std::int32_t>(height_), bpp_, Palette()));
    if (!dc_) return DDERR_OUTOFMEMORY;
    *dc = dc_.get();
    return DD_OK;
}

HRESULT SystemMemorySurface::ReleaseDC(DrawingContext* dc) {
    if (!dc_) return DDERR_NODC;
    if (dc != dc_.get()) return DDERR_INVALIDPARAMS;
    dc_.reset();
    return DD_OK;
}

HRESULT SystemMemorySurface::IsLost() {
    return DD_OK;
}

HRESULT SystemMemorySurface::Restore() {
    return DD_OK;
}

std::uint32_t SystemMemorySurface::ValueAt(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p =
        pixels_.get() + (static_cast<std::size_t>(y) * width_ + x) * BytesPer(bpp_);
    std::uint32_t v = 0;
    for (std::uint32_t b = 0; b < BytesPer(bpp_); ++b)
        v |= static_cast<std::uint32_t>(p[b]) << (8 * b);
    return v;
}

HRESULT SystemMemorySurface::Blt(const Rect* dest, DisplaySurface* source, const Rect* sourceRect,
                                 std::uint32_t flags, std::uint32_t fillValue) {
    Rect d;
    if (!ResolveRect(dest, &d)) return DDERR_INVALIDRECT;
    const std::uint32_t bytes = BytesPer(bpp_);
    if (flags & DDBLT_COLORFILL) {
        const std::uint32_t value = fillValue & MaskFor(bpp_);
        for (std::int32_t y = d.top; y < d.bottom; ++y) {
            std::uint8_t* row =
                pixels_.get() +
                (static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(d.left)) * bytes;
            if (value == 0) {
                std::memset(row, 0, static_cast<std::size_t>(d.right - d.left) * bytes);
                continue;
            }
            for (std::int32_t x = d.left; x < d.right; ++x, row += bytes) StoreAt(row, bpp_, value);
        }
        return DD_OK;
    }
    auto* src = dynamic_cast<SystemMemorySurface*>(source);
    if (!src || src->bpp_ != bpp_) return DDERR_UNSUPPORTED;
    Rect s;
    if (!src->ResolveRect(sourceRect, &s)) return DDERR_INVALIDRECT;
    if (s.right - s.left != d.right - d.left || s.bottom - s.top != d.bottom - d.top) {
        return DDERR_UNSUPPORTED;  // no stretching between memory surfaces
    }
    const auto rowBytes = static_cast<std::size_t>(d.right - d.left) * bytes;
    for (std::int32_t i = 0; i < d.bottom - d.top; ++i) {
        const std::uint8_t* from =
            src->pixels_.get() +
            (static_cast<std::size_t>(s.top + i) * src->width_ + static_cast<std::size_t>(s.left)) *
                bytes;
        std::uint8_t* to = pixels_.get() + (static_cast<std::size_t>(d.top + i) * width_ +
                                            static_cast<std::size_t>(d.left)) *
                                               bytes;
        std::memmove(to, from, rowBytes);
    }
    return DD_OK;
}

HRESULT SystemMemorySurface::BltFast(std::uint32_t x, std::uint32_t y, DisplaySurface* source,
                                     const Rect* sourceRect, std::uint32_t) {
    auto* src = dynamic_cast<SystemMemorySurface*>(source);
    if (!src) return DDERR_UNSUPPORTED;
    Rect s;
    if (!src->ResolveRect(sourceRect, &s)) return DDERR_INVALIDRECT;
    const std::int64_t right = static_cast<std::int64_t>(x) + (s.right - s.left);
    const std::int64_t bottom = static_cast<std::int64_t>(y) + (s.bottom - s.top);
    if (right > width_ || bottom > height_) return DDERR_INVALIDRECT;
    Rect d{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
           static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    return Blt(&d, source, &s, 0, 0);
}

HRESULT SystemMemorySurface::SetClipper(DisplayClipper*) {
    return DD_OK;
}

HRESULT SystemMemorySurface::SetPalette(DisplayPalette* palette) {
    if (!palette) {
        hasPalette_ = false;
        return DD_OK;
    }
    const PaletteEntry* entries = palette->Entries();
    if (!entries) return DDERR_INVALIDPARAMS;
    std::memcpy(palette_.data(), entries, sizeof(PaletteEntry) * palette_.size());
    hasPalette_ = true;
    return DD_OK;
}

HRESULT SystemMemorySurface::GetSurfaceDesc(SurfaceDesc* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    desc->size = 108;
    desc->flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc->width = width_;
    desc->height = height_;
    desc->pitch = static_cast<std::int32_t>(width_ * BytesPer(bpp_));
    desc->surface = nullptr;
    desc->pixelFormat = StandardPixelFormat(bpp_);
    desc->caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return DD_OK;
}

}  // namespace kivo::platform
