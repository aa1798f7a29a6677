// The molecule count dialog of a running game, opened as the player opens it, read and
// cancelled, on either host. Hand says how the test's host reads and clicks a control:
//   static std::string Text(const DialogView&, int id);
//   static bool Checked(const DialogView&, int id);
//   static bool Enabled(const DialogView&, int id);
//   static void Click(const DialogView&, int id);
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "resources/Ids.h"
#include "tests/support/GameDialogs.h"

namespace kivo::test {

inline constexpr const char* kCountDialogCaption = "Set Number of Molecules ...";

template <class Hand>
class CountDialogFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(game.Started()); }

    DialogView Open() {
        game.Command(command::kChangeMoleculeCount);
        DialogView d = WaitForDialog(kCountDialogCaption);
        EXPECT_TRUE(d) << "the count dialog did not open";
        return d;
    }
    // Opens the dialog, reads what it shows and cancels it.
    struct Shown {
        std::string count;
        bool calibrating = false;
        int kind = 0;  // the radio button checked
    };
    Shown OpenAndRead() {
        DialogView d = Open();
        Shown s;
        if (!d) return s;
        s.count = Hand::Text(d, control::count::kNumberEdit);
        s.calibrating = Hand::Checked(d, control::count::kCalibrateBox);
        for (int id : {control::count::kNormalRadio, control::count::kLightRadio,
                       control::count::kMixedRadio})
            if (Hand::Checked(d, id)) s.kind = id;
        Hand::Click(d, 2);
        EXPECT_TRUE(WaitForDialogGone(kCountDialogCaption));
        return s;
    }
    // Unchecks "Choose value based on this system" and waits for the controls to be enabled.
    void ChooseOwnNumber(const DialogView& d) {
        if (Hand::Checked(d, control::count::kCalibrateBox))
            Hand::Click(d, control::count::kCalibrateBox);
        ASSERT_TRUE(PumpUntil([&] { return Hand::Enabled(d, control::count::kNumberEdit); }));
    }

    RunningGame game;
};

}  // namespace kivo::test
