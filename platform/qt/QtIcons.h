// Icons and cursors from the images embedded in the program, by the base names the program's
// resource tables give them ("kivo" for kivo-16.png ... kivo-256.png). GUI thread only (QIcon,
// QPixmap and QCursor belong to it).
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <optional>

#include "platform/host/Templates.h"

namespace kivo::platform::qt {

// Every size of an icon's images; a null icon for null or a name without images.
QIcon IconNamed(const char* image);
// The icon at size × size pixels (the nearest image scaled); a null pixmap for an unknown name.
QPixmap IconPixmap(const char* image, int size);
// The resource id a static-icon control's text names ("101"); nothing when the text is no id.
std::optional<int> IconIdFromText(const char* text);
// A cursor from its image and hot spot; nothing for null or an image the program lacks.
std::optional<QCursor> CursorFrom(const CursorImage* cursor);

}  // namespace kivo::platform::qt
