// Step One Frame and Export Picture.
#include "game/PictureCommands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "game/FileDialogs.h"
#include "game/Game.h"
#include "game/Playfield.h"
#include "platform/WindowHost.h"

namespace kivo {

namespace {

using platform::Host;

constexpr FileKind kPictureFiles{"PNG pictures", "*.png", "png"};
constexpr const char* kPngExtension = ".png";

// The file name proposed for a game's picture: its name without folder and extension.
std::string ProposedName(const char* gameName) {
    std::string name = gameName;
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? std::string("Kivo") + kPngExtension : name + kPngExtension;
}

// A chosen name without an extension gets ".png"; one with an extension keeps it.
std::string WithPngExtension(std::string path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension) path += kPngExtension;
    return path;
}

void Tell(Game& game, const std::string& text) {
    Host().MessageBox(game.Window, text.c_str(), "Message from Kivo", platform::MB_OK);
}

}  // namespace

void StepOneFrame(Game& game) {
    if (!game.Paused) return;  // a running game makes its frames itself
    game.RunFrame();
}

void ExportPicture(Game& game) {
    auto& host = Host();
    const platform::FileDialogRequest request = FileDialogRequestFor(
        game, kPictureFiles, ProposedName(game.Name), "Export Picture ...",
        platform::OFN_PATHMUSTEXIST | platform::OFN_EXPLORER | platform::OFN_LONGNAMES);
    const platform::FileDialogResult result = host.GetSaveFileName(request);
    if (!result.chosen || result.path.empty()) return;
    // A folder is no picture, whatever extension it would be given.
    struct stat existing {};
    if (::stat(result.path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        Tell(game, "Cannot write the picture " + result.path + ": " + std::strerror(EISDIR));
        return;
    }
    const std::string path = WithPngExtension(result.path);
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            Tell(game, "Cannot write the picture " + path + ": " + std::strerror(EISDIR));
            return;
        }
        const int answer = host.MessageBox(game.Window, "This file already exists. Overwrite?",
                                           "Question from Kivo", platform::MB_YESNO);
        if (answer != platform::IDYES) return;
    }
    std::string reason;
    if (!WritePlayfieldPng(path, *game.Surface, *game.Engine, &reason))
        Tell(game, "Cannot write the picture " + path + ": " + reason);
}

}  // namespace kivo
