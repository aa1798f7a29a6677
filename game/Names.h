// Names and texts of a game: the window title, game-file names, colour indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Types.h"

namespace kivo {

inline constexpr std::size_t kNameSize = 1024;  // a game's Name, NUL included
inline constexpr std::size_t kTitleNameMax = 262;
// The message for a path to load (dropped or given with "-load") that does not fit a Name.
inline constexpr const char* kLoadPathTooLongText =
    "The file's path is too long to be loaded (at most 1023 characters).";

// "Kivo - " + name + " *"; a name longer than 262 characters keeps its end (the file name)
// behind "...".
std::string WindowTitle(const std::string& name);

// The path with its file name's extension replaced by ".kivogame" (appended when it has none);
// nothing when the result would not fit a Name.
std::optional<std::string> WithGameExtension(const std::string& path);

// An 8-bit palette index (red 7-5, green 4-2, blue 1-0) as a colour 0x00BBGGRR.
platform::Colour Expand(std::uint32_t index);

}  // namespace kivo
