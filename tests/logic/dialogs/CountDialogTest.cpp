// The molecule count dialog of a running game: opening, the enabling rule, the keys, and what
// the game thread does with OK and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "DialogTestSupport.h"
#include "resources/Ids.h"
#include "tests/support/CountDialogFixture.h"

namespace kivo::test {
namespace {

const std::string kCaption = kCountDialogCaption;
constexpr int kChangeCountCommand = command::kChangeMoleculeCount;
constexpr const char* kInvalidText =
    "Invalid specified molecules number (must be positive and less than 100,000). Please reenter";

ControlView Edit(const DialogView& d) {
    return d.Control(control::count::kNumberEdit);
}
ControlView Button(const DialogView& d, int id) {
    return d.Control(id);
}

// The controls read through the host's records and clicked as the host's model takes a click.
struct ModelHand {
    static std::string Text(const DialogView& d, int id) { return d.Control(id)->text(); }
    static bool Checked(const DialogView& d, int id) { return d.Control(id)->isChecked(); }
    static bool Enabled(const DialogView& d, int id) { return d.Control(id)->isEnabled(); }
    static void Click(const DialogView& d, int id) { d.Control(id)->click(); }
};

class CountDialogTest : public CountDialogFixture<ModelHand> {
  protected:
    // Sets the number through OK; the dialog closes when it is accepted.
    void SetCount(const std::string& number, int kind = control::count::kMixedRadio) {
        DialogView d = Open();
        ASSERT_TRUE(d);
        ChooseOwnNumber(d);
        Edit(d)->setText(number);
        Button(d, kind)->click();
        Button(d, control::count::kOk)->click();
        ASSERT_TRUE(WaitForDialogGone(kCaption));
    }
    bool InvalidNumberShown() const {
        for (const auto& asked : RunHost().Answers().History())
            if (asked.kind == platform::AutoAnswers::Asked::Kind::MessageBox &&
                asked.text == kInvalidText && asked.caption == "Message from Kivo")
                return true;
        return false;
    }

    RunningGame game;
};

TEST_F(CountDialogTest, OpeningTwiceKeepsTheOpenDialog) {
    DialogView first = Open();
    ASSERT_TRUE(first);
    Edit(first)->setText("1234");
    game.Command(kChangeCountCommand);
    PumpFor(300);
    EXPECT_EQ(VisibleWindowsTitled(kCaption), 1);
    DialogView again = FindDialog(kCaption);
    EXPECT_EQ(again.handle, first.handle);
    EXPECT_EQ(Edit(again)->text(), "1234");
}

TEST_F(CountDialogTest, NewGameOpensWithItsCountCalibratingAndTheChoiceGreyed) {
    DialogView d = Open();
    ASSERT_TRUE(d);
    EXPECT_EQ(Edit(d)->text(), "100");
    EXPECT_TRUE(Button(d, control::count::kCalibrateBox)->isChecked());
    EXPECT_TRUE(Button(d, control::count::kMixedRadio)->isChecked());
    const int choice[] = {control::count::kNumberLabel, control::count::kNumberEdit,
                          control::count::kKindLabel,   control::count::kNormalRadio,
                          control::count::kLightRadio,  control::count::kMixedRadio};
    // The enabling rule runs from a message the dialog posts to itself.
    // The controls are greyed one by one, posted from the game thread: wait for the last.
    const auto allEnabled = [&](bool enabled) {
        return std::all_of(std::begin(choice), std::end(choice),
                           [&](int id) { return d.Control(id)->isEnabled() == enabled; });
    };
    EXPECT_TRUE(PumpUntil([&] { return allEnabled(false); }));
    for (int id : choice) EXPECT_FALSE(d.Control(id)->isEnabled()) << id;
    EXPECT_TRUE(d.Control(control::count::kCalibrateBox)->isEnabled());
    EXPECT_TRUE(d.Control(control::count::kOk)->isEnabled());

    Button(d, control::count::kCalibrateBox)->click();
    EXPECT_TRUE(PumpUntil([&] { return allEnabled(true); }));
    for (int id : choice) EXPECT_TRUE(d.Control(id)->isEnabled()) << id;

    Button(d, control::count::kCalibrateBox)->click();
    EXPECT_TRUE(PumpUntil([&] { return allEnabled(false); }));
    for (int id : choice) EXPECT_FALSE(d.Control(id)->isEnabled()) << id;
}

TEST_F(CountDialogTest, ReopensWithTheEngineCountAndTheKindChosenLastInThisGame) {
    SetCount("500", control::count::kLightRadio);  // Light
    Shown s = OpenAndRead();
    EXPECT_EQ(s.count, "500");
    EXPECT_FALSE(s.calibrating);
    EXPECT_EQ(s.kind, control::count::kLightRadio);
    SetCount("600", control::count::kNormalRadio);  // Normal
    EXPECT_EQ(OpenAndRead().kind, control::count::kNormalRadio);
    // A kind picked and then cancelled, or left with "Choose value based on this system", is
    // not a choice.
    {
        DialogView d = Open();
        ASSERT_TRUE(d);
        Button(d, control::count::kMixedRadio)->click();
        Button(d, 2)->click();
        ASSERT_TRUE(WaitForDialogGone(kCaption));
    }
    EXPECT_EQ(OpenAndRead().kind, control::count::kNormalRadio);
    {
        DialogView d = Open();
        ASSERT_TRUE(d);
        Button(d, control::count::kLightRadio)->click();
        Button(d, control::count::kCalibrateBox)->click();
        ASSERT_TRUE(PumpUntil([&] { return !Edit(d)->isEnabled(); }));
        Button(d, control::count::kOk)->click();
        ASSERT_TRUE(WaitForDialogGone(kCaption));
    }
    s = OpenAndRead();
    EXPECT_TRUE(s.calibrating);
    EXPECT_EQ(s.kind, control::count::kNormalRadio);

    // Another game has a choice of its own.
    RunningGame other("KivoGame1");
    ASSERT_TRUE(other.Started());
    other.Command(kChangeCountCommand);
    DialogView d = WaitForDialog(kCaption);
    ASSERT_TRUE(d);
    EXPECT_TRUE(Button(d, control::count::kMixedRadio)->isChecked());
}

TEST_F(CountDialogTest, EnterActsAsOkAndEscapeAsCancel) {
    {
        DialogView d = Open();
        ASSERT_TRUE(d);
        ChooseOwnNumber(d);
        Edit(d)->setText("777");
        Edit(d)->key(platform::VK_ESCAPE);
        ASSERT_TRUE(WaitForDialogGone(kCaption));
    }
    Shown s = OpenAndRead();
    EXPECT_EQ(s.count, "100");
    EXPECT_TRUE(s.calibrating) << "Cancel must not read the check box";
    {
        DialogView d = Open();
        ASSERT_TRUE(d);
        ChooseOwnNumber(d);
        Edit(d)->setText("4321");
        Edit(d)->key(platform::VK_RETURN);
        ASSERT_TRUE(WaitForDialogGone(kCaption));
    }
    s = OpenAndRead();
    EXPECT_EQ(s.count, "4321");
    EXPECT_FALSE(s.calibrating);
}

TEST_F(CountDialogTest, AcceptsTheLargestNumber) {
    SetCount("99999");
    EXPECT_EQ(OpenAndRead().count, "99999");
    EXPECT_FALSE(InvalidNumberShown());
}

TEST_F(CountDialogTest, RejectsNumbersOutOfRangeAndTextLeavingTheDialogAsItWas) {
    const char* const rejected[] = {"100000", "0", "abc", "", "4294967297", "-5", "12x"};
    DialogView d = Open();
    ASSERT_TRUE(d);
    ChooseOwnNumber(d);
    Button(d, control::count::kNormalRadio)->click();  // Normal
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        RunHost().Answers().Clear();
        RunHost().Answers().PushBox(platform::IDOK);
        Edit(d)->setText(std::string(text));
        Button(d, control::count::kOk)->click();
        ASSERT_TRUE(PumpUntil([&] { return InvalidNumberShown(); }));
        PumpFor(100);
        DialogView still = FindDialog(kCaption);
        ASSERT_TRUE(still);
        EXPECT_EQ(still.handle, d.handle);
        EXPECT_EQ(Edit(d)->text(), std::string(text));
        EXPECT_FALSE(Button(d, control::count::kCalibrateBox)->isChecked());
        EXPECT_TRUE(Button(d, control::count::kNormalRadio)->isChecked());
        EXPECT_TRUE(Edit(d)->isEnabled());
    }
    Button(d, 2)->click();
    ASSERT_TRUE(WaitForDialogGone(kCaption));
    EXPECT_EQ(OpenAndRead().count, "100") << "a rejected number must not change the count";
}

TEST_F(CountDialogTest, OkWithCalibrationCheckedRestartsWithAHundredMolecules) {
    SetCount("500");
    ASSERT_EQ(OpenAndRead().count, "500");
    DialogView d = Open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(PumpUntil([&] { return Edit(d)->isEnabled(); }));
    Button(d, control::count::kCalibrateBox)->click();  // calibrate again
    ASSERT_TRUE(PumpUntil([&] { return !Edit(d)->isEnabled(); }));
    Button(d, control::count::kOk)->click();
    ASSERT_TRUE(WaitForDialogGone(kCaption));
    const Shown s = OpenAndRead();
    EXPECT_EQ(s.count, "100");
    EXPECT_TRUE(s.calibrating);
    EXPECT_FALSE(InvalidNumberShown());
}

}  // namespace
}  // namespace kivo::test
