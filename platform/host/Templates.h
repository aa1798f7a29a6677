// The shapes of dialog templates, menu templates and accelerator tables: the data a window host
// builds real dialogs, menus and key translations from. The tables themselves belong to the
// program and reach the host through ResourceTables.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace kivo::platform {

enum class ControlKind {
    PushButton,
    DefPushButton,
    AutoCheckBox,
    AutoRadioButton,
    PushLikeAutoRadioButton,  // a radio button drawn as a push button
    Edit,
    StaticText,
    StaticIcon,   // text holds the icon resource id as a decimal string, e.g. "101"
    StaticFrame,  // an empty framed rectangle (a picture frame)
    GroupBox,
};

// Control style notes that change behaviour.
inline constexpr std::uint32_t kTabStop = 0x1;
inline constexpr std::uint32_t kDigitsOnly = 0x2;  // edit: digits only
inline constexpr std::uint32_t kCentred = 0x4;     // text centred (both ways for buttons)
inline constexpr std::uint32_t kBorder = 0x8;
inline constexpr std::uint32_t kAutoHScroll = 0x10;  // edit scrolls horizontally
// Starts a new group: radio buttons from one kGroupStart control up to the next form one radio
// group, so the control after a group's last radio button carries it too.
inline constexpr std::uint32_t kGroupStart = 0x20;
// Static control reports clicks. A static control without it is transparent to the mouse: moves
// and clicks over it go to the dialog itself.
inline constexpr std::uint32_t kNotify = 0x40;
inline constexpr std::uint32_t kSunken = 0x80;
inline constexpr std::uint32_t kRightAligned = 0x100;   // static text aligned to the right
inline constexpr std::uint32_t kRealSizeImage = 0x200;  // static icon shown at its own size

// The id of a control that the program never addresses (a label, a decorative icon).
inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;  // kNoControlId for none
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;  // dialog units
    std::uint32_t style;
};

// Dialog window style notes.
inline constexpr std::uint32_t kDlgVisible = 0x1;
inline constexpr std::uint32_t kDlgCaption = 0x2;
inline constexpr std::uint32_t kDlgSysMenu = 0x4;
inline constexpr std::uint32_t kDlgModalFrame = 0x8;
inline constexpr std::uint32_t kDlgToolWindow = 0x10;
inline constexpr std::uint32_t kDlgCentred = 0x20;  // centred on the screen
inline constexpr std::uint32_t kDlgThinBorder = 0x40;
inline constexpr std::uint32_t kDlgForeground = 0x80;  // brought to the foreground on creation
// A modal dialog is shown whether or not it has kDlgVisible; a modeless one without it stays
// hidden until it is shown.

struct DialogTemplate {
    int id;
    const char* caption;  // "" for none
    int cx, cy;           // dialog units
    std::uint32_t style;
    const char* font;
    int pointSize;
    std::span<const ControlTemplate> controls;  // in template order
};

// Menu item flags.
inline constexpr std::uint32_t kMenuSeparator = 0x1;
inline constexpr std::uint32_t kMenuChecked = 0x2;
inline constexpr std::uint32_t kMenuGrayed = 0x4;

struct MenuItem {
    const char* text;  // with "&" marking the mnemonic and "\t" before the shortcut text
    int id;            // command id; 0 for a popup or separator
    std::uint32_t flags;
    std::span<const MenuItem> popup;  // the submenu's items, empty for a command
};

struct MenuTemplate {
    int id;
    std::span<const MenuItem> items;  // the menu bar's popups
};

// Accelerator modifiers; keys are virtual-key codes of the original platform (VK_*).
inline constexpr std::uint32_t kAccelControl = 0x1;
inline constexpr std::uint32_t kAccelShift = 0x2;
inline constexpr std::uint32_t kAccelAlt = 0x4;

struct Accelerator {
    std::uint32_t key;
    std::uint32_t modifiers;
    int command;
};

struct AcceleratorTable {
    int id;
    std::span<const Accelerator> entries;
};

// A cursor's image and its hot spot (the pixel that points).
struct CursorImage {
    const char* image;
    int hotX;
    int hotY;
};

// The program's lookups by resource id; each answers null when there is no such resource.
// Icons and cursors are named by the base name of their images, which a backend embeds
// ("kivo" for kivo-16.png, kivo-32.png ...).
struct ResourceTables {
    std::function<const DialogTemplate*(int)> dialog;
    std::function<const MenuTemplate*(int)> menu;
    std::function<const AcceleratorTable*(int)> accelerators;
    std::function<const char*(int)> icon;
    std::function<const CursorImage*(int)> cursor;
    int programIcon = 0;  // the icon of windows and boxes without one of their own
};

}  // namespace kivo::platform
