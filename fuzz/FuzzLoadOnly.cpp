// Fuzzes the game file loader alone, fast: any input must load or raise an Error and leave
// every molecule inside the picture. The round trip (save, load again, steps) is the other
// load target's work.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Error.h"
#include "engine/MelveEngine.h"
#include "platform/File.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kivo::Preferences prefs;
    kivo::PixelSurface8 surface(kivo::platform::kNoWindow, 32, 24);
    kivo::MelveEngine engine(10, surface, prefs);
    try {
        kivo::platform::MemoryFile in(std::vector<std::uint8_t>(data, data + size));
        engine.Load(in);
    } catch (const kivo::Error&) {
    } catch (const char*) {
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(surface.Width) * surface.Height;
    for (std::uint32_t i = 0; i < engine.Count(); ++i) {
        if (engine.Molecules()[i].position >= pixels) __builtin_trap();
    }
    return 0;
}
