// End-to-end support: a private X server (Xvfb, with openbox or without a window manager), the
// real program started in a temporary home, and helpers that read the real X state and send
// real input through XTest. Every wait is for a condition, bounded in time.
#pragma once

// GoogleTest comes before Xlib, whose macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo::e2e {

using namespace std::chrono_literals;

// The window manager of a run: chosen by KIVO_E2E_WM ("openbox" or "none"; ctest runs both).
enum class Wm { Bare, Openbox };
Wm CurrentWm();
const char* WmName(Wm wm);

// The generous bound for anything the program or the window manager has to do.
constexpr std::chrono::milliseconds kWait = 15s;

// Polls `condition` until it holds or `timeout` passes; returns whether it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& rect);

// A child process, killed (with its process group) and reaped when destroyed.
class Process {
  public:
    Process() = default;
    // Starts `argv` with `env` as its whole environment; stdout and stderr go to `output`
    // when given. Dies with the test process.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::filesystem::path& output = {});
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool Running();
    // Waits up to `timeout` for the process to end; its exit code, or -signal when killed.
    std::optional<int> Wait(std::chrono::milliseconds timeout = kWait);
    void Kill();

  private:
    bool Reap(bool block);
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A private X server with an optional window manager, and a connection to it.
class Desktop {
  public:
    Desktop(Wm wm, int width, int height);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }  // ":N"
    Wm wm() const { return wm_; }
    Window root() const;
    int width() const { return width_; }
    int height() const { return height_; }

    Atom atom(const char* name) const;
    // Properties of a window; empty when absent.
    std::vector<long> CardinalProperty(Window window, const char* property) const;
    std::vector<Window> WindowProperty(Window window, const char* property) const;
    std::vector<Atom> AtomProperty(Window window, const char* property) const;
    std::string TextProperty(Window window, const char* property) const;  // UTF-8 or Latin-1
    std::string Title(Window window) const;                 // _NET_WM_NAME, else WM_NAME
    std::string WmClass(Window window) const;               // "instance.class"
    bool HasState(Window window, const char* state) const;  // in _NET_WM_STATE
    std::string AtomName(Atom atom) const;

    // Every viewable top-level client window (descending through window manager frames).
    std::vector<Window> ClientWindows() const;
    // The viewable client windows of process `pid` (by _NET_WM_PID).
    std::vector<Window> WindowsOf(pid_t pid) const;
    bool Exists(Window window) const;
    bool Viewable(Window window) const;
    // The window's inside (client area) in root coordinates.
    Rect Geometry(Window window) const;
    // The window including its frame (by _NET_FRAME_EXTENTS); the same as Geometry without one.
    Rect FrameGeometry(Window window) const;
    Window ActiveWindow() const;   // _NET_ACTIVE_WINDOW, or None
    Window FocusedWindow() const;  // the client window holding the X input focus, or None
    // Top-level stacking, bottom first: _NET_CLIENT_LIST_STACKING, else the root's children.
    std::vector<Window> Stacking() const;
    // The client window that `window` (perhaps a child or a frame) belongs to.
    Window ClientOf(Window window) const;

    // Pixels of the root window as 0xRRGGBB, row after row.
    struct Picture {
        Rect area;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const {  // root coordinates
            return pixels[static_cast<std::size_t>(y - area.y) * area.width + (x - area.x)];
        }
    };
    Picture Grab(const Rect& area) const;
    Picture GrabScreen() const { return Grab({0, 0, width_, height_}); }
    // Saves a screenshot (PNG through ImageMagick's import) for looking at a failure.
    void SaveScreenshot(const std::filesystem::path& path) const;

    // Real input through XTest. Keys are keysym names ("Return", "Escape", "F1", "a").
    void KeyDown(const char* keysym);
    void KeyUp(const char* keysym);
    void Key(const char* keysym, const std::vector<const char*>& modifiers = {});
    void MoveTo(int x, int y);
    void ButtonDown(int button = 1);
    void ButtonUp(int button = 1);
    void Click(int x, int y, int button = 1);
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 8, int button = 1);
    // Asks for `window` to be active (the window manager's way, else the input focus) and waits
    // until it holds the focus.
    bool Activate(Window window);
    // Asks for the client window to move its top-left corner to (x, y) (a window manager keeps
    // its frame around it), as the end of a user's drag would, and waits for it.
    bool Move(Window window, int x, int y);
    // The close box: WM_DELETE_WINDOW, as a window manager sends it.
    void Close(Window window);
    void Sync() const;

  private:
    void StartServer();
    void StartOpenbox();
    Wm wm_;
    int width_;
    int height_;
    std::filesystem::path dir_;
    std::string name_;
    Process server_;
    Process openbox_;
    Display* display_ = nullptr;
};

// The real program on a desktop, in a temporary home of its own.
class Kivo {
  public:
    struct Options {
        std::vector<std::string> args;
        // Extra or replaced variables ("NAME=value"); "NAME=" with nothing after removes one.
        std::vector<std::string> env;
        // Prepares the home before the start (e.g. settings or unwritable folders).
        std::function<void(const std::filesystem::path& home)> prepare;
        // More variables, made from the home after `prepare` (e.g. a data home inside it).
        std::function<std::vector<std::string>(const std::filesystem::path& home)> envFor;
    };
    Kivo(Desktop& desktop, Options options);
    ~Kivo();

    Process& process() { return process_; }
    pid_t pid() const { return process_.pid(); }
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path dataHome() const { return home_ / "data"; }
    std::filesystem::path configHome() const { return home_ / "config"; }
    std::string Output() const;  // stdout and stderr so far

    // Waits for `count` viewable top-level windows of the program and returns them (oldest
    // first by creation order of the X ids); empty when they did not come.
    std::vector<Window> WaitForWindows(std::size_t count,
                                       std::chrono::milliseconds timeout = kWait);
    // The game windows: top-level windows with a menu bar-sized title "... - Kivo" or the class
    // of the main window; see GameWindows() in E2eSupport.cpp.
    std::vector<Window> GameWindows() const;
    // Waits for `count` game windows and returns them.
    std::vector<Window> WaitForGames(std::size_t count, std::chrono::milliseconds timeout = kWait);

  private:
    Desktop& desktop_;
    std::filesystem::path home_;
    Process process_;
};

// The executable under test (set by CMake; KIVO_E2E_BINARY names another build).
std::filesystem::path KivoBinary();

// A fixture: a fresh desktop for each case (with the window manager of the run), and a
// screenshot of it in the output when the case failed.
class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The screen of the case's desktop; set in a fixture's constructor to change it.
    int screenWidth_ = 1600;
    int screenHeight_ = 1200;
    Desktop& desktop() { return *desktop_; }
    Kivo& StartKivo(Kivo::Options options = {});

    std::unique_ptr<Desktop> desktop_;
    std::vector<std::unique_ptr<Kivo>> runs_;
};

}  // namespace kivo::e2e
