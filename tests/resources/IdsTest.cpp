// The named ids: no two commands share a number, none falls among the generated menu entries,
// and the dialogs' OK and Cancel are the window host's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "resources/Ids.h"
#include "resources/Resources.h"

namespace kivo {
namespace {

struct Named {
    const char* name;
    int id;
};

const std::vector<Named> kCommands = {
    {"NewGame", command::kNewGame},
    {"LoadGame", command::kLoadGame},
    {"SaveGame", command::kSaveGame},
    {"ExportPicture", command::kExportPicture},
    {"CloseGame", command::kCloseGame},
    {"QuickLoad", command::kQuickLoad},
    {"Examples", command::kExamples},
    {"Quit", command::kQuit},
    {"Undo", command::kUndo},
    {"Redo", command::kRedo},
    {"PauseGame", command::kPauseGame},
    {"StepOneFrame", command::kStepOneFrame},
    {"DoubleSize", command::kDoubleSize},
    {"FullScreen", command::kFullScreen},
    {"LiquidDensities", command::kLiquidDensities},
    {"Filter", command::kFilter},
    {"ExpandTo800x600", command::kExpandTo800x600},
    {"ExpandTo1024x768", command::kExpandTo1024x768},
    {"ExpandTo1280x1024", command::kExpandTo1280x1024},
    {"ExpandTo1600x1200", command::kExpandTo1600x1200},
    {"ChangeMoleculeCount", command::kChangeMoleculeCount},
    {"MoleculeColours", command::kMoleculeColours},
    {"GdiBlittingOnly", command::kGdiBlittingOnly},
    {"HelpContents", command::kHelpContents},
    {"About", command::kAbout},
};

// A command that shared a number with another, or with an entry of the quick-load list (counting
// down from kFirstQuickLoad) or of the examples (kMaxExamples up from kFirstExample), would be
// taken for the other one.
TEST(Ids, CommandsAreDistinctAndClearOfTheGeneratedEntries) {
    std::set<int> seen;
    for (const Named& c : kCommands) {
        EXPECT_TRUE(seen.insert(c.id).second) << c.name << " shares its number";
        EXPECT_GT(c.id, command::kFirstQuickLoad) << c.name;
        EXPECT_LT(c.id, command::kFirstExample) << c.name;
    }
    EXPECT_GT(command::kFirstQuickLoad, 0);
    EXPECT_GT(command::kMaxExamples, 0);
    // Every id travels in the low word of WM_COMMAND's wParam.
    EXPECT_LE(command::kFirstExample + command::kMaxExamples, 0x10000);
}

TEST(Ids, OkAndCancelAreTheHostsOwn) {
    EXPECT_EQ(control::kOk, platform::IDOK);
    EXPECT_EQ(control::kCancel, platform::IDCANCEL);
}

// The About box's icons name their resources by number as text.
TEST(Ids, AboutBoxIconsNameTheirResources) {
    const resources::DialogTemplate* about = resources::FindDialog(resources::kAboutDialog);
    ASSERT_NE(about, nullptr);
    std::vector<std::string> icons;
    for (const resources::ControlTemplate& c : about->controls)
        if (c.kind == resources::ControlKind::StaticIcon) icons.emplace_back(c.text);
    EXPECT_EQ(icons, (std::vector<std::string>{std::to_string(resources::kProgramIcon),
                                               std::to_string(resources::kLinkIcon)}));
}

}  // namespace
}  // namespace kivo
