#include "game/Playfield.h"

#include <cstdint>

#include "platform/Gdi.h"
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

}  // namespace kivo
