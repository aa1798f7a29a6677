// The example games that come with the program, and the game files that quick load offers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

struct ExampleGame {
    std::string title;           // as the menu shows it
    std::filesystem::path path;  // the game file
};

// The menu's name of an example from its file name: without the extension, dashes and
// underscores as spaces, the first letter in capitals ("pump-loop.kivogame" is "Pump loop").
// Control characters show as '?', '&' stays a plain character in the menu, and a name of only
// the extension shows as "(unnamed)".
std::string ExampleTitle(const std::string& fileName);

// The "*.kivogame" files of the folder, by file name, at most max of them; none when the
// folder cannot be read.
std::vector<ExampleGame> ListExamples(const std::filesystem::path& folder, std::size_t max);

// The places of the examples' folder, in the order they are tried (beside the program, then in
// the installed data folder).
std::vector<std::filesystem::path> ExampleFolderPlaces(const std::filesystem::path& program);

// The file names of the "*.kivogame" files in the current directory, in the order of the
// directory search; nothing when the search fails (a failed start, or a failure on the way).
std::optional<std::vector<std::string>> QuickLoadFiles(std::size_t max);

}  // namespace kivo
