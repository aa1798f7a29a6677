#include "game/Playfield.h"

#include <cstdint>
#include <new>

#include "core/Error.h"
#include "engine/MelveEngine.h"
#include "platform/Gdi.h"
#include "platform/Png.h"
#include "surface/PixelSurface.h"

namespace kivo {

void DrawWhiteFrame(PixelSurface& surface) {
    platform::DrawingContext* dc = surface.GetDc();
    const auto right = static_cast<std::int32_t>(surface.Width) - 1;
    const auto bottom = static_cast<std::int32_t>(surface.Height) - 1;
    dc->SelectObject(platform::GetStockObject(platform::WHITE_PEN));
    dc->MoveToEx(0, 0, nullptr);
    dc->LineTo(right, 0);
    dc->LineTo(right, bottom);
    dc->LineTo(0, bottom);
    dc->LineTo(0, 0);
    surface.ReleaseDc();
}

std::unique_ptr<std::uint32_t[]> PlayfieldPicture(PixelSurface& surface,
                                                  const MelveEngine& engine) {
    const std::size_t total = static_cast<std::size_t>(surface.Width) * surface.Height;
    std::unique_ptr<std::uint32_t[]> picture(new (std::nothrow) std::uint32_t[total]);
    if (!picture) throw Error("Game", __LINE__, "Out of memory");

    surface.Lock();
    for (std::size_t i = 0; i < total; ++i) {
        picture[i] = surface.GetPixelValue(static_cast<std::uint32_t>(i));
    }
    surface.Unlock();
    for (const Molecule& m : engine.Molecules()) {
        if (m.position < total) picture[m.position] = m.pixel;
    }
    const platform::PaletteEntry* palette = surface.PaletteEntries.get();
    const std::uint32_t mask = surface.Bpp == 8 ? 0xFFu : surface.Bpp == 16 ? 0xFFFFu : ~0u;
    for (std::size_t i = 0; i < total; ++i) {
        const platform::Colour c = platform::ValueToColour(picture[i] & mask, surface.Bpp, palette);
        picture[i] = (static_cast<std::uint32_t>(platform::RedOf(c)) << 16) |
                     (static_cast<std::uint32_t>(platform::GreenOf(c)) << 8) | platform::BlueOf(c);
    }
    return picture;
}

bool WritePlayfieldPng(const std::string& path, PixelSurface& surface, const MelveEngine& engine,
                       std::string* reason) {
    std::unique_ptr<std::uint32_t[]> picture = PlayfieldPicture(surface, engine);
    return platform::WritePngFile(path, picture.get(), surface.Width, surface.Height, reason);
}

}  // namespace kivo
