#include "app/Headless.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "core/Error.h"
#include "platform/File.h"
#include "platform/Gdi.h"
#include "platform/memory/MemoryDisplay.h"

namespace kivo {

namespace {

constexpr const char* kSource = "winmain";
constexpr std::uint32_t kNewGameWidth = 640;
constexpr std::uint32_t kNewGameHeight = 480;
constexpr std::uint32_t kNewGameMolecules = 100;

// The runner's options that take a value.
bool TakesValue(std::string_view name) {
    return name == "load" || name == "save" || name == "png" || name == "frames";
}

CommandLine Usage(std::string error) {
    CommandLine result;
    result.command = Command::UsageError;
    result.error = std::move(error);
    return result;
}

}  // namespace

const char* UsageText() {
    return "Usage: kivo [-load FILE] [-debug] [-gdi] [-nogame] [-uninstall] [FILE]\n"
           "       kivo --headless [--load FILE] [--frames N] [--densities] [--filter-open]\n"
           "                       [--save FILE] [--png FILE]\n"
           "       kivo --help | --version\n"
           "\n"
           "Without --headless, kivo opens the game window.\n"
           "\n"
           "The headless runner makes a new game without a window (640 x 480, 100 molecules,\n"
           "the white frame), optionally loads a game file, runs N frames and writes files:\n"
           "  --load FILE     load the game file FILE after making the new game\n"
           "  --frames N      run N frames (default 0)\n"
           "  --densities     turn \"Liquid Densities\" on\n"
           "  --filter-open   open the grey filters\n"
           "  --save FILE     save the whole game to FILE at the end\n"
           "  --png FILE      write the playfield with its molecules to FILE as a PNG picture\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Exit status: 0 success, 1 an error (its text on standard error), 2 a usage error.\n";
}

bool ParseCount(const char* text, std::uint32_t* value) {
    if (!text || !*text) return false;
    std::uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        if (v > UINT32_MAX) return false;
    }
    *value = static_cast<std::uint32_t>(v);
    return true;
}

namespace {

// One double-dash option split into its name and value; error says what was wrong with it.
struct Option {
    std::string_view name;
    std::string_view value;
    std::string error;
};

// Reads the option at argv[*i]: "--name", "--name=value" or "--name value" (then *i moves on).
Option ReadOption(int argc, const char* const* argv, int* i) {
    Option option;
    const std::string_view arg = argv[*i] ? argv[*i] : "";
    if (arg.substr(0, 2) != "--" || arg.size() == 2) {
        option.error = "unexpected argument '" + std::string(arg) + "'";
        return option;
    }
    option.name = arg.substr(2);
    bool hasValue = false;
    if (auto eq = option.name.find('='); eq != std::string_view::npos) {
        option.value = option.name.substr(eq + 1);
        option.name = option.name.substr(0, eq);
        hasValue = true;
    }
    const std::string name(option.name);
    if (TakesValue(option.name)) {
        if (!hasValue) {
            if (*i + 1 >= argc || !argv[*i + 1]) {
                option.error = "option --" + name + " needs a value";
                return option;
            }
            option.value = argv[++*i];
        }
        if (option.value.empty()) option.error = "option --" + name + " needs a value";
    } else if (hasValue) {
        option.error = "option --" + name + " takes no value";
    }
    return option;
}

// What the options seen so far ask for.
struct Seen {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool hasGui = false;
    std::string runnerOption;  // the first runner option seen, for the message without --headless
    HeadlessOptions options;
};

// Takes one option into seen; the usage error's text, or empty.
std::string Take(const Option& option, Seen* seen) {
    const std::string_view name = option.name;
    const std::string_view value = option.value;
    bool runner = true;
    if (name == "headless") {
        seen->headless = true;
        runner = false;
    } else if (name == "help") {
        seen->help = true;
        runner = false;
    } else if (name == "version") {
        seen->version = true;
        runner = false;
    } else if (name == "has-gui") {
        seen->hasGui = true;
        runner = false;
    } else if (name == "load") {
        seen->options.load = value;
    } else if (name == "save") {
        seen->options.save = value;
    } else if (name == "png") {
        seen->options.png = value;
    } else if (name == "frames") {
        const std::string text(value);
        if (!ParseCount(text.c_str(), &seen->options.frames))
            return "--frames needs a whole number from 0 to 4294967295, not '" + text + "'";
    } else if (name == "densities") {
        seen->options.densities = true;
    } else if (name == "filter-open") {
        seen->options.filterOpen = true;
    } else {
        return "unknown option '--" + std::string(name) + "'";
    }
    if (runner && seen->runnerOption.empty()) seen->runnerOption = "--" + std::string(name);
    return {};
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    bool gnu = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strncmp(argv[i], "--", 2) == 0) gnu = true;
    }
    CommandLine result;
    if (!gnu) return result;  // the application's own command line

    Seen seen;
    for (int i = 1; i < argc; ++i) {
        const Option option = ReadOption(argc, argv, &i);
        if (!option.error.empty()) return Usage(option.error);
        if (std::string error = Take(option, &seen); !error.empty()) return Usage(std::move(error));
    }

    if (seen.help) {
        result.command = Command::Help;
    } else if (seen.version) {
        result.command = Command::Version;
    } else if (seen.hasGui) {
        result.command = Command::HasGui;
    } else if (seen.headless) {
        result.command = Command::Headless;
        result.options = std::move(seen.options);
    } else {
        return Usage("option " + seen.runnerOption +
                     " belongs to the headless runner: add --headless");
    }
    return result;
}

// ---- HeadlessGame ----

HeadlessGame::HeadlessGame() {
    surface = std::make_unique<PixelSurface8>(platform::kNoWindow, kNewGameWidth, kNewGameHeight);
    engine = std::make_unique<MelveEngine>(kNewGameMolecules, *surface, prefs);

    DrawWhiteFrame(*surface);
}

bool HeadlessGame::Load(const std::string& path) {
    std::unique_ptr<platform::File> file = platform::OpenForLoading(path, kSource, __LINE__);
    const bool calibrate = engine->Load(*file);
    if (!file->Close()) throw Error(kSource, __LINE__, nullptr);
    return calibrate;
}

void HeadlessGame::RunFrames(std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        surface->Lock();
        engine->Step();
        surface->Unlock();
    }
}

void HeadlessGame::Save(const std::string& path) {
    std::unique_ptr<platform::ReplacingFile> out = platform::ReplacingFile::Create(path);
    if (!out) throw Error(kSource, __LINE__, nullptr);
    engine->Save(out->file(), false);
    if (!out->Commit()) throw Error(kSource, __LINE__, nullptr);
}

std::unique_ptr<std::uint32_t[]> HeadlessGame::Picture() {
    return PlayfieldPicture(*surface, *engine);
}

void HeadlessGame::WritePng(const std::string& path) {
    std::string reason;
    if (!WritePlayfieldPng(path, *surface, *engine, &reason)) {
        const std::string message = "Cannot write the picture " + path + ": " + reason;
        throw Error(kSource, __LINE__, message.c_str());
    }
}

void RunHeadless(const HeadlessOptions& options) {
    // The runner shows nothing: its surfaces live in memory.
    platform::MemoryDisplayDriver memory;
    platform::InstallDisplay(&memory);
    struct Uninstall {
        ~Uninstall() { platform::InstallDisplay(nullptr); }
    } uninstall;
    HeadlessGame game;
    if (!options.load.empty()) game.Load(options.load);
    game.engine->SetDensities(options.densities);
    game.engine->SetFilterOpen(options.filterOpen);
    game.RunFrames(options.frames);
    if (!options.save.empty()) game.Save(options.save);
    if (!options.png.empty()) game.WritePng(options.png);
}

}  // namespace kivo
