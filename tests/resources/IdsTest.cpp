// The named ids keep the numbers the program has always used, and no two of one kind collide.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/Ids.h"
#include "resources/Resources.h"

namespace kivo {
namespace {

struct Pinned {
    const char* name;
    int id;
    int number;
};

const std::vector<Pinned> kCommands = {
    {"NewGame", command::kNewGame, 40016},
    {"LoadGame", command::kLoadGame, 40012},
    {"SaveGame", command::kSaveGame, 40013},
    {"ExportPicture", command::kExportPicture, 40041},
    {"CloseGame", command::kCloseGame, 40019},
    {"QuickLoad", command::kQuickLoad, 40023},
    {"Examples", command::kExamples, 40032},
    {"Quit", command::kQuit, 40001},
    {"Undo", command::kUndo, 40050},
    {"Redo", command::kRedo, 40051},
    {"PauseGame", command::kPauseGame, 40018},
    {"StepOneFrame", command::kStepOneFrame, 40040},
    {"DoubleSize", command::kDoubleSize, 40003},
    {"FullScreen", command::kFullScreen, 40010},
    {"LiquidDensities", command::kLiquidDensities, 40011},
    {"Filter", command::kFilter, 40024},
    {"ExpandTo800x600", command::kExpandTo800x600, 40007},
    {"ExpandTo1024x768", command::kExpandTo1024x768, 40008},
    {"ExpandTo1280x1024", command::kExpandTo1280x1024, 40017},
    {"ExpandTo1600x1200", command::kExpandTo1600x1200, 40015},
    {"ChangeMoleculeCount", command::kChangeMoleculeCount, 40020},
    {"MoleculeColours", command::kMoleculeColours, 40025},
    {"GdiBlittingOnly", command::kGdiBlittingOnly, 40027},
    {"HelpContents", command::kHelpContents, 40014},
    {"About", command::kAbout, 40002},
};

// Per dialog: its controls, which share one numbering.
const std::vector<std::vector<Pinned>> kDialogControls = {
    {
        {"about OK", control::about::kOk, 1},
        {"about VersionText", control::about::kVersionText, 1001},
        {"about DateText", control::about::kDateText, 1002},
        {"about HelpButton", control::about::kHelpButton, 1005},
        {"about LinkIcon", control::about::kLinkIcon, 1030},
        {"about LinkText", control::about::kLinkText, 1031},
    },
    {
        {"count NumberEdit", control::count::kNumberEdit, 1006},
        {"count CalibrateBox", control::count::kCalibrateBox, 1007},
        {"count OK", control::count::kOk, 1008},
        {"count Cancel", control::count::kCancel, 2},
        {"count NumberLabel", control::count::kNumberLabel, 1009},
        {"count NormalRadio", control::count::kNormalRadio, 1035},
        {"count LightRadio", control::count::kLightRadio, 1036},
        {"count MixedRadio", control::count::kMixedRadio, 1037},
        {"count KindLabel", control::count::kKindLabel, 1038},
    },
    {
        {"toolbox SizeBox", control::toolbox::kSizeBox, 1012},
        {"toolbox Cap", control::toolbox::kCap, 1014},
        {"toolbox LeftPump", control::toolbox::kLeftPump, 1015},
        {"toolbox RightPump", control::toolbox::kRightPump, 1016},
        {"toolbox UpPump", control::toolbox::kUpPump, 1017},
        {"toolbox Line", control::toolbox::kLine, 1018},
        {"toolbox Filter", control::toolbox::kFilter, 1019},
        {"toolbox NormalFilter", control::toolbox::kNormalFilter, 1020},
        {"toolbox LightFilter", control::toolbox::kLightFilter, 1021},
        {"toolbox DensBox", control::toolbox::kDensBox, 1039},
        {"toolbox FilterBox", control::toolbox::kFilterBox, 1040},
        {"toolbox PauseBox", control::toolbox::kPauseBox, 1045},
        {"toolbox Pour", control::toolbox::kPour, 1046},
        {"toolbox Drain", control::toolbox::kDrain, 1047},
    },
    {
        {"install OK", control::install::kOk, 1},
        {"install Cancel", control::install::kCancel, 2},
        {"install StartMenuBox", control::install::kStartMenuBox, 1032},
        {"install DesktopBox", control::install::kDesktopBox, 1033},
        {"install PlayNowBox", control::install::kPlayNowBox, 1034},
    },
    {
        {"colours NormalRadio", control::colours::kNormalRadio, 1040},
        {"colours LightRadio", control::colours::kLightRadio, 1041},
        {"colours PictureFrame", control::colours::kPictureFrame, 1042},
        {"colours OK", control::colours::kOk, 1043},
        {"colours Cancel", control::colours::kCancel, 2},
        {"colours DefaultButton", control::colours::kDefaultButton, 1044},
    },
};

const std::vector<Pinned> kResources = {
    {"ProgramIcon", resource::kProgramIcon, 101},
    {"GameMenu", resource::kGameMenu, 102},
    {"AboutDialog", resource::kAboutDialog, 103},
    {"Accelerators", resource::kAccelerators, 105},
    {"CountDialog", resource::kCountDialog, 106},
    {"CalibrationNotice", resource::kCalibrationNotice, 107},
    {"ToolboxDialog", resource::kToolboxDialog, 111},
    {"LinkIcon", resource::kLinkIcon, 115},
    {"InstallDialog", resource::kInstallDialog, 117},
    {"ColoursDialog", resource::kColoursDialog, 118},
};

// Each table keeps its numbers, and no number appears twice in it.
void ExpectPinnedAndDistinct(const std::vector<Pinned>& table) {
    std::set<int> seen;
    for (const Pinned& p : table) {
        EXPECT_EQ(p.id, p.number) << p.name;
        EXPECT_TRUE(seen.insert(p.id).second) << p.name << " shares its number";
    }
}

TEST(Ids, KeepTheirNumbersAndAreDistinctWithinTheirKind) {
    {
        SCOPED_TRACE("commands");
        ExpectPinnedAndDistinct(kCommands);
    }
    for (const std::vector<Pinned>& controls : kDialogControls) {
        SCOPED_TRACE(controls.front().name);
        ExpectPinnedAndDistinct(controls);
    }
    {
        SCOPED_TRACE("resources");
        ExpectPinnedAndDistinct(kResources);
    }
    EXPECT_EQ(command::kFirstQuickLoad, 39999);
    EXPECT_EQ(command::kFirstExample, 40100);
    EXPECT_EQ(command::kMaxExamples, 100);
    EXPECT_LT(command::kFirstExample + command::kMaxExamples, 65536);  // fits WM_COMMAND's word
    // The dialogs report their closing with their OK button's id.
    EXPECT_EQ(command::kCountDialogClosed, control::count::kOk);
    EXPECT_EQ(command::kColoursDialogClosed, control::colours::kOk);
}

// The About box's icons name their resources by number as text.
TEST(Ids, AboutBoxIconsNameTheirResources) {
    const resources::DialogTemplate* about = resources::FindDialog(resource::kAboutDialog);
    ASSERT_NE(about, nullptr);
    std::vector<std::string> icons;
    for (const resources::ControlTemplate& c : about->controls)
        if (c.kind == resources::ControlKind::StaticIcon) icons.emplace_back(c.text);
    EXPECT_EQ(icons, (std::vector<std::string>{std::to_string(resource::kProgramIcon),
                                               std::to_string(resource::kLinkIcon)}));
}

}  // namespace
}  // namespace kivo
