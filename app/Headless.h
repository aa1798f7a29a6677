// The headless runner: a new game without a window, driven from the command line, for
// regression runs, benchmarks and machines without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/MelveEngine.h"
#include "game/Playfield.h"
#include "prefs/Preferences.h"
#include "surface/PixelSurface.h"

namespace kivo {

struct HeadlessOptions {
    std::string load;  // game file to load after the new game is made; empty for none
    std::string save;  // where to save the whole game at the end; empty for none
    std::string png;   // where to write the playfield picture at the end; empty for none
    std::uint32_t frames = 0;
    bool densities = false;
    bool filterOpen = false;
};

enum class Command { Application, Headless, Help, Version, HasGui, UsageError };

struct CommandLine {
    Command command = Command::Application;
    HeadlessOptions options;
    std::string error;  // what was wrong, for UsageError
};

// Double-dash options (GNU style, "--opt VALUE" or "--opt=VALUE") select the runner, help,
// version or the GUI query; a command line without any goes to the application.
CommandLine ParseCommandLine(int argc, const char* const* argv);
// The text of --help.
const char* UsageText();
// A count in decimal digits only, at most 4294967295; false for anything else.
bool ParseCount(const char* text, std::uint32_t* value);

// One game as a game thread makes it: a 640 x 480 8-bit playfield on the installed display
// driver (the memory driver by default), 100 molecules and the white one-pixel frame. Uses the
// engine's default colours; the player's settings are never read or written.
class HeadlessGame {
  public:
    HeadlessGame();

    // Loads a game file as the load command does; raises Error.
    bool Load(const std::string& path);
    // Runs n frames: Lock, Step, Unlock.
    void RunFrames(std::uint32_t n);
    // Saves the whole game; the previous file at path survives any failure.
    void Save(const std::string& path);
    // The playfield with its molecules, one image pixel per surface pixel, as 0x00RRGGBB.
    std::unique_ptr<std::uint32_t[]> Picture();
    void WritePng(const std::string& path);

    Preferences prefs;
    std::unique_ptr<PixelSurface> surface;
    std::unique_ptr<MelveEngine> engine;
};

// Makes a new game, carries out the options and writes the requested files. Raises Error
// (or a fatal text) on failure.
void RunHeadless(const HeadlessOptions& options);

}  // namespace kivo
