// Where the help document and the example games are found.
#pragma once

#include <filesystem>
#include <vector>

namespace kivo {

// The program's real path; empty when the system does not tell it.
std::filesystem::path ProgramPath();

// The places of a data file or folder that comes with the program, in the order they are tried:
// beside the program, and in the data folder of the prefix the program is installed in
// (<prefix>/share/kivo beside <prefix>/bin). Nothing without a program path.
std::vector<std::filesystem::path> ProgramDataPlaces(const std::filesystem::path& relative,
                                                     const std::filesystem::path& program);

// The places of the help document, in the order they are tried: "Docs/index.html" in the current
// directory, beside the program, and in the data folder of the prefix the program is installed
// in (<prefix>/share/kivo/Docs beside <prefix>/bin). program is the program's real path; without
// one only the current directory is tried.
std::vector<std::filesystem::path> HelpDocumentPlaces(const std::filesystem::path& program);

}  // namespace kivo
