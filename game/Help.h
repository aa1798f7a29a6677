// Where the help document is found.
#pragma once

#include <filesystem>
#include <vector>

namespace kivo {

// The places of the help document, in the order they are tried: "Docs/index.html" in the current
// directory, beside the program, and in the data folder of the prefix the program is installed
// in (<prefix>/share/kivo/Docs beside <prefix>/bin). program is the program's real path; without
// one only the current directory is tried.
std::vector<std::filesystem::path> HelpDocumentPlaces(const std::filesystem::path& program);

}  // namespace kivo
