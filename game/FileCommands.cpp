// The file commands of the game window: the open and save dialogs, saving a game without ever
// destroying the previous file, the help document and the About box with the home page.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/Error.h"
#include "game/FileDialogs.h"
#include "game/Game.h"
#include "game/Help.h"
#include "game/Names.h"
#include "platform/File.h"
#include "resources/Ids.h"

// The product's home page, opened from the About box. Empty: the help document's own page.
#ifndef KIVO_HOME_PAGE
#define KIVO_HOME_PAGE ""
#endif

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;

constexpr const char* kHelpDocument = "Docs/index.html";
constexpr FileKind kGameFiles{"Kivo Game files", "*.kivogame", "kivogame"};

// The chosen path with the extension ".kivogame"; nothing (after telling the player) when it
// would not fit a Name.
std::optional<std::string> GamePath(const Game& game, const std::string& chosen) {
    std::optional<std::string> path = WithGameExtension(chosen);
    if (!path) {
        Host().MessageBox(game.Window,
                          "The chosen file's path is too long for a Kivo game (at most 1023 "
                          "characters with the extension \".kivogame\"). Please choose a "
                          "shorter one.",
                          "Message from Kivo", platform::MB_OK);
    }
    return path;
}

// The first help document that exists; an empty path when there is none.
std::filesystem::path HelpDocument() {
    std::error_code ec;
    for (const std::filesystem::path& place : HelpDocumentPlaces(ProgramPath()))
        if (std::filesystem::is_regular_file(place, ec)) return place;
    return {};
}

std::string FileUrl(const std::filesystem::path& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || std::strchr("/-._~", c);
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

void OpenHomePage(Game& game) {
    std::string target = KIVO_HOME_PAGE;
    if (target.empty()) {
        const std::filesystem::path help = HelpDocument();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(help, ec)) {
            errno = ENOENT;
            Error(kSource, __LINE__, nullptr).ShowMessage();
            return;
        }
        target = FileUrl(help);
    }
    if (!Host().ShellOpen(game.Window, target))
        Error(kSource, __LINE__, "No program could open the home page").ShowMessage();
}

}  // namespace

void Game::OpenLoadDialog() {
    const platform::FileDialogRequest request = FileDialogRequestFor(
        *this, kGameFiles, Name, "Open Kivo Game File ...",
        platform::OFN_FILEMUSTEXIST | platform::OFN_PATHMUSTEXIST | platform::OFN_HIDEREADONLY |
            platform::OFN_EXPLORER | platform::OFN_LONGNAMES);
    const platform::FileDialogResult result = Host().GetOpenFileName(request);
    if (!result.chosen) {
        if (result.error) throw Error(kSource, __LINE__, "The Load Dialog box wouldn't open");
        return;  // cancelled
    }
    const std::optional<std::string> path = GamePath(*this, result.path);
    if (path && MayDiscard()) LoadFrom(*path);
}

bool Game::SaveGame() {
    auto& host = Host();
    const platform::FileDialogRequest request = FileDialogRequestFor(
        *this, kGameFiles, Name, "Save Kivo Game As ...",
        platform::OFN_PATHMUSTEXIST | platform::OFN_EXPLORER | platform::OFN_LONGNAMES);
    const platform::FileDialogResult result = host.GetSaveFileName(request);
    if (!result.chosen) return false;
    const std::optional<std::string> path = GamePath(*this, result.path);
    if (!path) return false;

    // The question is about the file a save replaces: through a link, its target.
    struct stat existing {};
    if (::stat(path->c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            // Nothing to overwrite: a folder of that name cannot become a game file.
            errno = EISDIR;
            Error(kSource, __LINE__, nullptr).ShowMessage();
            return false;
        }
        if (IsExampleFile(path->c_str())) {
            host.MessageBox(Window,
                            "This is one of Kivo's example games, which stay as they are. "
                            "Please save the game under another name.",
                            "Message from Kivo", platform::MB_OK);
            return false;
        }
        const int answer = host.MessageBox(Window, "This file already exists. Overwrite?",
                                           "Question from Kivo", platform::MB_YESNO);
        if (answer != platform::IDYES) return false;
    }
    return SaveTo(*path);
}

bool Game::SaveTo(const std::string& path) {
    if (path.size() + 1 > sizeof Name) return false;  // the callers' paths fit a Name
    // The game goes to a new file beside the old one, which it replaces only once complete.
    std::unique_ptr<platform::ReplacingFile> out = platform::ReplacingFile::Create(path);
    if (!out) {
        Error(kSource, __LINE__, nullptr).ShowMessage();
        return false;
    }
    try {
        // A game saved while calibrating keeps only its picture.
        Engine->Save(out->file(), Rate.Calibrating);
        if (!out->Commit()) throw Error(kSource, __LINE__, nullptr);
    } catch (const Error& error) {
        out.reset();  // removes the unfinished file; the old one stays
        error.ShowMessage();
        return false;
    }
    // The game is now the file's: a later failure to save never renames it.
    std::memcpy(Name, path.c_str(), path.size() + 1);
    Named = true;
    Changed.store(false);
    // A game saved into the current directory is offered by quick load at once.
    RefreshQuickLoadMenu(false);
    return true;
}

std::filesystem::path ProgramPath() {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program;
}

std::vector<std::filesystem::path> ProgramDataPlaces(const std::filesystem::path& relative,
                                                     const std::filesystem::path& program) {
    if (program.empty()) return {};
    const std::filesystem::path dir = program.parent_path();
    return {dir / relative, dir.parent_path() / "share/kivo" / relative};
}

std::vector<std::filesystem::path> HelpDocumentPlaces(const std::filesystem::path& program) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> places{fs::absolute(kHelpDocument, ec)};
    if (ec) places[0] = kHelpDocument;
    for (fs::path& place : ProgramDataPlaces(kHelpDocument, program))
        places.push_back(std::move(place));
    return places;
}

void Game::ShowHelp() {
    // The player learns where the document is when nothing shows it.
    const std::filesystem::path help = HelpDocument();
    std::string text;
    if (help.empty()) {
        text = "Kivo's help document was not found. It is looked for as:";
        for (const std::filesystem::path& place : HelpDocumentPlaces(ProgramPath()))
            text += '\n' + place.string();
    } else if (!Host().ShellOpen(Window, help.string())) {
        text = "No program could open Kivo's help document:\n";
        text += help.string();
    } else {
        return;
    }
    Host().MessageBox(Window, text.c_str(), "Message from Kivo", platform::MB_OK);
}

void Game::ShowAbout() {
    // What the box's procedure raises ends the box and then, through the loop, the game.
    const platform::DialogProc proc = [this](platform::WindowHandle dialog, std::uint32_t message,
                                             std::uintptr_t wParam, std::intptr_t lParam) {
        try {
            return AboutDialogProc(dialog, message, wParam, lParam);
        } catch (...) {
            CarryError(std::current_exception());
            Host().EndDialog(dialog, 0);
            return std::intptr_t{0};
        }
    };
    const std::intptr_t result = Host().DialogBoxParam(resources::kAboutDialog, Window, proc,
                                                       reinterpret_cast<std::intptr_t>(this));
    RaiseCarriedError();
    if (result == control::about::kLinkIcon) {
        OpenHomePage(*this);
    } else if (result == control::about::kHelpButton) {
        ShowHelp();
    }
}

}  // namespace kivo
