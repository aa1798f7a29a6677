#include "app/Scene.h"

#include <cstdio>

#include "core/Error.h"
#include "platform/File.h"
#include "tools/ToolDriver.h"

namespace kivo {

void Stroke(Tool& tool, PixelSurface& surface, std::int32_t size,
            const std::vector<ScenePoint>& points, bool erase) {
    if (points.empty()) return;
    ToolDriver driver;
    const std::int32_t flags = ToolFlagsFor(!erase, erase, false);
    driver.Press(&tool, surface, points[0].x, points[0].y, flags, size);
    for (std::size_t i = 1; i < points.size(); ++i) {
        driver.Move(&tool, surface, points[i].x, points[i].y, flags, size);
    }
    driver.Release(&tool, surface, flags, size);
}

void FillRectangle(MelveEngine& engine, const PixelSurface& surface, std::uint32_t x0,
                   std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
    engine.SetMoleculeCount(0, KindChoice::Mixed);
    engine.SetMoleculeCount(w * h, KindChoice::Mixed);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        engine.PlaceMolecule(i, (y0 + i / w) * surface.Width + x0 + i % w);
    }
}

void SaveScene(MelveEngine& engine, const std::string& path) {
    auto out = platform::ReplacingFile::Create(path);
    if (!out) throw Error("winmain", __LINE__, nullptr);
    engine.Save(out->file(), false);
    if (!out->Commit()) throw Error("winmain", __LINE__, nullptr);
}

int WriteScenes(int argc, char** argv, std::span<const NamedScene> scenes,
                const std::function<void(const std::filesystem::path&)>& more) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argc > 0 ? argv[0] : "maker");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        std::filesystem::create_directories(dir);
        for (const NamedScene& scene : scenes) {
            HeadlessGame game;
            scene.paint(game);
            SaveScene(*game.engine, (dir / (std::string(scene.name) + ".kivogame")).string());
        }
        if (more) more(dir);
    } catch (const Error& e) {
        char text[Error::kMessageSize];
        e.ToString(text, sizeof text);
        std::fprintf(stderr, "%s\n", text);
        return 1;
    } catch (const std::exception& e) {  // the folder could not be made
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace kivo
