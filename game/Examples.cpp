// The "Examples" submenu and the quick-load list: finding the files, filling the menus, and
// loading an example.
#include "game/Examples.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/Error.h"
#include "game/Game.h"
#include "game/Help.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";
constexpr const char* kGameExtension = ".kivogame";
// A menu entry's title is kept to this many characters.
constexpr std::size_t kTitleMax = 60;

using platform::Host;

bool IsGameFileName(const std::string& name) {
    const std::size_t n = std::strlen(kGameExtension);
    return name.size() >= n && name.compare(name.size() - n, n, kGameExtension) == 0;
}

// The first folder of the examples that exists.
std::filesystem::path ExamplesFolder() {
    std::error_code ec;
    for (const std::filesystem::path& place : ExampleFolderPlaces(ProgramPath()))
        if (std::filesystem::is_directory(place, ec)) return place;
    return {};
}

}  // namespace

std::string ExampleTitle(const std::string& fileName) {
    std::string stem = fileName;
    if (IsGameFileName(stem)) stem.resize(stem.size() - std::strlen(kGameExtension));
    if (stem.size() > kTitleMax) stem = stem.substr(0, kTitleMax - 3) + "...";
    std::string title;
    for (char c : stem) {
        if (c == '-' || c == '_') {
            title += ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            title += '?';
        } else if (c == '&') {
            title += "&&";  // a single one would mark a keyboard mnemonic
        } else {
            title += c;
        }
    }
    if (title.empty()) return "(unnamed)";
    if (title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
    return title;
}

std::vector<ExampleGame> ListExamples(const std::filesystem::path& folder, std::size_t max) {
    namespace fs = std::filesystem;
    std::vector<ExampleGame> found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!IsGameFileName(name) || !it->is_regular_file(typeError)) continue;
        found.push_back({ExampleTitle(name), it->path()});
    }
    std::sort(found.begin(), found.end(), [](const ExampleGame& a, const ExampleGame& b) {
        return a.path.filename() < b.path.filename();
    });
    if (found.size() > max) found.resize(max);
    return found;
}

std::vector<std::filesystem::path> ExampleFolderPlaces(const std::filesystem::path& program) {
    return ProgramDataPlaces("examples", program);
}

std::optional<std::vector<std::string>> QuickLoadFiles(std::size_t max) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    fs::directory_iterator it(".", ec);
    if (ec) return files;  // an unreadable directory offers nothing to load
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string file = it->path().filename().string();
        std::error_code typeError;
        if (!IsGameFileName(file) || it->is_directory(typeError)) continue;
        if (files.size() == max) break;
        files.push_back(file);
    }
    if (ec) {
        errno = ec.value();
        return std::nullopt;
    }
    return files;
}

void Game::RefreshQuickLoadMenu(bool strict) {
    auto& host = Host();
    if (!QuickLoadMenu) return;
    // Every id from kFirstQuickLoad down to 1 names an entry.
    const std::optional<std::vector<std::string>> files =
        QuickLoadFiles(static_cast<std::size_t>(command::kFirstQuickLoad));
    if (!files) {
        if (strict) throw Error(kSource, __LINE__, nullptr);
        return;
    }
    // The menu is made again only when the list has changed, so that an open menu keeps still.
    const int shown = host.GetMenuItemCount(QuickLoadMenu);
    bool same = shown == static_cast<int>(files->size());
    for (int i = 0; same && i < shown; ++i) {
        std::string text;
        same = host.GetMenuString(QuickLoadMenu, i, platform::MF_BYPOSITION, &text) &&
               text == (*files)[static_cast<std::size_t>(i)];
    }
    if (same) return;
    for (int i = shown - 1; i >= 0; --i) host.RemoveMenu(QuickLoadMenu, i, platform::MF_BYPOSITION);
    int id = command::kFirstQuickLoad;
    for (const std::string& file : *files) {
        if (!host.AppendMenu(QuickLoadMenu, platform::MF_STRING, id, file.c_str()) && strict)
            throw Error(kSource, __LINE__, nullptr);
        --id;
    }
}

void Game::BuildExamplesMenu() {
    auto& host = Host();
    ExamplesMenu = host.CreateMenu();
    if (!ExamplesMenu) throw Error(kSource, __LINE__, nullptr);
    ExamplePaths.clear();
    const std::vector<ExampleGame> examples =
        ListExamples(ExamplesFolder(), static_cast<std::size_t>(command::kMaxExamples));
    int id = command::kFirstExample;
    for (const ExampleGame& example : examples) {
        if (!host.AppendMenu(ExamplesMenu, platform::MF_STRING, id++, example.title.c_str()))
            throw Error(kSource, __LINE__, nullptr);
        ExamplePaths.push_back(example.path.string());
    }
    if (examples.empty() &&
        !host.AppendMenu(ExamplesMenu, platform::MF_STRING | platform::MF_GRAYED, 0,
                         "(no examples found)"))
        throw Error(kSource, __LINE__, nullptr);
    if (!host.SetMenuItemSubMenu(Menu, command::kExamples, ExamplesMenu))
        throw Error(kSource, __LINE__, nullptr);
}

void Game::LoadExample(std::size_t index) {
    if (index >= ExamplePaths.size()) return;
    const std::string& path = ExamplePaths[index];
    if (path.size() + 1 > sizeof Name) {
        Host().MessageBox(Window,
                          "The example's path is too long to be loaded (at most 1023 "
                          "characters).",
                          "Message from Kivo", platform::MB_OK);
        return;
    }
    if (!MayDiscard() || !LoadFrom(path)) return;
    // Saving proposes the example's own name, in the current directory; the game holds no
    // file of its own until it is saved.
    const std::string stem = std::filesystem::path(path).stem().string();
    std::memcpy(Name, stem.c_str(), stem.size() + 1);
    Named = false;
    FitWindow();
}

bool Game::IsExampleFile(const char* path) const {
    for (const std::string& example : ExamplePaths) {
        std::error_code ec;
        if (std::filesystem::equivalent(path, example, ec)) return true;
    }
    return false;
}

}  // namespace kivo
