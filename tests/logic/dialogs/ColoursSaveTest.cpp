// A colours dialog whose OK cannot save the colours: the player is told, and the game goes on
// with the chosen colours.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "DialogTestSupport.h"
#include "prefs/Preferences.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

const std::string kCaption = "Set Molecule colours ...";

bool SaveFailureShown() {
    for (const auto& asked : RunHost().Answers().History())
        if (asked.kind == platform::AutoAnswers::Asked::Kind::MessageBox &&
            asked.caption == "Message from Kivo" &&
            asked.text.rfind("The molecule colours were not saved", 0) == 0)
            return true;
    return false;
}

TEST(ColoursSave, AFailedSaveIsShownAndTheGameGoesOn) {
    platform::MemorySettingsStore& settings = RunSettings();
    RunningGame game;
    ASSERT_TRUE(game.Started());
    settings.FailWrites(EIO);
    RunHost().Answers().PushBox(platform::IDOK);

    game.Command(command::kMoleculeColours);  // Molecule colours ...
    DialogView d = WaitForDialog(kCaption);
    ASSERT_TRUE(d);
    d.Control(control::colours::kDefaultButton)->click();  // Default
    d.Control(control::colours::kOk)->click();             // OK
    EXPECT_TRUE(PumpUntil([] { return SaveFailureShown(); }));
    EXPECT_TRUE(WaitForDialogGone(kCaption));

    // Still running: a command is carried out, and the colours take effect in this game.
    EXPECT_TRUE(game.Running());
    EXPECT_EQ(game.TheGame().Prefs.NormalMolCol, 0xFF0000u);
    game.Command(command::kMoleculeColours);
    EXPECT_TRUE(WaitForDialog(kCaption));
    settings.FailWrites(0);
}

}  // namespace
}  // namespace kivo::test
