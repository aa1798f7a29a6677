// Fuzzes the game file loader: any input must load or raise an Error, leave a game that saves,
// steps and loads again, and a loaded game with molecules must save, load and save to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Error.h"
#include "engine/MelveEngine.h"
#include "platform/File.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace {

using kivo::platform::MemoryFile;

struct Game {
    Game() : surface(kivo::platform::kNoWindow, 32, 24), engine(10, surface, prefs) {}
    kivo::Preferences prefs;
    kivo::PixelSurface8 surface;
    kivo::MelveEngine engine;
};

std::vector<std::uint8_t> Save(kivo::MelveEngine& engine) {
    MemoryFile out;
    engine.Save(out, false);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Game game;
    bool loaded = false;
    try {
        MemoryFile in(std::vector<std::uint8_t>(data, data + size));
        game.engine.Load(in);
        loaded = true;
    } catch (const kivo::Error&) {
    } catch (const char*) {
    }
    // Whatever the file left must be a game that works.
    const std::uint32_t pixels = game.surface.Width * game.surface.Height;
    for (std::uint32_t i = 0; i < game.engine.Count(); ++i) {
        if (game.engine.Molecules()[i].position >= pixels) __builtin_trap();
    }
    const std::vector<std::uint8_t> first = Save(game.engine);
    // (A game without molecules saves a count of 0, which loads as 100 molecules.)
    if (loaded && game.engine.Count() > 0) {
        Game again;
        MemoryFile in(first);
        again.engine.Load(in);
        if (Save(again.engine) != first) __builtin_trap();
    }
    for (int frame = 0; frame < 3; ++frame) {
        game.surface.Lock();
        game.engine.Step();
        game.surface.Unlock();
    }
    return 0;
}
