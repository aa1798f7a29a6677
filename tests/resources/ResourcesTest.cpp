#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/Resources.h"

namespace kivo::resources {
namespace {

std::vector<int> ControlIds(const DialogTemplate& dialog) {
    std::vector<int> ids;
    for (const ControlTemplate& c : dialog.controls) ids.push_back(c.id);
    return ids;
}

const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
    for (const ControlTemplate& c : dialog.controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The radio groups as a window host forms them: a group starts at a kGroupStart control and runs
// to the next one; its members are the radio buttons in it.
std::vector<std::vector<int>> RadioGroups(const DialogTemplate& dialog) {
    std::vector<std::vector<int>> groups;
    std::vector<int> current;
    for (const ControlTemplate& c : dialog.controls) {
        if (c.style & kGroupStart) {
            if (!current.empty()) groups.push_back(current);
            current.clear();
        }
        if (c.kind == ControlKind::AutoRadioButton ||
            c.kind == ControlKind::PushLikeAutoRadioButton) {
            current.push_back(c.id);
        }
    }
    if (!current.empty()) groups.push_back(current);
    return groups;
}

void CollectCommands(std::span<const MenuItem> items, std::vector<int>& out) {
    for (const MenuItem& item : items) {
        if (item.id != 0) out.push_back(item.id);
        CollectCommands(item.popup, out);
    }
}

const MenuItem* FindMenuItem(std::span<const MenuItem> items, int id) {
    for (const MenuItem& item : items) {
        if (item.id == id) return &item;
        if (const MenuItem* inner = FindMenuItem(item.popup, id)) return inner;
    }
    return nullptr;
}

struct DialogCase {
    int id;
    const char* caption;
    int cx, cy;
    const char* font;
    int pointSize;
    std::vector<int> controlIds;  // in template order; -1 for unaddressed controls
};

const std::vector<DialogCase>& DialogCases() {
    static const std::vector<DialogCase> cases = {
        {103,
         "About Kivo ...",
         195,
         99,
         "MS Sans Serif",
         8,
         {1, 1005, -1, -1, -1, -1, -1, -1, -1, 1001, 1002, 1030, 1031}},
        {106,
         "Set Number of Molecules ...",
         157,
         76,
         "MS Sans Serif",
         8,
         {1008, 2, 1009, 1006, 1007, 1035, 1036, 1037, 1038}},
        {107, "", 186, 39, "Arial", 12, {-1}},
        {111,
         "Toolbox",
         35,
         127,
         "MS Sans Serif",
         8,
         {1012, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1046, 1047, 1039, 1040, 1045}},
        {117, "Installation complete!", 169, 70, "MS Sans Serif", 8, {1, 2, -1, 1032, 1033, 1034}},
        {118,
         "Set Molecule colours ...",
         175,
         135,
         "MS Sans Serif",
         8,
         {1043, 2, -1, 1040, 1041, 1042, 1044, -1}},
    };
    return cases;
}

TEST(DialogTemplates, EachIsFoundWithItsFrameAndControlsInTemplateOrder) {
    for (const DialogCase& expected : DialogCases()) {
        SCOPED_TRACE(expected.id);
        const DialogTemplate* dialog = FindDialog(expected.id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->id, expected.id);
        EXPECT_STREQ(dialog->caption, expected.caption);
        EXPECT_EQ(dialog->cx, expected.cx);
        EXPECT_EQ(dialog->cy, expected.cy);
        EXPECT_STREQ(dialog->font, expected.font);
        EXPECT_EQ(dialog->pointSize, expected.pointSize);
        EXPECT_EQ(ControlIds(*dialog), expected.controlIds);

        std::set<int> seen;
        for (const ControlTemplate& c : dialog->controls) {
            ASSERT_NE(c.text, nullptr);
            EXPECT_GT(c.cx, 0);
            EXPECT_GT(c.cy, 0);
            // Every control lies inside the dialog.
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.x + c.cx, dialog->cx) << c.id;
            EXPECT_LE(c.y + c.cy, dialog->cy) << c.id;
            if (c.id != kNoControlId) {
                EXPECT_TRUE(seen.insert(c.id).second) << "duplicate " << c.id;
            }
        }
    }
}

TEST(DialogTemplates, UnknownIdsAreNotFound) {
    for (int id : {0, -1, 101, 102, 104, 105, 108, 115, 116, 119, 40001}) {
        EXPECT_EQ(FindDialog(id), nullptr) << id;
    }
    EXPECT_EQ(FindMenu(103), nullptr);
    EXPECT_EQ(FindMenu(0), nullptr);
    EXPECT_EQ(FindAccelerators(102), nullptr);
    EXPECT_EQ(FindAccelerators(0), nullptr);
}

TEST(DialogTemplates, WindowStyles) {
    const std::map<int, std::uint32_t> styles = {
        {103, kDlgCaption | kDlgSysMenu | kDlgModalFrame},
        {106, kDlgCaption | kDlgSysMenu | kDlgModalFrame},
        {107, kDlgVisible | kDlgThinBorder | kDlgCentred | kDlgForeground},
        {111, kDlgVisible | kDlgCaption | kDlgToolWindow},
        {117, kDlgCaption | kDlgSysMenu | kDlgModalFrame | kDlgCentred},
        {118, kDlgCaption | kDlgSysMenu | kDlgModalFrame},
    };
    for (const auto& [id, style] : styles) {
        ASSERT_NE(FindDialog(id), nullptr);
        EXPECT_EQ(FindDialog(id)->style, style) << id;
    }
}

TEST(DialogTemplates, RadioGroups) {
    using Groups = std::vector<std::vector<int>>;
    EXPECT_EQ(RadioGroups(*FindDialog(111)),
              (Groups{{1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1046, 1047}}));
    EXPECT_EQ(RadioGroups(*FindDialog(106)), (Groups{{1035, 1036, 1037}}));
    EXPECT_EQ(RadioGroups(*FindDialog(118)), (Groups{{1040, 1041}}));
    for (int id : {103, 107, 117}) EXPECT_TRUE(RadioGroups(*FindDialog(id)).empty()) << id;
}

struct ControlCase {
    int dialog;
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
    std::uint32_t style;
};

TEST(DialogTemplates, ControlsSpotChecked) {
    const ControlCase cases[] = {
        {103, 1, ControlKind::DefPushButton, "OK", 138, 7, 50, 14, 0},
        {103, 1030, ControlKind::StaticIcon, "115", 151, 53, 20, 20, 0},
        {103, 1031, ControlKind::StaticText, "Click to visit Kivo's website", 140, 74, 45, 17,
         kCentred},
        {103, 1002, ControlKind::StaticText, "", 64, 83, 70, 9, kSunken | kCentred},
        {106, 1006, ControlKind::Edit, "", 7, 24, 40, 14,
         kDigitsOnly | kAutoHScroll | kBorder | kTabStop},
        {106, 1007, ControlKind::AutoCheckBox, "Choose value based on this system", 7, 40, 127, 10,
         kTabStop},
        {106, 1037, ControlKind::AutoRadioButton, "Mixed", 7, 64, 35, 10, 0},
        {106, 1038, ControlKind::StaticText, "Colour of molecules to add (if any):", 7, 54, 109, 8,
         kGroupStart},
        // The toolbox: Pour and Drain are a row below the eight tools, the rest moved down.
        {111, 1012, ControlKind::Edit, "", 1, 83, 32, 12,
         kDigitsOnly | kCentred | kBorder | kTabStop},
        {111, 1017, ControlKind::PushLikeAutoRadioButton, "UP", 17, 17, 16, 16, kCentred},
        {111, 1018, ControlKind::PushLikeAutoRadioButton, "Line", 1, 1, 16, 16, kCentred},
        {111, 1046, ControlKind::PushLikeAutoRadioButton, "Pour", 1, 65, 16, 16, kCentred},
        {111, 1047, ControlKind::PushLikeAutoRadioButton, "Drain", 17, 65, 16, 16, kCentred},
        {111, 1045, ControlKind::AutoCheckBox, "Pause", 1, 99, 33, 10, kTabStop},
        {111, 1039, ControlKind::AutoCheckBox, "Dens", 1, 108, 32, 10, kTabStop | kGroupStart},
        {111, 1040, ControlKind::AutoCheckBox, "Filter", 1, 117, 31, 10, kTabStop},
        {117, 1034, ControlKind::AutoCheckBox, "Play game now!", 7, 53, 66, 10, 0},
        {118, 1042, ControlKind::StaticFrame, "", 7, 27, 108, 99, kNotify | kGroupStart},
        {118, 1044, ControlKind::PushButton, "Default", 118, 114, 50, 14, kTabStop},
    };
    for (const ControlCase& e : cases) {
        SCOPED_TRACE(std::to_string(e.dialog) + "/" + std::to_string(e.id));
        const ControlTemplate* c = FindControl(*FindDialog(e.dialog), e.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, e.kind);
        EXPECT_STREQ(c->text, e.text);
        EXPECT_EQ(c->x, e.x);
        EXPECT_EQ(c->y, e.y);
        EXPECT_EQ(c->cx, e.cx);
        EXPECT_EQ(c->cy, e.cy);
        EXPECT_EQ(c->style, e.style);
    }
}

TEST(DialogTemplates, LongTextsAndUnaddressedControls) {
    const DialogTemplate& about = *FindDialog(103);
    EXPECT_STREQ(about.controls[2].text, "101");
    EXPECT_EQ(about.controls[2].kind, ControlKind::StaticIcon);
    EXPECT_EQ(about.controls[2].style, kRealSizeImage);
    EXPECT_STREQ(about.controls[4].text, "Purpose:");
    EXPECT_EQ(about.controls[4].style, kRightAligned);
    EXPECT_STREQ(about.controls[8].text, "Game based on a cellularly automated fluid");

    const ControlTemplate& notice = FindDialog(107)->controls[0];
    EXPECT_STREQ(notice.text,
                 "Please wait and do not disturb the machine while the game calibrates itself for "
                 "this specific system configuration and screen resolution ...");
    EXPECT_EQ(notice.style, kCentred);
    EXPECT_EQ(notice.x, 7);
    EXPECT_EQ(notice.cx, 172);
    EXPECT_EQ(notice.cy, 25);

    EXPECT_STREQ(FindDialog(117)->controls[2].text,
                 "Kivo is installed. Please choose what you want to do now:");
    EXPECT_STREQ(FindDialog(118)->controls[7].text,
                 "NOTE: This only affects newly added molecules - existing ones retain their "
                 "current colour");
}

// ---- Menu and accelerators ------------------------------------------------------------------

const std::vector<int> kMenuCommands = {
    40016, 40012, 40013, 40041, 40019, 40023, 40032, 40001, 40050, 40051, 40018, 40040, 40003,
    40010, 40011, 40024, 40007, 40008, 40017, 40015, 40020, 40025, 40027, 40014, 40002};

TEST(GameMenu, HoldsEveryCommandOnceInMenuOrder) {
    const MenuTemplate* menu = FindMenu(102);
    ASSERT_NE(menu, nullptr);
    std::vector<int> commands;
    CollectCommands(menu->items, commands);
    EXPECT_EQ(commands, kMenuCommands);
    for (int id : commands) {
        EXPECT_GE(id, 40001);
        // 40032: Examples, 40040: Step One Frame, 40041: Export Picture, 40050/40051: Undo and
        // Redo, numbered after the others.
        EXPECT_LE(id, 40051);
    }
}

TEST(GameMenu, PopupsAndSeparators) {
    const MenuTemplate& menu = *FindMenu(102);
    ASSERT_EQ(menu.items.size(), 5u);
    const char* names[] = {"File", "Edit", "Options", "Preferences", "Help"};
    const std::size_t sizes[] = {9, 2, 9, 2, 3};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(menu.items[i].text, names[i]);
        EXPECT_EQ(menu.items[i].id, 0);
        EXPECT_EQ(menu.items[i].popup.size(), sizes[i]) << names[i];
    }
    const auto isSeparator = [](const MenuItem& item) {
        return (item.flags & kMenuSeparator) != 0 && item.id == 0 && item.popup.empty();
    };
    EXPECT_TRUE(isSeparator(menu.items[0].popup[5]));
    EXPECT_TRUE(isSeparator(menu.items[2].popup[6]));
    EXPECT_TRUE(isSeparator(menu.items[4].popup[1]));

    const MenuItem& expand = menu.items[2].popup[7];
    EXPECT_STREQ(expand.text, "Expand screen area to ...");
    EXPECT_EQ(expand.id, 0);
    ASSERT_EQ(expand.popup.size(), 4u);
    EXPECT_STREQ(expand.popup[0].text, "800x600");
    EXPECT_STREQ(expand.popup[3].text, "1600x1200");

    // "Quick load" is a command item until the game gives it its list of files.
    const MenuItem* quick = FindMenuItem(menu.items, 40023);
    ASSERT_NE(quick, nullptr);
    EXPECT_STREQ(quick->text, "Quick load");
    EXPECT_TRUE(quick->popup.empty());

    for (int id : kMenuCommands) {
        EXPECT_EQ(FindMenuItem(menu.items, id)->flags, 0u) << id;
    }
}

TEST(GameMenu, ItemTexts) {
    const std::map<int, std::string> texts = {
        {40016, "New Game\tCtrl+N"},
        {40001, "Quit\tCtrl+Q"},
        {40010, "Full Screen\tAlt+Enter"},
        {40024, "Filter\tSpace"},
        {40020, "Change no of molecules ...\tCtrl+M"},
        {40025, "Molecule colours ...\tCtrl-P"},
        {40027, "Use GDI Blitting only"},
        {40014, "Contents\tF1"},
        {40002, "About Kivo ..."},
        {40017, "1280x1024"},
        {40040, "Step One Frame\t."},
        {40041, "Export Picture ...\tCtrl+E"},
        {40050, "Undo\tCtrl+Z"},
        {40051, "Redo\tCtrl+Y"},
    };
    for (const auto& [id, text] : texts) {
        const MenuItem* item = FindMenuItem(FindMenu(102)->items, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->text, text);
    }
}

// The shortcut text a menu item shows for an accelerator.
std::string ShortcutText(const Accelerator& a) {
    std::string text;
    if (a.modifiers & kAccelControl) text += "Ctrl+";
    if (a.modifiers & kAccelAlt) text += "Alt+";
    if (a.modifiers & kAccelShift) text += "Shift+";
    switch (a.key) {
        case 0x0D:
            return text + "Enter";
        case 0x20:
            return text + "Space";
        case 0x70:
            return text + "F1";
        case 0xBE:
            return text + ".";
        default:
            return text + static_cast<char>(a.key);
    }
}

TEST(GameAccelerators, ExactTable) {
    const AcceleratorTable* table = FindAccelerators(105);
    ASSERT_NE(table, nullptr);
    struct Row {
        std::uint32_t key, modifiers;
        int command;
    };
    const Row rows[] = {
        {0x44, 0, 40003},
        {0x45, kAccelControl, 40041},
        {0x4C, 0, 40011},
        {0x4C, kAccelControl, 40012},
        {0x4D, kAccelControl, 40020},
        {0x4E, kAccelControl, 40016},
        {0x50, 0, 40018},
        {0x50, kAccelControl, 40025},
        {0x51, kAccelControl, 40001},
        {0x53, kAccelControl, 40013},
        {0x70, 0, 40014},
        {0x0D, kAccelAlt, 40010},
        {0x20, 0, 40024},
        {0xBE, 0, 40040},
        {0x58, kAccelControl, 40019},
        {0x59, kAccelControl, 40051},
        {0x5A, kAccelControl, 40050},
        {0x5A, kAccelControl | kAccelShift, 40051},
    };
    ASSERT_EQ(table->entries.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table->entries[i].key, rows[i].key);
        EXPECT_EQ(table->entries[i].modifiers, rows[i].modifiers);
        EXPECT_EQ(table->entries[i].command, rows[i].command);
    }
}

TEST(GameAccelerators, AgreeWithTheMenu) {
    const AcceleratorTable& table = *FindAccelerators(105);
    const MenuTemplate& menu = *FindMenu(102);
    std::set<std::pair<std::uint32_t, std::uint32_t>> keys;
    for (const Accelerator& a : table.entries) {
        SCOPED_TRACE(a.command);
        EXPECT_TRUE(keys.insert({a.key, a.modifiers}).second) << "key bound twice";
        const MenuItem* item = FindMenuItem(menu.items, a.command);
        ASSERT_NE(item, nullptr) << "not a menu command";
        // The item shows a key of its command after its tab ("Ctrl-P" is written with a
        // hyphen): this one, or for a command with two keys (Redo) the other one.
        const char* tab = std::strchr(item->text, '\t');
        ASSERT_NE(tab, nullptr);
        std::string shown = tab + 1;
        std::replace(shown.begin(), shown.end(), '-', '+');
        EXPECT_TRUE(std::any_of(table.entries.begin(), table.entries.end(),
                                [&](const Accelerator& b) {
                                    return b.command == a.command && shown == ShortcutText(b);
                                }))
            << shown;
    }
    // Conversely every shortcut the menu shows has its accelerator.
    std::vector<int> commands;
    CollectCommands(menu.items, commands);
    for (int id : commands) {
        if (!std::strchr(FindMenuItem(menu.items, id)->text, '\t')) continue;
        EXPECT_TRUE(std::any_of(table.entries.begin(), table.entries.end(),
                                [id](const Accelerator& a) { return a.command == id; }))
            << id;
    }
}

}  // namespace
}  // namespace kivo::resources
