// Per-user desktop integration: the game-file type, the entries that open game files and remove
// the program, and the optional menu and desktop-folder entries. A system-wide installation (a
// package, or `cmake --install`) brings its own entries; a program started from one writes none
// of its own.
#pragma once

#include <string>
#include <vector>

namespace kivo {

// Where the integration files go, resolved from the environment (XDG base directories).
struct InstallPaths {
    std::string program;         // the program's real path
    std::string dataHome;        // $XDG_DATA_HOME, or ~/.local/share
    std::string desktopDir;      // the XDG desktop folder, or ~/Desktop
    std::string appIconSource;   // the program's icon (PNG), or "" for none
    std::string fileIconSource;  // the game file's icon (PNG), or "" for none
    // The folders a system-wide installation may have put its entries in: $XDG_DATA_DIRS, or
    // /usr/local/share and /usr/share.
    std::vector<std::string> dataDirs;

    std::string MimePackage() const;     // the game-file type
    std::string MimeIcon() const;        // its icon
    std::string AppIcon() const;         // the program's icon
    std::string OpenEntry() const;       // opens game files with "-load"
    std::string UninstallEntry() const;  // "Kivo Game (remove only)"
    std::string MenuEntry() const;       // the applications-menu entry
    std::string DesktopEntry() const;    // the entry in the desktop folder
    // Every file, leaf first, in the order uninstallation removes them.
    std::vector<std::string> AllFiles() const;
};

// The application id, from the organisation ("Tandrel") the settings are kept under; it names
// the installed desktop entry and metainfo.
inline constexpr const char* kApplicationId = "org.tandrel.Kivo";

// The desktop entry of a system-wide installation of this very program: the first
// "applications/org.tandrel.Kivo.desktop" under dataHome or a folder of dataDirs whose Exec
// starts paths.program (the same file, followed through links; a bare name is looked up in
// $PATH). "" when there is none.
std::string SystemEntry(const InstallPaths& paths);

// The program that a desktop entry's Exec value starts (its first argument, unquoted and
// unescaped); "" when the value is empty or badly quoted.
std::string ExecProgram(const std::string& execValue);

// Resolves the paths for this process; raises an Error ("winmain") when they cannot be found.
InstallPaths ResolveInstallPaths();

// Installs (or with uninstall, removes) the integration. The menu and desktop entries are
// added only when asked; an installation never removes an entry the user declined this time.
// With a system-wide installation of the program (SystemEntry), installing writes only the
// desktop-folder entry, and only when asked: the system's entries already associate game files
// and show Kivo in the menus. Uninstalling removes only the per-user files.
// The type's description is written only when the type did not exist yet. Removing what was
// never installed is no error.
void Install(bool uninstall, bool startMenu, bool desktop);
void Install(const InstallPaths& paths, bool uninstall, bool startMenu, bool desktop);

// Quotes an argument for the Exec key of a desktop entry (quoting and escaping rules of the
// desktop entry format, including the string-value escape of backslashes and "%" as "%%").
std::string QuoteExecArgument(const std::string& argument);

}  // namespace kivo
