#include "game/Names.h"

namespace kivo {

std::string WindowTitle(const std::string& name) {
    std::string shown = name;
    if (shown.size() > kTitleNameMax)
        shown = "..." + shown.substr(shown.size() - (kTitleNameMax - 3));
    return "Kivo - " + shown + " *";
}

std::optional<std::string> WithGameExtension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    std::string base = (dot != std::string::npos && dot > fileStart) ? path.substr(0, dot) : path;
    std::string result = base + ".kivogame";
    if (result.size() + 1 > kNameSize) return std::nullopt;
    return result;
}

platform::Colour Expand(std::uint32_t v) {
    const std::uint32_t r = (v >> 5) & 7, g = (v >> 2) & 7, b = v & 3;
    const std::uint32_t red = ((r << 5) | (r << 2) | (r >> 1)) & 0xFF;
    const std::uint32_t green = ((g << 5) | (g << 1) | (g >> 1)) & 0xFF;
    const std::uint32_t blue = ((b << 6) | (b << 4) | (b << 2) | b) & 0xFF;
    return red | (green << 8) | (blue << 16);
}

}  // namespace kivo
