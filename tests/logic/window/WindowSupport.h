// Shared pieces of the window logic tests: a running game in its window on the run's host,
// driven as the host delivers the player's input (menu items and shortcuts as the commands they
// become, toolbox clicks and typing on its controls, the mouse and keys as the messages the host
// posts), looks at its picture, toolbox and menus through the host, and a reference playfield
// for what the tools paint.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GameTable.h"
#include "game/Game.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/host/Templates.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/memory/MemorySettings.h"
#include "resources/Ids.h"
#include "surface/PixelSurface.h"
#include "tests/support/HostControls.h"
#include "tests/support/HostDriving.h"
#include "tests/support/HostLooks.h"
#include "tests/support/HostRun.h"
#include "tests/support/ScratchPlayfield.h"
#include "tests/support/TableGame.h"
#include "tests/support/TableRun.h"
#include "tools/ToolDriver.h"

namespace kivo::test {

// A point of the playfield's client area (or of a picture).
struct Spot {
    int px = 0;
    int py = 0;
    int x() const { return px; }
    int y() const { return py; }
    bool operator==(const Spot&) const = default;
};

// The player's hand: mouse buttons, modifier keys, what a mouse or key event does.
enum Buttons : unsigned { NoButton = 0, LeftButton = 1, RightButton = 2, MiddleButton = 4 };
enum Mods : unsigned { NoMods = 0, Shift = 1, Ctrl = 2, Alt = 4 };
enum class MouseAct { Press, Move, Release };
enum class KeyAct { Down, Up };

// The white pixels of a picture inside the playfield's frame, one per surface pixel (a
// double-size picture is sampled at every second pixel).
inline PixelSet WhiteInside(const Picture& picture, int scale = 1) {
    PixelSet white;
    const int width = picture.width() / scale, height = picture.height() / scale;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            if ((picture.pixel(x * scale, y * scale) & 0xFFFFFF) == 0xFFFFFF) white.insert({x, y});
    return white;
}

// A menu item as a test looks at it: its check, whether it is offered, its text, its submenu.
class MenuItemView;

// A menu (a popup of the bar, a submenu, the context menu) of a game's window.
class MenuView {
  public:
    MenuView() = default;
    MenuView(std::nullptr_t) {}
    MenuView(platform::MenuHandle menu, platform::WindowHandle window)
        : menu_(menu), window_(window) {}

    const MenuView* operator->() const { return this; }
    explicit operator bool() const { return menu_ != 0 && RunHost().IsMenu(menu_); }
    bool operator==(std::nullptr_t) const { return !*this; }
    platform::MenuHandle Handle() const { return menu_; }

    inline std::vector<MenuItemView> actions() const;
    // The player opens the menu: its window is told first (WM_INITMENU), as it is before any
    // popup of the bar shows, and brings its checks up to date.
    void popup(Spot = {}) const { RunHost().PostMessage(window_, platform::WM_INITMENU, menu_, 0); }
    // Shown as a popup of its own (the context menu), and closed choosing nothing.
    bool isVisible() const { return MenuShown(menu_); }
    void hide() const { DismissMenu(menu_); }

  private:
    platform::MenuHandle menu_ = 0;
    platform::WindowHandle window_ = platform::kNoWindow;
};

class MenuItemView {
  public:
    MenuItemView() = default;
    MenuItemView(platform::MenuHandle menu, int position, platform::WindowHandle window)
        : menu_(menu), position_(position), window_(window) {}

    const MenuItemView* operator->() const { return this; }
    explicit operator bool() const { return Info().has_value(); }
    bool operator==(std::nullptr_t) const { return !*this; }

    bool isChecked() const { return Info() && (Info()->flags & platform::MF_CHECKED) != 0; }
    bool isEnabled() const { return Info() && (Info()->flags & platform::MF_GRAYED) == 0; }
    std::string text() const { return Info() ? PlainMenuText(Info()->text) : std::string(); }
    int id() const { return Info() ? Info()->id : 0; }
    MenuView menu() const { return MenuView(Info() ? Info()->submenu : 0, window_); }
    // Chosen by the player: its command reaches the window (notification 0).
    void trigger() const { ChooseMenuItem(window_, id()); }

  private:
    std::optional<platform::MenuItemInfo> Info() const {
        platform::MenuItemInfo info;
        if (!RunHost().GetMenuItemInfo(menu_, position_, &info)) return std::nullopt;
        return info;
    }
    platform::MenuHandle menu_ = 0;
    int position_ = 0;
    platform::WindowHandle window_ = platform::kNoWindow;
};

inline std::vector<MenuItemView> MenuView::actions() const {
    std::vector<MenuItemView> items;
    const int count = RunHost().GetMenuItemCount(menu_);
    for (int i = 0; i < count; ++i) items.emplace_back(menu_, i, window_);
    return items;
}

// The first item of a menu whose text starts with prefix (an empty view when there is none).
inline MenuItemView ActionWithText(const MenuView& menu, const std::string& prefix) {
    if (!menu) return {};
    for (const MenuItemView& a : menu.actions())
        if (a.text().rfind(prefix, 0) == 0) return a;
    return {};
}

// One running game in its window, driven as the host delivers the player's input.
class WindowGame : public TableGame<WindowGame> {
  public:
    WindowGame() {
        EXPECT_TRUE(PumpUntil([this] {
            return FramesShown() > 0 && ClientSize() == PictureSize{640, 480};
        }));
        // Away from the screen's left edge, where the toolbox fits beside the window.
        RunHost().MoveWindow(game->Window, 400, 100);
        EXPECT_TRUE(PumpUntil([this] {
            const platform::Point origin = RunHost().ClientToScreen(game->Window, {0, 0});
            return RunHost().GetWindowRect(game->Toolbox).right == origin.x && origin.x >= 400;
        }));
        EXPECT_TRUE(GuiCatchUp());
    }
    ControlView Control(int id) const { return ControlView(game->Toolbox, id); }
    ControlView Button(int id) const { return Control(id); }
    ControlView SizeBox() const { return Control(control::toolbox::kSizeBox); }
    std::string SizeText() const { return SizeBox() ? SizeBox()->text() : std::string(); }

    PictureSize ClientSize() const {
        const platform::Rect r = RunHost().GetClientRect(game->Window);
        return {r.right - r.left, r.bottom - r.top};
    }
    Picture Image() const { return LatestPicture(game->Window); }
    std::uint64_t FramesShown() const { return kivo::test::FramesShown(game->Window); }

    // A mouse message at a client position, as the host posts it.
    void Mouse(MouseAct type, Spot at, unsigned button, unsigned held, unsigned mods = NoMods) {
        std::uint32_t message = platform::WM_MOUSEMOVE;
        if (type != MouseAct::Move) {
            const bool down = type == MouseAct::Press;
            if (button == LeftButton)
                message = down ? platform::WM_LBUTTONDOWN : platform::WM_LBUTTONUP;
            else if (button == RightButton)
                message = down ? platform::WM_RBUTTONDOWN : platform::WM_RBUTTONUP;
            else
                message = down ? platform::WM_MBUTTONDOWN : platform::WM_MBUTTONUP;
        }
        std::uintptr_t keys = 0;
        if (held & LeftButton) keys |= platform::MK_LBUTTON;
        if (held & RightButton) keys |= platform::MK_RBUTTON;
        if (held & MiddleButton) keys |= platform::MK_MBUTTON;
        if (mods & Shift) keys |= platform::MK_SHIFT;
        if (mods & Ctrl) keys |= platform::MK_CONTROL;
        MouseAt(game->Window, message, keys, {at.x(), at.y()});
    }
    // A press at the first point, moves through the others and the release at the last.
    // Each event is handled before the next is sent: the queue folds a move into a move still
    // waiting, as it does for a fast pointer.
    void Drag(const std::vector<Spot>& points, unsigned button = LeftButton,
              unsigned mods = NoMods) {
        Mouse(MouseAct::Press, points.front(), button, button, mods);
        EXPECT_TRUE(Reached(points.front()));
        for (std::size_t i = 1; i < points.size(); ++i) {
            Mouse(MouseAct::Move, points[i], NoButton, button, mods);
            EXPECT_TRUE(Reached(points[i]));
        }
        Mouse(MouseAct::Release, points.back(), button, NoButton, mods);
    }
    // A key going down or up in the game window (or in a toolbox control), as the host delivers
    // it: a key of the accelerator table becomes its command for the window it was pressed in.
    void Key(KeyAct type, std::uint32_t vk, bool repeat = false, unsigned mods = NoMods,
             const ControlView& to = {}) {
        if (!game || !RunHost().IsWindow(game->Window)) return;  // a command may close the game
        unsigned modifiers = 0;
        if (mods & Ctrl) modifiers |= platform::kAccelControl;
        if (mods & Shift) modifiers |= platform::kAccelShift;
        if (mods & Alt) modifiers |= platform::kAccelAlt;
        const platform::WindowHandle target = to ? to.Handle() : game->Window;
        if (to && type == KeyAct::Down) RunHost().SetFocus(target);
        PressKey(target, vk, modifiers, type == KeyAct::Down, repeat);
    }
    void Tap(std::uint32_t vk, unsigned mods = NoMods, const ControlView& to = {}) {
        Key(KeyAct::Down, vk, false, mods, to);
        Key(KeyAct::Up, vk, false, mods, to);
    }
    // A click on a toolbox button, as the player's.
    void Click(int id) {
        ASSERT_TRUE(Button(id)) << id;
        Button(id)->click();
    }

    // The pointer moved without a button to a client position (TableGame::Settle).
    void MoveTo(int x, int y) { Mouse(MouseAct::Move, Spot{x, y}, NoButton, NoButton); }

    // The menu bar's popup at index (0 File, 1 Edit ... 4 Help).
    MenuView Popup(int index) const {
        const platform::MenuHandle bar = RunHost().GetMenu(game->Window);
        return MenuView(bar ? RunHost().GetSubMenu(bar, index) : 0, game->Window);
    }
    // Opens the popup as the player does, chooses the item (in the submenu when given) and
    // closes it.
    void Choose(int popup, const std::string& item, const std::string& subItem = {}) {
        const MenuView menu = Popup(popup);
        ASSERT_TRUE(menu);
        menu->popup();
        MenuItemView a = ActionWithText(menu, item);
        ASSERT_TRUE(a) << item;
        if (!subItem.empty()) a = ActionWithText(a->menu(), subItem);
        ASSERT_TRUE(a) << subItem;
        a->trigger();
        menu->hide();
    }
};

}  // namespace kivo::test
