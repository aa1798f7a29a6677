// What the memory window host shows of its windows, and the player's hand on them, for the
// logic tests: pictures read from the host's memory, windows found among its records, and the
// user's input calls of the host's model.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Gdi.h"
#include "platform/memory/MemoryWindowHost.h"
#include "tests/support/HostLooks.h"
#include "tests/support/HostRun.h"

namespace kivo::test {
namespace {

platform::MemoryWindowHost& Memory() {
    return static_cast<platform::MemoryWindowHost&>(RunHost());
}

// The helpers waiting for a window to show, and whether the run asks them to stop.
std::vector<std::thread>& Watchers() {
    static std::vector<std::thread> watchers;
    return watchers;
}
std::atomic<bool>& StopWatching() {
    static std::atomic<bool> stop{false};
    return stop;
}

}  // namespace

Picture LatestPicture(platform::WindowHandle window) {
    Picture picture;
    if (!Memory().IsWindow(window)) return picture;
    const platform::MemoryPicture shot = Memory().PictureOf(window);
    // Nothing has been presented into a window before its first frame.
    if (shot.frames == 0 || shot.width <= 0 || shot.height <= 0) return picture;
    picture.w = shot.width;
    picture.h = shot.height;
    picture.pixels.reserve(shot.pixels.size());
    for (const platform::Colour c : shot.pixels)
        picture.pixels.push_back(std::uint32_t{platform::RedOf(c)} << 16 |
                                 std::uint32_t{platform::GreenOf(c)} << 8 | platform::BlueOf(c));
    return picture;
}

std::uint64_t FramesShown(platform::WindowHandle window) {
    return Memory().FramesShown(window);
}

bool WindowShown(platform::WindowHandle window) {
    return Memory().IsWindow(window) && Memory().IsVisible(window);
}

platform::WindowHandle VisibleWindowTitled(const std::string& title) {
    const std::vector<platform::WindowHandle> windows = Memory().Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (Memory().IsVisible(*it) && Memory().GetWindowText(*it) == title) return *it;
    return platform::kNoWindow;
}

int VisibleWindowsTitled(const std::string& title) {
    int n = 0;
    for (const platform::WindowHandle w : Memory().Windows())
        n += Memory().IsVisible(w) && Memory().GetWindowText(w) == title ? 1 : 0;
    return n;
}

std::optional<platform::Rect> CursorClip() {
    return Memory().CursorClip();
}

platform::Rect HintArea(platform::WindowHandle) {
    return {};  // a window in memory shows its frames as they are
}

bool ClickControl(platform::WindowHandle dialog, int control) {
    auto& host = Memory();
    if (host.ClickControl(dialog, control)) return true;
    // A control that takes no click of its own (a plain picture or text) passes the press and
    // the release at its middle on to its dialog.
    const platform::WindowHandle c = host.GetDlgItem(dialog, control);
    if (!c) return false;
    const platform::Rect r = host.GetWindowRect(c);
    const platform::Point middle{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
    return host.UserMouse(c, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, middle) &&
           host.UserMouse(c, platform::WM_LBUTTONUP, 0, middle);
}

bool TypeInto(platform::WindowHandle dialog, int control, const std::string& text) {
    return Memory().TypeInto(dialog, control, text);
}

bool PressKeyIn(platform::WindowHandle dialog, int control, std::uint32_t vk) {
    auto& host = Memory();
    const platform::WindowHandle target = control ? host.GetDlgItem(dialog, control) : dialog;
    if (!target) return false;
    if (control) host.SetFocus(target);
    return host.PressKey(target, vk);
}

bool PressKey(platform::WindowHandle window, std::uint32_t vk, unsigned modifiers, bool down,
              bool repeat) {
    return Memory().UserKey(window, vk, modifiers, !down, repeat);
}

bool ClickControlAt(platform::WindowHandle dialog, int control, platform::Point at) {
    auto& host = Memory();
    const platform::WindowHandle c = host.GetDlgItem(dialog, control);
    if (!c) return false;
    // The pointer there first (a move over the dialog), then the press on the control.
    const platform::Rect controlRect = host.GetWindowRect(c);
    const platform::Rect dialogRect = host.GetWindowRect(dialog);
    const platform::Point inDialog{controlRect.left + at.x - dialogRect.left,
                                   controlRect.top + at.y - dialogRect.top};
    host.UserMouse(dialog, platform::WM_MOUSEMOVE, 0, inDialog);
    return host.UserClick(c);
}

platform::Point ControlSize(platform::WindowHandle dialog, int control) {
    const platform::Rect r = Memory().GetWindowRect(Memory().GetDlgItem(dialog, control));
    return {r.right - r.left, r.bottom - r.top};
}

bool CloseByPlayer(platform::WindowHandle window) {
    return Memory().CloseWindow(window);
}

std::string ToolTipOf(platform::WindowHandle window) {
    return Memory().ToolTipOf(window);
}

bool MenuShown(platform::MenuHandle menu) {
    const auto popup = Memory().LastPopup();
    return popup && popup->menu == menu;
}

void DismissMenu(platform::MenuHandle) {
    // A popup in memory covers nothing and waits for nobody: there is nothing to close.
}

bool ChooseMenuItem(platform::WindowHandle window, int command) {
    return Memory().ChooseMenuCommand(window, command);
}

bool DropFiles(platform::WindowHandle window, const std::vector<std::string>& paths) {
    return Memory().UserDrop(window, paths);
}

bool MouseAt(platform::WindowHandle window, std::uint32_t message, std::uintptr_t keys,
             platform::Point client) {
    return Memory().UserMouse(window, message, keys, client);
}

void OnceShown(const std::string& title, std::function<void(platform::WindowHandle)> act) {
    StopWatching() = false;
    Watchers().emplace_back([title, act] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!StopWatching() && std::chrono::steady_clock::now() < end) {
            if (const platform::WindowHandle window = VisibleWindowTitled(title)) {
                act(window);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

void FinishHostLooks() {
    StopWatching() = true;
    for (std::thread& t : Watchers())
        if (t.joinable()) t.join();
    Watchers().clear();
}

}  // namespace kivo::test
