#include "tools/ToolDriver.h"

#include <charconv>
#include <limits>

#include "surface/PixelSurface.h"

namespace kivo {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::int32_t ReadSizeText(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    // Digits only: from_chars would accept a second sign.
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
    }
    std::int64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

void ToolDriver::TakePosition(std::int32_t x, std::int32_t y) {
    if (!lockX_) cursorX_ = x;
    if (!lockY_) cursorY_ = y;
}

std::optional<std::int32_t> ToolDriver::Press(Tool* tool, PixelSurface& surface, std::int32_t x,
                                              std::int32_t y, std::int32_t flags,
                                              std::int32_t size) {
    drawing_ = true;
    TakePosition(x, y);
    if (!tool) return std::nullopt;
    tool->X1 = cursorX_;
    tool->Y1 = cursorY_;
    return Drive(*tool, surface, Operation::Begin, flags, size);
}

std::optional<std::int32_t> ToolDriver::Move(Tool* tool, PixelSurface& surface, std::int32_t x,
                                             std::int32_t y, std::int32_t flags,
                                             std::int32_t size) {
    if (!drawing_ || !tool) {
        TakePosition(x, y);
        return std::nullopt;
    }
    tool->X1 = cursorX_;
    tool->Y1 = cursorY_;
    TakePosition(x, y);
    return Drive(*tool, surface, Operation::Draw, flags, size);
}

void ToolDriver::Release(Tool* tool, PixelSurface& surface, std::int32_t flags, std::int32_t size) {
    drawing_ = false;
    if (tool) Drive(*tool, surface, Operation::End, flags, size);
}

std::optional<std::int32_t> ToolDriver::Drive(Tool& tool, PixelSurface& surface,
                                              Operation operation, std::int32_t flags,
                                              std::int32_t size) {
    tool.X2 = cursorX_;
    tool.Y2 = cursorY_;
    tool.Flags = flags & (ToolErase | ToolLeftButton | ToolFine);
    tool.Size = size;
    tool.LockX = lockX_;
    tool.LockY = lockY_;
    tool.Dc = surface.GetDc();
    try {
        switch (operation) {
            case Operation::Begin:
                tool.Begin();
                break;
            case Operation::Draw:
                tool.Draw();
                break;
            case Operation::End:
                tool.End();
                break;
        }
    } catch (...) {
        tool.Dc = nullptr;
        try {
            surface.ReleaseDc();
        } catch (...) {
            // The tool's failure is the one to report.
        }
        throw;
    }
    tool.Dc = nullptr;
    surface.ReleaseDc();
    lockX_ = tool.LockX;
    lockY_ = tool.LockY;
    cursorX_ = tool.X2;
    cursorY_ = tool.Y2;
    if (operation != Operation::End && tool.Size != size) return tool.Size;
    return std::nullopt;
}

}  // namespace kivo
