// The fixed English texts of the display result codes, as the retry policy reports them.
#pragma once

#include <cstdint>

namespace kivo {

// The text for a display result code; "Unrecognized error value." for a code not in the table.
// Never null.
const char* DisplayResultText(std::int32_t code);

}  // namespace kivo
