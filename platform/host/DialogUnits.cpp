#include "platform/host/DialogUnits.h"

namespace kivo::platform {
namespace {

// a × b ÷ c rounded to the nearest integer, halves away from zero.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const std::int64_t q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return static_cast<std::int32_t>(q);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

Rect DialogUnitsToPixels(const DialogBaseUnits& base, int x, int y, int cx, int cy) {
    const std::int32_t left = MulDiv(x, base.x, 4);
    const std::int32_t top = MulDiv(y, base.y, 8);
    return Rect{left, top, left + MulDiv(cx, base.x, 4), top + MulDiv(cy, base.y, 8)};
}

std::int32_t ParseDialogInt(const std::string& text, bool isSigned, bool* ok) {
    if (ok) *ok = false;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t firstDigit = i;
    std::uint64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > 0xFFFFFFFFull) return 0;
        ++i;
    }
    if (i == firstDigit) return 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i != text.size()) return 0;
    const std::uint64_t limit = !isSigned  ? 0xFFFFFFFFull
                                : negative ? 0x80000000ull
                                           : 0x7FFFFFFFull;
    if (value > limit) return 0;
    if (ok) *ok = true;
    if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace kivo::platform
