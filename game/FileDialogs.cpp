// The setup that the game's file dialogs share.
#include "game/FileDialogs.h"

#include <unistd.h>

#include <climits>
#include <cstddef>
#include <utility>

#include "game/Game.h"

namespace kivo {

namespace {

// The initial directory is taken only when it fits this.
constexpr std::size_t kDirectoryMax = 260;

}  // namespace

platform::FileDialogRequest FileDialogRequestFor(const Game& game, const FileKind& kind,
                                                 std::string fileName, const char* title,
                                                 std::uint32_t flags) {
    platform::FileDialogRequest request;
    request.owner = game.Window;
    request.filters = {{kind.filterName, kind.pattern}, {"All files", "*.*"}};
    request.filterIndex = 1;
    char directory[kDirectoryMax + 1];
    if (::getcwd(directory, sizeof directory)) request.initialDirectory = directory;
    request.fileName = std::move(fileName);
    request.maxPath = PATH_MAX;
    request.title = title;
    request.flags = flags;
    request.defaultExtension = kind.extension;
    return request;
}

}  // namespace kivo
