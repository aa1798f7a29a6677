// Dialog units of a font: a quarter of its average letter width horizontally, an eighth of its
// height vertically.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include "platform/host/DialogUnits.h"

namespace kivo::platform::qt {

inline DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics m(font);
    DialogBaseUnits base;
    // As the dialog manager defines it: the mean advance of the 52 letters, rounded. A font's
    // own "average" width is narrower than its text and cut the templates' labels short.
    const int letters =
        m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    base.x = letters > 0 ? (letters + 26) / 52 : 1;
    base.y = m.height() > 0 ? m.height() : 1;
    return base;
}

}  // namespace kivo::platform::qt
