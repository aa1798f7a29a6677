#include "app/Install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/Error.h"

extern char** environ;

namespace kivo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "winmain";
constexpr const char* kMimeType = "application/x-kivogame";
constexpr const char* kMimeIconName = "application-x-kivogame";
constexpr const char* kAppIconName = "kivo";
constexpr const char* kDescription = "Kivo Saved Game";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, with $HOME expanded; "" when not set there.
std::string DesktopFromUserDirs(const std::string& configHome, const std::string& home) {
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        auto end = value.rfind('"');
        if (end == std::string::npos) return "";
        value.resize(end);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') return "";
        return value;
    }
    return "";
}

// Writes a file whole: a temporary file beside it, renamed over it when everything is written.
void WriteFileAtomically(const std::string& path, const std::string& content, bool executable) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        errno = ec.value();
        throw Error(kSource, __LINE__, nullptr);
    }
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        out.flush();
        if (!out) {
            if (!errno) errno = EIO;
            Error e(kSource, __LINE__, nullptr);
            std::remove(temporary.c_str());
            throw e;
        }
    }
    ::chmod(temporary.c_str(), executable ? 0755 : 0644);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        Error e(kSource, __LINE__, nullptr);
        std::remove(temporary.c_str());
        throw e;
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The raw (still escaped) text of the first <comment> without attributes, or "" when absent.
std::string ExistingComment(const std::string& xml) {
    auto start = xml.find("<comment>");
    if (start == std::string::npos) return "";
    start += 9;
    auto end = xml.find("</comment>", start);
    if (end == std::string::npos) return "";
    std::string comment = xml.substr(start, end - start);
    if (comment.find('<') != std::string::npos) return "";
    return comment;
}

std::string MimeXml(const std::string& escapedComment) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"") +
           kMimeType + "\">\n    <comment>" + escapedComment + "</comment>\n    <icon name=\"" +
           kMimeIconName +
           "\"/>\n    <glob pattern=\"*.kivogame\"/>\n  </mime-type>\n</mime-info>\n";
}

// A desktop entry's string value: backslashes, line breaks and tabs escaped.
std::string DesktopValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Entry(const std::string& name, const std::string& exec, const std::string& extra) {
    return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + DesktopValue(name) +
           "\nExec=" + exec + "\nIcon=" + kAppIconName + "\nTerminal=false\n" + extra;
}

// The value of key in the [Desktop Entry] group of a desktop entry's text; "" when absent.
std::string EntryValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    bool inMain = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain || line.rfind(key, 0) != 0) continue;
        std::size_t at = key.size();
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size() || line[at] != '=') continue;  // a longer key, or "Key[locale]"
        ++at;
        while (at < line.size() && line[at] == ' ') ++at;
        return line.substr(at);
    }
    return "";
}

// The file a program name from an Exec value starts: a path as it is, a bare name from $PATH.
std::string ResolveProgram(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return name;
    std::istringstream path(Env("PATH"));
    std::string dir;
    std::error_code ec;
    while (std::getline(path, dir, ':')) {
        if (dir.empty() || dir[0] != '/') continue;
        const fs::path candidate = fs::path(dir) / name;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return "";
}

// Runs a database refresh tool when it exists; its absence or failure is no error.
void RunQuietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void RefreshDatabases(const InstallPaths& paths) {
    RunQuietly({"update-mime-database", paths.dataHome + "/mime"});
    RunQuietly({"update-desktop-database", paths.dataHome + "/applications"});
}

void CopyIcon(const std::string& source, const std::string& target) {
    if (source.empty()) return;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return;
    WriteFileAtomically(target, ReadFile(source), false);
}

}  // namespace

std::string InstallPaths::MimePackage() const {
    return dataHome + "/mime/packages/kivo-kivogame.xml";
}
std::string InstallPaths::MimeIcon() const {
    return dataHome + "/icons/hicolor/48x48/mimetypes/" + kMimeIconName + ".png";
}
std::string InstallPaths::AppIcon() const {
    return dataHome + "/icons/hicolor/48x48/apps/" + kAppIconName + ".png";
}
std::string InstallPaths::OpenEntry() const {
    return dataHome + "/applications/kivo-open.desktop";
}
std::string InstallPaths::UninstallEntry() const {
    return dataHome + "/applications/kivo-uninstall.desktop";
}
std::string InstallPaths::MenuEntry() const {
    return dataHome + "/applications/kivo.desktop";
}
std::string InstallPaths::DesktopEntry() const {
    return desktopDir + "/kivo.desktop";
}
std::vector<std::string> InstallPaths::AllFiles() const {
    return {DesktopEntry(), MenuEntry(),   OpenEntry(),     MimeIcon(),
            AppIcon(),      MimePackage(), UninstallEntry()};
}

std::string ExecProgram(const std::string& execValue) {
    // The string-value escapes first, then the Exec quoting.
    std::string value;
    for (std::size_t i = 0; i < execValue.size(); ++i) {
        const char c = execValue[i];
        const char next = i + 1 < execValue.size() ? execValue[i + 1] : '\0';
        if (c != '\\' || !std::strchr("sntr\\", next) || next == '\0') {
            value += c;  // an unknown escape stays for the quoting rules
            continue;
        }
        ++i;
        value += next == 's'   ? ' '
                 : next == 'n' ? '\n'
                 : next == 't' ? '\t'
                 : next == 'r' ? '\r'
                               : '\\';
    }
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    std::string program;
    if (i < value.size() && value[i] == '"') {
        for (++i; i < value.size() && value[i] != '"'; ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            program += value[i];
        }
        if (i >= value.size()) return "";  // no closing quote
    } else {
        for (; i < value.size() && value[i] != ' '; ++i) program += value[i];
    }
    // "%%" is a literal percent sign.
    for (std::size_t at = program.find("%%"); at != std::string::npos;
         at = program.find("%%", at + 1))
        program.erase(at, 1);
    return program;
}

std::string SystemEntry(const InstallPaths& paths) {
    const std::string name = std::string("applications/") + kApplicationId + ".desktop";
    std::vector<std::string> folders{paths.dataHome};
    folders.insert(folders.end(), paths.dataDirs.begin(), paths.dataDirs.end());
    for (const std::string& folder : folders) {
        if (folder.empty() || folder[0] != '/') continue;
        const std::string entry = folder + "/" + name;
        std::error_code ec;
        if (!fs::is_regular_file(entry, ec)) continue;
        const std::string text = ReadFile(entry);
        if (EntryValue(text, "Hidden") == "true") continue;  // the entry is withdrawn
        const std::string program = ResolveProgram(ExecProgram(EntryValue(text, "Exec")));
        if (!program.empty() && fs::equivalent(program, paths.program, ec) && !ec) return entry;
    }
    return "";
}

std::string QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

InstallPaths ResolveInstallPaths() {
    InstallPaths p;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        errno = ec.value();
        throw Error(kSource, __LINE__, nullptr);
    }
    p.program = exe.string();
    std::string home = Env("HOME");
    p.dataHome = Env("XDG_DATA_HOME");
    if (p.dataHome.empty() || p.dataHome[0] != '/') {
        if (home.empty()) throw Error(kSource, __LINE__, "Shell COM Error 3");
        p.dataHome = home + "/.local/share";
    }
    std::istringstream dirs(Env("XDG_DATA_DIRS"));
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && dir[0] == '/') p.dataDirs.push_back(dir);
    }
    if (p.dataDirs.empty()) p.dataDirs = {"/usr/local/share", "/usr/share"};
    p.desktopDir = Env("XDG_DESKTOP_DIR");
    if (p.desktopDir.empty() || p.desktopDir[0] != '/') {
        std::string config = Env("XDG_CONFIG_HOME");
        if (config.empty() || config[0] != '/') config = home + "/.config";
        p.desktopDir = home.empty() ? "" : DesktopFromUserDirs(config, home);
        if (p.desktopDir.empty()) {
            if (home.empty()) throw Error(kSource, __LINE__, "Shell COM Error 5");
            p.desktopDir = home + "/Desktop";
        }
    }
    // The icons ship beside the program (a build tree or a copied folder), or in the icon theme
    // of the prefix the program is installed in.
    const fs::path dir = exe.parent_path();
    const fs::path theme = dir.parent_path() / "share/icons/hicolor/48x48";
    for (const fs::path& base : {dir / "icons", dir / "resources/icons"}) {
        if (fs::is_regular_file(base / "kivo.png", ec) && p.appIconSource.empty()) {
            p.appIconSource = (base / "kivo.png").string();
        }
        if (fs::is_regular_file(base / "kivo-file.png", ec) && p.fileIconSource.empty()) {
            p.fileIconSource = (base / "kivo-file.png").string();
        }
    }
    if (p.appIconSource.empty() && fs::is_regular_file(theme / "apps/kivo.png", ec))
        p.appIconSource = (theme / "apps/kivo.png").string();
    if (p.fileIconSource.empty() &&
        fs::is_regular_file(theme / "mimetypes" / (std::string(kMimeIconName) + ".png"), ec))
        p.fileIconSource = (theme / "mimetypes" / (std::string(kMimeIconName) + ".png")).string();
    return p;
}

void Install(bool uninstall, bool startMenu, bool desktop) {
    Install(ResolveInstallPaths(), uninstall, startMenu, desktop);
}

void Install(const InstallPaths& paths, bool uninstall, bool startMenu, bool desktop) {
    if (uninstall) {
        for (const auto& file : paths.AllFiles()) {
            std::error_code ec;
            fs::remove(file, ec);  // a missing file is no error
        }
        RefreshDatabases(paths);
        return;
    }

    const std::string program = QuoteExecArgument(paths.program);
    const std::string workingDir = fs::path(paths.program).parent_path().string();
    // The menu and desktop-folder entry; uninstalling is one of its actions, not a menu item.
    const std::string menu =
        Entry("Kivo", program,
              "Path=" + DesktopValue(workingDir) +
                  "\nCategories=Game;Simulation;\nActions=Uninstall;\n\n[Desktop Action "
                  "Uninstall]\nName=Uninstall Kivo\nExec=" +
                  program + " -uninstall\n");
    if (!SystemEntry(paths).empty()) {
        // The system's entries stand for the association and the menu entry.
        if (desktop) WriteFileAtomically(paths.DesktopEntry(), menu, true);
        return;
    }

    WriteFileAtomically(paths.UninstallEntry(),
                        Entry("Kivo Game (remove only)", program + " -uninstall",
                              "Categories=Game;\nNoDisplay=true\n"),
                        false);

    std::string escapedComment = XmlEscape(kDescription);
    std::error_code ec;
    if (fs::exists(paths.MimePackage(), ec)) {
        std::string kept = ExistingComment(ReadFile(paths.MimePackage()));
        if (!kept.empty()) escapedComment = kept;
    }
    WriteFileAtomically(paths.MimePackage(), MimeXml(escapedComment), false);
    CopyIcon(paths.fileIconSource, paths.MimeIcon());
    CopyIcon(paths.appIconSource, paths.AppIcon());
    WriteFileAtomically(paths.OpenEntry(),
                        Entry("Kivo", program + " -load %f",
                              std::string("MimeType=") + kMimeType + ";\nNoDisplay=true\n"),
                        false);

    if (startMenu) WriteFileAtomically(paths.MenuEntry(), menu, false);
    if (desktop) WriteFileAtomically(paths.DesktopEntry(), menu, true);
    RefreshDatabases(paths);
}

}  // namespace kivo
