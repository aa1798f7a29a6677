#include "E2eSupport.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef KIVO_BINARY
#error "KIVO_BINARY must name the program under test"
#endif

extern char** environ;

namespace kivo::e2e {

namespace fs = std::filesystem;

namespace {

// Windows come and go while they are read: a vanished window is not a failure.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

// `env` with `changes` applied ("NAME=value" replaces, "NAME=" removes).
std::vector<std::string> Changed(std::vector<std::string> env,
                                 const std::vector<std::string>& changes) {
    for (const std::string& change : changes) {
        const std::size_t eq = change.find('=');
        const std::string key = change.substr(0, eq + 1);
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(key); });
        if (eq != std::string::npos && eq + 1 < change.size()) env.push_back(change);
    }
    return env;
}

fs::path MakeTempDir(const char* tag) {
    std::string pattern =
        (fs::temp_directory_path() / (std::string("kivo-e2e-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool ExecutableOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

Wm CurrentWm() {
    const char* value = std::getenv("KIVO_E2E_WM");
    if (value && std::strcmp(value, "openbox") == 0) return Wm::Openbox;
    return Wm::Bare;
}

const char* WmName(Wm wm) {
    return wm == Wm::Openbox ? "openbox" : "none";
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

fs::path KivoBinary() {
    // Another build of the program (an older one, to see a case fail) may be named instead.
    const char* other = std::getenv("KIVO_E2E_BINARY");
    return other && *other ? fs::path(other) : fs::path(KIVO_BINARY);
}

// ---- Process ----

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const fs::path& output) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> vars;
    for (const std::string& e : env) vars.push_back(const_cast<char*>(e.c_str()));
    vars.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (!output.empty()) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
        }
        execvpe(args[0], args.data(), vars.data());
        _exit(127);
    }
    setpgid(pid_, pid_);
}

Process::~Process() {
    Kill();
}

Process::Process(Process&& other) noexcept : pid_(other.pid_), status_(other.status_) {
    other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Kill();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

bool Process::Reap(bool block) {
    if (pid_ < 0 || status_) return true;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == 0) return false;
    if (r < 0) {
        status_ = -1;
        return true;
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
}

bool Process::Running() {
    return pid_ > 0 && !Reap(false);
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
    if (pid_ < 0) return std::nullopt;
    if (!WaitFor([&] { return Reap(false); }, timeout)) return std::nullopt;
    return status_;
}

void Process::Kill() {
    if (pid_ <= 0) return;
    if (!Reap(false)) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        Reap(true);
    } else {
        kill(-pid_, SIGKILL);  // anything the process left in its group
    }
    pid_ = -1;
}

// ---- Desktop ----

Desktop::Desktop(Wm wm, int width, int height) : wm_(wm), width_(width), height_(height) {
    dir_ = MakeTempDir("x");
    StartServer();
    XSetErrorHandler(&IgnoreXErrors);
    if (wm_ == Wm::Openbox) StartOpenbox();
}

Desktop::~Desktop() {
    if (display_) XCloseDisplay(display_);
    openbox_.Kill();
    server_.Kill();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void Desktop::StartServer() {
    if (!ExecutableOnPath("Xvfb"))
        throw std::runtime_error("Xvfb is not installed (scripts/deps.sh)");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The write end must survive exec in the server only.
    const int writeFd = fcntl(fds[1], F_DUPFD, 10);
    close(fds[1]);
    const std::string screen = std::to_string(width_) + "x" + std::to_string(height_) + "x24";
    server_ = Process({"Xvfb", "-displayfd", std::to_string(writeFd), "-screen", "0", screen,
                       "-nolisten", "tcp", "-noreset"},
                      CurrentEnvironment(), dir_ / "xvfb.log");
    close(writeFd);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot connect to " + name_);
}

void Desktop::StartOpenbox() {
    if (!ExecutableOnPath("openbox"))
        throw std::runtime_error("openbox is not installed (scripts/deps.sh)");
    const fs::path config = dir_ / "openbox";
    fs::create_directories(config);
    openbox_ = Process({"openbox", "--sm-disable"},
                       Changed(CurrentEnvironment(), {"DISPLAY=" + name_, "HOME=" + dir_.string(),
                                                      "XDG_CONFIG_HOME=" + config.string()}),
                       dir_ / "openbox.log");
    // Managing: the supporting window is set and names itself.
    const bool up = WaitFor([&] {
        const std::vector<Window> check = WindowProperty(root(), "_NET_SUPPORTING_WM_CHECK");
        return !check.empty() && !Title(check[0]).empty();
    });
    if (!up) throw std::runtime_error("openbox did not start managing " + name_);
}

Window Desktop::root() const {
    return DefaultRootWindow(display_);
}

Atom Desktop::atom(const char* name) const {
    return XInternAtom(display_, name, False);
}

std::string Desktop::AtomName(Atom a) const {
    char* text = XGetAtomName(display_, a);
    std::string name = text ? text : "";
    if (text) XFree(text);
    return name;
}

namespace {

template <typename T>
std::vector<T> ReadProperty(Display* display, Window window, Atom property, Atom type) {
    std::vector<T> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i) values.push_back(static_cast<T>(longs[i]));
        }
        XFree(data);
    }
    return values;
}

}  // namespace

std::vector<long> Desktop::CardinalProperty(Window window, const char* property) const {
    return ReadProperty<long>(display_, window, atom(property), XA_CARDINAL);
}

std::vector<Window> Desktop::WindowProperty(Window window, const char* property) const {
    return ReadProperty<Window>(display_, window, atom(property), XA_WINDOW);
}

std::vector<Atom> Desktop::AtomProperty(Window window, const char* property) const {
    return ReadProperty<Atom>(display_, window, atom(property), XA_ATOM);
}

std::string Desktop::TextProperty(Window window, const char* property) const {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, window, atom(property), 0, 4096, False, AnyPropertyType,
                           &actualType, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

std::string Desktop::Title(Window window) const {
    std::string title = TextProperty(window, "_NET_WM_NAME");
    return title.empty() ? TextProperty(window, "WM_NAME") : title;
}

std::string Desktop::WmClass(Window window) const {
    std::string raw = TextProperty(window, "WM_CLASS");
    const std::size_t nul = raw.find('\0');
    if (nul == std::string::npos) return raw;
    std::string cls = raw.substr(nul + 1);
    if (!cls.empty() && cls.back() == '\0') cls.pop_back();
    return raw.substr(0, nul) + "." + cls;
}

bool Desktop::HasState(Window window, const char* state) const {
    const std::vector<Atom> states = AtomProperty(window, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

bool Desktop::Exists(Window window) const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) != 0;
}

bool Desktop::Viewable(Window window) const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<Window> Desktop::ClientWindows() const {
    const Atom wmState = atom("WM_STATE");
    std::vector<Window> clients;
    // A client carries WM_STATE under a window manager; without one, the root's mapped
    // children that are not override-redirect are the clients.
    std::function<void(Window, int)> visit = [&](Window parent, int depth) {
        Window rootReturn, parentReturn;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, parent, &rootReturn, &parentReturn, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) {
            const Window w = children[i];
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, w, &a) || a.map_state != IsViewable) continue;
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            const bool hasState =
                XGetWindowProperty(display_, w, wmState, 0, 0, False, AnyPropertyType, &type,
                                   &format, &n, &after, &data) == Success &&
                type != None;
            if (data) XFree(data);
            if (hasState || (wm_ == Wm::Bare && depth == 0 && !a.override_redirect))
                clients.push_back(w);
            else if (depth < 3)
                visit(w, depth + 1);
        }
        if (children) XFree(children);
    };
    visit(root(), 0);
    return clients;
}

std::vector<Window> Desktop::WindowsOf(pid_t pid) const {
    std::vector<Window> mine;
    for (Window w : ClientWindows()) {
        const std::vector<long> p = CardinalProperty(w, "_NET_WM_PID");
        if (!p.empty() && p[0] == pid) mine.push_back(w);
    }
    std::sort(mine.begin(), mine.end());
    return mine;
}

Rect Desktop::Geometry(Window window) const {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a)) return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

Rect Desktop::FrameGeometry(Window window) const {
    Rect r = Geometry(window);
    const std::vector<long> e = CardinalProperty(window, "_NET_FRAME_EXTENTS");
    if (e.size() == 4) {  // left, right, top, bottom
        r.x -= static_cast<int>(e[0]);
        r.y -= static_cast<int>(e[2]);
        r.width += static_cast<int>(e[0] + e[1]);
        r.height += static_cast<int>(e[2] + e[3]);
    }
    return r;
}

Window Desktop::ActiveWindow() const {
    const std::vector<Window> active = WindowProperty(root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? None : active[0];
}

Window Desktop::ClientOf(Window window) const {
    if (window == None || window == PointerRoot) return None;
    const std::vector<Window> clients = ClientWindows();
    for (Window w = window; w != None;) {
        if (std::find(clients.begin(), clients.end(), w) != clients.end()) return w;
        Window rootReturn, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, w, &rootReturn, &parent, &children, &count)) return None;
        if (children) XFree(children);
        if (parent == rootReturn) {
            // A frame: its client is somewhere below it.
            for (Window c : clients) {
                for (Window up = c; up != None && up != rootReturn;) {
                    if (up == w) return c;
                    Window r2, p2 = None;
                    Window* ch = nullptr;
                    unsigned int n = 0;
                    if (!XQueryTree(display_, up, &r2, &p2, &ch, &n)) break;
                    if (ch) XFree(ch);
                    up = p2;
                }
            }
            return None;
        }
        w = parent;
    }
    return None;
}

Window Desktop::FocusedWindow() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return ClientOf(focus);
}

std::vector<Window> Desktop::Stacking() const {
    if (wm_ == Wm::Openbox) return WindowProperty(root(), "_NET_CLIENT_LIST_STACKING");
    std::vector<Window> order;
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, root(), &rootReturn, &parent, &children, &count)) {
        const std::vector<Window> clients = ClientWindows();
        for (unsigned int i = 0; i < count; ++i)
            if (std::find(clients.begin(), clients.end(), children[i]) != clients.end())
                order.push_back(children[i]);
        if (children) XFree(children);
    }
    return order;
}

Desktop::Picture Desktop::Grab(const Rect& area) const {
    Picture picture{area, {}};
    XImage* image = XGetImage(display_, root(), area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    picture.pixels.resize(static_cast<std::size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * area.width + x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

void Desktop::SaveScreenshot(const fs::path& path) const {
    if (!ExecutableOnPath("import")) return;
    Process shot({"import", "-window", "root", path.string()},
                 Changed(CurrentEnvironment(), {"DISPLAY=" + name_}));
    shot.Wait();
}

void Desktop::Sync() const {
    XSync(display_, False);
}

namespace {

KeyCode CodeOf(Display* display, const char* keysym) {
    const KeySym sym = XStringToKeysym(keysym);
    if (sym == NoSymbol) throw std::runtime_error(std::string("no keysym ") + keysym);
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (!code) throw std::runtime_error(std::string("no keycode for ") + keysym);
    return code;
}

}  // namespace

void Desktop::KeyDown(const char* keysym) {
    XTestFakeKeyEvent(display_, CodeOf(display_, keysym), True, CurrentTime);
    Sync();
}

void Desktop::KeyUp(const char* keysym) {
    XTestFakeKeyEvent(display_, CodeOf(display_, keysym), False, CurrentTime);
    Sync();
}

void Desktop::Key(const char* keysym, const std::vector<const char*>& modifiers) {
    for (const char* m : modifiers) KeyDown(m);
    KeyDown(keysym);
    KeyUp(keysym);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) KeyUp(*m);
}

void Desktop::MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, 0, x, y, CurrentTime);
    Sync();
}

void Desktop::ButtonDown(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    Sync();
}

void Desktop::ButtonUp(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    Sync();
}

void Desktop::Click(int x, int y, int button) {
    MoveTo(x, y);
    ButtonDown(button);
    ButtonUp(button);
}

void Desktop::Drag(int fromX, int fromY, int toX, int toY, int steps, int button) {
    MoveTo(fromX, fromY);
    ButtonDown(button);
    for (int i = 1; i <= steps; ++i) {
        MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        // Each motion is seen before the next one (the server has processed it).
        Sync();
    }
    ButtonUp(button);
}

bool Desktop::Activate(Window window) {
    if (wm_ == Wm::Openbox) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: the window manager obeys
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    Sync();
    return WaitFor([&] { return FocusedWindow() == window; });
}

bool Desktop::Move(Window window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    Sync();
    return WaitFor([&] {
        const Rect r = Geometry(window);
        return r.x == x && r.y == y;
    });
}

void Desktop::Close(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    Sync();
}

// ---- Kivo ----

Kivo::Kivo(Desktop& desktop, Options options) : desktop_(desktop) {
    home_ = MakeTempDir("home");
    for (const char* sub : {"config", "data", "runtime"}) fs::create_directories(home_ / sub);
    fs::permissions(home_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    if (options.prepare) options.prepare(home_);
    std::vector<std::string> env = Changed(
        CurrentEnvironment(),
        {"DISPLAY=" + desktop.name(), "HOME=" + home_.string(),
         "XDG_CONFIG_HOME=" + (home_ / "config").string(),
         "XDG_DATA_HOME=" + (home_ / "data").string(),
         "XDG_RUNTIME_DIR=" + (home_ / "runtime").string(),
         "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=", "QT_SCALE_FACTOR=",
         "QT_SCREEN_SCALE_FACTORS=", "QT_AUTO_SCREEN_SCALE_FACTOR=", "QT_ENABLE_HIGHDPI_SCALING="});
    env = Changed(std::move(env), options.env);
    if (options.envFor) env = Changed(std::move(env), options.envFor(home_));
    std::vector<std::string> argv{KivoBinary().string()};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    process_ = Process(argv, env, home_ / "output.log");
}

Kivo::~Kivo() {
    process_.Kill();
    std::error_code ignored;
    // Folders a case made unwritable are made writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(home_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(home_, ignored);
}

std::string Kivo::Output() const {
    std::ifstream in(home_ / "output.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Window> Kivo::WaitForWindows(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<Window> windows;
    WaitFor(
        [&] {
            windows = desktop_.WindowsOf(process_.pid());
            return windows.size() >= count;
        },
        timeout);
    return windows.size() >= count ? windows : std::vector<Window>{};
}

std::vector<Window> Kivo::GameWindows() const {
    std::vector<Window> games;
    for (Window w : desktop_.WindowsOf(process_.pid()))
        if (desktop_.Title(w).starts_with("Kivo")) games.push_back(w);
    return games;
}

std::vector<Window> Kivo::WaitForGames(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<Window> games;
    WaitFor(
        [&] {
            games = GameWindows();
            return games.size() >= count;
        },
        timeout);
    return games.size() >= count ? games : std::vector<Window>{};
}

// ---- DesktopTest ----

void DesktopTest::SetUp() {
    desktop_ = std::make_unique<Desktop>(CurrentWm(), screenWidth_, screenHeight_);
}

void DesktopTest::TearDown() {
    if (HasFailure() && desktop_) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kivo-e2e-") + info->test_suite_name() + "-" + info->name() +
                           "-" + WmName(desktop_->wm()) + ".png";
        std::replace(name.begin(), name.end(), '/', '-');
        const fs::path shot = fs::temp_directory_path() / name;
        desktop_->SaveScreenshot(shot);
        std::cerr << "screenshot: " << shot.string() << "\n";
        for (const auto& run : runs_) std::cerr << "kivo output:\n" << run->Output() << "\n";
    }
    runs_.clear();
    desktop_.reset();
}

Kivo& DesktopTest::StartKivo(Kivo::Options options) {
    runs_.push_back(std::make_unique<Kivo>(*desktop_, std::move(options)));
    return *runs_.back();
}

}  // namespace kivo::e2e
