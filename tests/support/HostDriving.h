// Driving a game through the window host's interface alone, on whichever host a test program
// installed: menu items read by position or command, commands posted as a menu sends them, and
// what the host was asked (message boxes, shell opens) read back from its answers. Nothing here
// knows a backend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Messages.h"
#include "platform/Types.h"
#include "platform/WindowHost.h"

namespace kivo::test {

// A menu item's text as the player reads it: without the mnemonic's '&' and the shortcut after
// the tab.
inline std::string PlainMenuText(const std::string& text) {
    std::string plain;
    for (const char c : text) {
        if (c == '\t') break;
        if (c != '&') plain.push_back(c);
    }
    return plain;
}

// The item with this command id in the popups of a menu bar (one level down).
inline std::optional<platform::MenuItemInfo> MenuItemWithId(platform::MenuHandle bar, int id) {
    auto& host = platform::Host();
    const int popups = host.GetMenuItemCount(bar);
    for (int p = 0; p < popups; ++p) {
        const platform::MenuHandle popup = host.GetSubMenu(bar, p);
        for (int i = 0; i < host.GetMenuItemCount(popup); ++i) {
            platform::MenuItemInfo info;
            if (host.GetMenuItemInfo(popup, i, &info) && info.id == id) return info;
        }
    }
    return std::nullopt;
}

// The check mark of a menu item found by command id in the popups of a menu bar.
inline std::optional<bool> MenuChecked(platform::MenuHandle bar, int id) {
    const auto info = MenuItemWithId(bar, id);
    if (!info) return std::nullopt;
    return (info->flags & platform::MF_CHECKED) != 0;
}

// The items of a menu: (id, text).
inline std::vector<std::pair<int, std::string>> MenuItems(platform::MenuHandle menu) {
    std::vector<std::pair<int, std::string>> items;
    auto& host = platform::Host();
    for (int i = 0; i < host.GetMenuItemCount(menu); ++i) {
        platform::MenuItemInfo info;
        if (host.GetMenuItemInfo(menu, i, &info)) items.emplace_back(info.id, info.text);
    }
    return items;
}

// A command to a window, as a menu click (notification 0) or an accelerator (1) sends it.
inline bool PostCommand(platform::WindowHandle window, int id, std::uint32_t notification = 0) {
    return platform::Host().PostMessage(
        window, platform::WM_COMMAND,
        platform::MakeWParam(static_cast<std::uint32_t>(id), notification), 0);
}

// What the answers saw of message boxes with this caption, in order.
inline std::vector<std::string> BoxTexts(const std::string& caption) {
    std::vector<std::string> texts;
    for (const auto& asked : platform::Host().Answers().History())
        if (asked.kind == platform::AutoAnswers::Asked::Kind::MessageBox &&
            asked.caption == caption)
            texts.push_back(asked.text);
    return texts;
}

// What the desktop was asked to open, in order.
inline std::vector<std::string> ShellTargets() {
    std::vector<std::string> targets;
    for (const auto& asked : platform::Host().Answers().History())
        if (asked.kind == platform::AutoAnswers::Asked::Kind::ShellOpen)
            targets.push_back(asked.text);
    return targets;
}

}  // namespace kivo::test
