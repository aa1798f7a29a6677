#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/Ids.h"
#include "resources/Resources.h"

namespace kivo::resources {
namespace {

namespace about = control::about;
namespace count = control::count;
namespace toolbox = control::toolbox;
namespace install = control::install;
namespace colours = control::colours;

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
        {resources::kAboutDialog,
         "About Kivo ...",
         195,
         99,
         "MS Sans Serif",
         8,
         {about::kOk, about::kHelpButton, -1, -1, -1, -1, -1, -1, -1, about::kVersionText,
          about::kDateText, about::kLinkIcon, about::kLinkText}},
        {resources::kCountDialog,
         "Set Number of Molecules ...",
         157,
         76,
         "MS Sans Serif",
         8,
         {count::kOk, count::kCancel, count::kNumberLabel, count::kNumberEdit, count::kCalibrateBox,
          count::kNormalRadio, count::kLightRadio, count::kMixedRadio, count::kKindLabel}},
        {resources::kCalibrationNotice, "", 186, 39, "Arial", 12, {-1}},
        {resources::kToolboxDialog,
         "Toolbox",
         35,
         127,
         "MS Sans Serif",
         8,
         {toolbox::kSizeBox, toolbox::kCap, toolbox::kLeftPump, toolbox::kRightPump,
          toolbox::kUpPump, toolbox::kLine, toolbox::kFilter, toolbox::kNormalFilter,
          toolbox::kLightFilter, toolbox::kPour, toolbox::kDrain, toolbox::kDensBox,
          toolbox::kFilterBox, toolbox::kPauseBox}},
        {resources::kInstallDialog,
         "Installation complete!",
         169,
         70,
         "MS Sans Serif",
         8,
         {install::kOk, install::kCancel, -1, install::kStartMenuBox, install::kDesktopBox,
          install::kPlayNowBox}},
        {resources::kColoursDialog,
         "Set Molecule colours ...",
         175,
         135,
         "MS Sans Serif",
         8,
         {colours::kOk, colours::kCancel, -1, colours::kNormalRadio, colours::kLightRadio,
          colours::kPictureFrame, colours::kDefaultButton, -1}},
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
    for (int id : {0, -1, resources::kProgramIcon, resources::kGameMenu, 104,
                   resources::kAccelerators, 108, resources::kLinkIcon, 116, 119, command::kQuit}) {
        EXPECT_EQ(FindDialog(id), nullptr) << id;
    }
    EXPECT_EQ(FindMenu(resources::kAboutDialog), nullptr);
    EXPECT_EQ(FindMenu(0), nullptr);
    EXPECT_EQ(FindAccelerators(resources::kGameMenu), nullptr);
    EXPECT_EQ(FindAccelerators(0), nullptr);
}

TEST(DialogTemplates, WindowStyles) {
    const std::map<int, std::uint32_t> styles = {
        {resources::kAboutDialog, kDlgCaption | kDlgSysMenu | kDlgModalFrame},
        {resources::kCountDialog, kDlgCaption | kDlgSysMenu | kDlgModalFrame},
        {resources::kCalibrationNotice,
         kDlgVisible | kDlgThinBorder | kDlgCentred | kDlgForeground},
        {resources::kToolboxDialog, kDlgVisible | kDlgCaption | kDlgToolWindow},
        {resources::kInstallDialog, kDlgCaption | kDlgSysMenu | kDlgModalFrame | kDlgCentred},
        {resources::kColoursDialog, kDlgCaption | kDlgSysMenu | kDlgModalFrame},
    };
    for (const auto& [id, style] : styles) {
        ASSERT_NE(FindDialog(id), nullptr);
        EXPECT_EQ(FindDialog(id)->style, style) << id;
    }
}

TEST(DialogTemplates, RadioGroups) {
    using Groups = std::vector<std::vector<int>>;
    EXPECT_EQ(RadioGroups(*FindDialog(resources::kToolboxDialog)),
              (Groups{{toolbox::kCap, toolbox::kLeftPump, toolbox::kRightPump, toolbox::kUpPump,
                       toolbox::kLine, toolbox::kFilter, toolbox::kNormalFilter,
                       toolbox::kLightFilter, toolbox::kPour, toolbox::kDrain}}));
    EXPECT_EQ(RadioGroups(*FindDialog(resources::kCountDialog)),
              (Groups{{count::kNormalRadio, count::kLightRadio, count::kMixedRadio}}));
    EXPECT_EQ(RadioGroups(*FindDialog(resources::kColoursDialog)),
              (Groups{{colours::kNormalRadio, colours::kLightRadio}}));
    for (int id :
         {resources::kAboutDialog, resources::kCalibrationNotice, resources::kInstallDialog})
        EXPECT_TRUE(RadioGroups(*FindDialog(id)).empty()) << id;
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
        {resources::kAboutDialog, about::kOk, ControlKind::DefPushButton, "OK", 138, 7, 50, 14, 0},
        {resources::kAboutDialog, about::kLinkIcon, ControlKind::StaticIcon, "115", 151, 53, 20, 20,
         0},
        {resources::kAboutDialog, about::kLinkText, ControlKind::StaticText,
         "Click to visit Kivo's website", 140, 74, 45, 17, kCentred},
        {resources::kAboutDialog, about::kDateText, ControlKind::StaticText, "", 64, 83, 70, 9,
         kSunken | kCentred},
        {resources::kCountDialog, count::kNumberEdit, ControlKind::Edit, "", 7, 24, 40, 14,
         kDigitsOnly | kAutoHScroll | kBorder | kTabStop},
        {resources::kCountDialog, count::kCalibrateBox, ControlKind::AutoCheckBox,
         "Choose value based on this system", 7, 40, 127, 10, kTabStop},
        {resources::kCountDialog, count::kMixedRadio, ControlKind::AutoRadioButton, "Mixed", 7, 64,
         35, 10, 0},
        {resources::kCountDialog, count::kKindLabel, ControlKind::StaticText,
         "Colour of molecules to add (if any):", 7, 54, 109, 8, kGroupStart},
        // The toolbox: Pour and Drain are a row below the eight tools, the rest moved down.
        {resources::kToolboxDialog, toolbox::kSizeBox, ControlKind::Edit, "", 1, 83, 32, 12,
         kDigitsOnly | kCentred | kBorder | kTabStop},
        {resources::kToolboxDialog, toolbox::kUpPump, ControlKind::PushLikeAutoRadioButton, "UP",
         17, 17, 16, 16, kCentred},
        {resources::kToolboxDialog, toolbox::kLine, ControlKind::PushLikeAutoRadioButton, "Line", 1,
         1, 16, 16, kCentred},
        {resources::kToolboxDialog, toolbox::kPour, ControlKind::PushLikeAutoRadioButton, "Pour", 1,
         65, 16, 16, kCentred},
        {resources::kToolboxDialog, toolbox::kDrain, ControlKind::PushLikeAutoRadioButton, "Drain",
         17, 65, 16, 16, kCentred},
        {resources::kToolboxDialog, toolbox::kPauseBox, ControlKind::AutoCheckBox, "Pause", 1, 99,
         33, 10, kTabStop},
        {resources::kToolboxDialog, toolbox::kDensBox, ControlKind::AutoCheckBox, "Dens", 1, 108,
         32, 10, kTabStop | kGroupStart},
        {resources::kToolboxDialog, toolbox::kFilterBox, ControlKind::AutoCheckBox, "Filter", 1,
         117, 31, 10, kTabStop},
        {resources::kInstallDialog, install::kPlayNowBox, ControlKind::AutoCheckBox,
         "Play game now!", 7, 53, 66, 10, 0},
        {resources::kColoursDialog, colours::kPictureFrame, ControlKind::StaticFrame, "", 7, 27,
         108, 99, kNotify | kGroupStart},
        {resources::kColoursDialog, colours::kDefaultButton, ControlKind::PushButton, "Default",
         118, 114, 50, 14, kTabStop},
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
    const DialogTemplate& about = *FindDialog(resources::kAboutDialog);
    EXPECT_STREQ(about.controls[2].text, "101");
    EXPECT_EQ(about.controls[2].kind, ControlKind::StaticIcon);
    EXPECT_EQ(about.controls[2].style, kRealSizeImage);
    EXPECT_STREQ(about.controls[4].text, "Purpose:");
    EXPECT_EQ(about.controls[4].style, kRightAligned);
    EXPECT_STREQ(about.controls[8].text, "Game based on a cellularly automated fluid");

    const ControlTemplate& notice = FindDialog(resources::kCalibrationNotice)->controls[0];
    EXPECT_STREQ(notice.text,
                 "Please wait and do not disturb the machine while the game calibrates itself for "
                 "this specific system configuration and screen resolution ...");
    EXPECT_EQ(notice.style, kCentred);
    EXPECT_EQ(notice.x, 7);
    EXPECT_EQ(notice.cx, 172);
    EXPECT_EQ(notice.cy, 25);

    EXPECT_STREQ(FindDialog(resources::kInstallDialog)->controls[2].text,
                 "Kivo is installed. Please choose what you want to do now:");
    EXPECT_STREQ(FindDialog(resources::kColoursDialog)->controls[7].text,
                 "NOTE: This only affects newly added molecules - existing ones retain their "
                 "current colour");
}

// ---- Menu and accelerators ------------------------------------------------------------------

const std::vector<int> kMenuCommands = {command::kNewGame,
                                        command::kLoadGame,
                                        command::kSaveGame,
                                        command::kExportPicture,
                                        command::kCloseGame,
                                        command::kQuickLoad,
                                        command::kExamples,
                                        command::kQuit,
                                        command::kUndo,
                                        command::kRedo,
                                        command::kPauseGame,
                                        command::kStepOneFrame,
                                        command::kDoubleSize,
                                        command::kFullScreen,
                                        command::kLiquidDensities,
                                        command::kFilter,
                                        command::kExpandTo800x600,
                                        command::kExpandTo1024x768,
                                        command::kExpandTo1280x1024,
                                        command::kExpandTo1600x1200,
                                        command::kChangeMoleculeCount,
                                        command::kMoleculeColours,
                                        command::kGdiBlittingOnly,
                                        command::kHelpContents,
                                        command::kAbout};

TEST(GameMenu, HoldsEveryCommandOnceInMenuOrder) {
    const MenuTemplate* menu = FindMenu(resources::kGameMenu);
    ASSERT_NE(menu, nullptr);
    std::vector<int> commands;
    CollectCommands(menu->items, commands);
    EXPECT_EQ(commands, kMenuCommands);
    // No command falls among the quick-load entries (counting down) or the examples (up).
    for (int id : commands) {
        EXPECT_GT(id, command::kFirstQuickLoad);
        EXPECT_LT(id, command::kFirstExample);
    }
}

TEST(GameMenu, PopupsAndSeparators) {
    const MenuTemplate& menu = *FindMenu(resources::kGameMenu);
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
    const MenuItem* quick = FindMenuItem(menu.items, command::kQuickLoad);
    ASSERT_NE(quick, nullptr);
    EXPECT_STREQ(quick->text, "Quick load");
    EXPECT_TRUE(quick->popup.empty());

    for (int id : kMenuCommands) {
        EXPECT_EQ(FindMenuItem(menu.items, id)->flags, 0u) << id;
    }
}

TEST(GameMenu, ItemTexts) {
    const std::map<int, std::string> texts = {
        {command::kNewGame, "New Game\tCtrl+N"},
        {command::kQuit, "Quit\tCtrl+Q"},
        {command::kFullScreen, "Full Screen\tAlt+Enter"},
        {command::kFilter, "Filter\tSpace"},
        {command::kChangeMoleculeCount, "Change no of molecules ...\tCtrl+M"},
        {command::kMoleculeColours, "Molecule colours ...\tCtrl-P"},
        {command::kGdiBlittingOnly, "Use GDI Blitting only"},
        {command::kHelpContents, "Contents\tF1"},
        {command::kAbout, "About Kivo ..."},
        {command::kExpandTo1280x1024, "1280x1024"},
        {command::kStepOneFrame, "Step One Frame\t."},
        {command::kExportPicture, "Export Picture ...\tCtrl+E"},
        {command::kUndo, "Undo\tCtrl+Z"},
        {command::kRedo, "Redo\tCtrl+Y"},
    };
    for (const auto& [id, text] : texts) {
        const MenuItem* item = FindMenuItem(FindMenu(resources::kGameMenu)->items, id);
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
    const AcceleratorTable* table = FindAccelerators(resources::kAccelerators);
    ASSERT_NE(table, nullptr);
    struct Row {
        std::uint32_t key, modifiers;
        int command;
    };
    const Row rows[] = {
        {0x44, 0, command::kDoubleSize},
        {0x45, kAccelControl, command::kExportPicture},
        {0x4C, 0, command::kLiquidDensities},
        {0x4C, kAccelControl, command::kLoadGame},
        {0x4D, kAccelControl, command::kChangeMoleculeCount},
        {0x4E, kAccelControl, command::kNewGame},
        {0x50, 0, command::kPauseGame},
        {0x50, kAccelControl, command::kMoleculeColours},
        {0x51, kAccelControl, command::kQuit},
        {0x53, kAccelControl, command::kSaveGame},
        {0x70, 0, command::kHelpContents},
        {0x0D, kAccelAlt, command::kFullScreen},
        {0x20, 0, command::kFilter},
        {0xBE, 0, command::kStepOneFrame},
        {0x58, kAccelControl, command::kCloseGame},
        {0x59, kAccelControl, command::kRedo},
        {0x5A, kAccelControl, command::kUndo},
        {0x5A, kAccelControl | kAccelShift, command::kRedo},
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
    const AcceleratorTable& table = *FindAccelerators(resources::kAccelerators);
    const MenuTemplate& menu = *FindMenu(resources::kGameMenu);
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
