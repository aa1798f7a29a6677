#include "app/Install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
    // The icons ship beside the program (an installed tree or a build tree).
    const fs::path dir = exe.parent_path();
    for (const fs::path& base : {dir / "icons", dir / "resources/icons"}) {
        if (fs::is_regular_file(base / "kivo.png", ec) && p.appIconSource.empty()) {
            p.appIconSource = (base / "kivo.png").string();
        }
        if (fs::is_regular_file(base / "kivo-file.png", ec) && p.fileIconSource.empty()) {
            p.fileIconSource = (base / "kivo-file.png").string();
        }
    }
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
    WriteFileAtomically(
        paths.UninstallEntry(),
        Entry("Kivo Game (remove only)", program + " -uninstall", "Categories=Game;\n"), false);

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

    const std::string workingDir = fs::path(paths.program).parent_path().string();
    const std::string menu = Entry(
        "Kivo", program, "Path=" + DesktopValue(workingDir) + "\nCategories=Game;Simulation;\n");
    if (startMenu) WriteFileAtomically(paths.MenuEntry(), menu, false);
    if (desktop) WriteFileAtomically(paths.DesktopEntry(), menu, true);
    RefreshDatabases(paths);
}

}  // namespace kivo
