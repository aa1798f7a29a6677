// "-uninstall": the question, the removal of the desktop integration, and the program files
// that the user has to delete.
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/GameTable.h"
#include "app/Install.h"
#include "core/Error.h"
#include "platform/WindowHost.h"

namespace kivo {

namespace {
constexpr const char* kSource = "winmain";
}

std::string ProgramDirectory() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        errno = ec.value();
        throw Error(kSource, __LINE__, nullptr);
    }
    return program.parent_path().string();
}

int Uninstall() {
    auto& host = platform::Host();
    if (host.MessageBox(platform::kNoWindow, "Are you sure you wish to uninstall Kivo?",
                        "Question from Kivo",
                        platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return 0;
    const InstallPaths paths = ResolveInstallPaths();
    Install(paths, true, false, false);
    const std::string directory = ProgramDirectory();
    // Nothing deletes a directory at the next restart here: the user is told to do it, and the
    // program's files are never deleted by the program itself. A system-wide installation is the
    // business of whatever installed it.
    const std::string system = SystemEntry(paths);
    const std::string text =
        system.empty() ? "Unable to delete program files (in " + directory +
                             ") - you will have to do this yourself!"
                       : "Kivo's entries for this user are removed. Kivo itself is installed for "
                         "every user of this computer (" +
                             system +
                             "): remove it with the package manager or the installation that "
                             "put it there.";
    host.MessageBox(platform::kNoWindow, text.c_str(), "Message from Kivo",
                    platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 0;
}

}  // namespace kivo
