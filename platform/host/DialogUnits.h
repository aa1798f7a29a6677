// Dialog units and the number text of dialog controls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace kivo::platform {

// Pixels per dialog unit come from the dialog font: horizontally a quarter of its average
// character width, vertically an eighth of its height.
struct DialogBaseUnits {
    int x = 8;
    int y = 16;
};
Rect DialogUnitsToPixels(const DialogBaseUnits& base, int x, int y, int cx, int cy);

// Reads a dialog's number text as GetDlgItemInt does: optional blanks, a '-' when signed, then
// decimal digits to the end (blanks after them allowed), within the 32-bit range. Anything else,
// the empty text included, gives 0 with *ok false.
std::int32_t ParseDialogInt(const std::string& text, bool isSigned, bool* ok);

}  // namespace kivo::platform
