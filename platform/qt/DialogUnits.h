// Dialog units of a font: a quarter of its average character width horizontally, an eighth of
// its height vertically.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include "platform/WindowHost.h"

namespace kivo::platform::qt {

inline DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics m(font);
    DialogBaseUnits base;
    base.x = m.averageCharWidth() > 0 ? m.averageCharWidth() : 1;
    base.y = m.height() > 0 ? m.height() : 1;
    return base;
}

}  // namespace kivo::platform::qt
