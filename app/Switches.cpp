#include "app/Switches.h"

#include <cstring>

#include "game/Names.h"

namespace kivo {

Switches ParseSwitches(int argc, const char* const* argv) {
    Switches s;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        if (std::strcmp(a, "-uninstall") == 0) {
            s.uninstall = true;
        } else if (std::strcmp(a, "-nogame") == 0) {
            s.noGame = true;
        } else if (std::strcmp(a, "-debug") == 0) {
            s.debug = true;
        } else if (std::strcmp(a, "-gdi") == 0) {
            s.gdi = true;
        } else if (std::strcmp(a, "-load") == 0) {
            // "-load" without a path opens an empty game, as a start without it would.
            if (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '\0' && !s.load) {
                s.load = argv[i + 1];
            }
            ++i;
        } else if (a[0] != '-' && a[0] != '\0' && !s.load) {
            s.load = a;  // a bare file, as desktop launchers pass it
        }
        // Other arguments (unknown switches, further files) are ignored.
    }
    // A game's name holds the path whole or not at all: a shortened one could name another
    // existing file.
    if (s.load && s.load->size() + 1 > kNameSize) {
        s.load.reset();
        s.loadTooLong = true;
    }
    return s;
}

}  // namespace kivo
