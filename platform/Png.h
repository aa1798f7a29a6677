// Pictures as PNG files: 32-bit pixels 0x00RRGGBB written as an 8-bit RGB image.
#pragma once

#include <cstdint>
#include <string>

namespace kivo::platform {

class File;

// Writes width x height pixels, row after row with no gap between rows, to file. Returns false
// and puts a reason into *reason (when given) on any failure; never raises.
bool WritePng(File& file, const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height,
              std::string* reason);

// Writes the picture to path through a temporary file beside it, renamed over path only when
// everything was written; the previous file survives a failure.
bool WritePngFile(const std::string& path, const std::uint32_t* pixels, std::uint32_t width,
                  std::uint32_t height, std::string* reason);

}  // namespace kivo::platform
