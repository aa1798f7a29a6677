// The game's command-line switches: "-uninstall", "-nogame", "-debug", "-gdi", "-load PATH" and
// a bare file argument. A switch is a whole argument; "-load" takes the next argument whole.
#pragma once

#include <optional>
#include <string>

namespace kivo {

struct Switches {
    bool uninstall = false;
    bool noGame = false;
    bool debug = false;
    bool gdi = false;
    std::optional<std::string> load;  // the game file to open, if any
    // The file to open had a path too long for a game's name: it is not opened.
    bool loadTooLong = false;
};

Switches ParseSwitches(int argc, const char* const* argv);

}  // namespace kivo
