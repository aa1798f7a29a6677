// The molecule count dialog of a running game in real widgets: after the real message box about
// an invalid number, the keyboard is back in the dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <string>

#include "DialogTestSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

const std::string kCaption = "Set Number of Molecules ...";
constexpr int kChangeCountCommand = command::kChangeMoleculeCount;
constexpr const char* kInvalidText =
    "Invalid specified molecules number (must be positive and less than 100,000). Please reenter";

QLineEdit* Edit(const DialogView& d) {
    return qobject_cast<QLineEdit*>(Widget(d, control::count::kNumberEdit));
}
QAbstractButton* Button(const DialogView& d, int id) {
    return qobject_cast<QAbstractButton*>(Widget(d, id));
}

class CountDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(game.Started()); }

    DialogView Open() {
        game.Command(kChangeCountCommand);
        DialogView d = WaitForDialog(kCaption);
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
        s.count = Edit(d)->text().toStdString();
        s.calibrating = Button(d, control::count::kCalibrateBox)->isChecked();
        for (int id : {control::count::kNormalRadio, control::count::kLightRadio,
                       control::count::kMixedRadio})
            if (Button(d, id)->isChecked()) s.kind = id;
        QTest::mouseClick(Button(d, 2), Qt::LeftButton);
        EXPECT_TRUE(WaitForDialogGone(kCaption));
        return s;
    }
    // Unchecks "Choose value based on this system" and waits for the controls to be enabled.
    void ChooseOwnNumber(const DialogView& d) {
        if (Button(d, control::count::kCalibrateBox)->isChecked())
            QTest::mouseClick(Button(d, control::count::kCalibrateBox), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return Edit(d)->isEnabled(); }));
    }

    RunningGame game;
};

// The visible message box, or null.
QMessageBox* ShownMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// A key where the keyboard is: the focused widget, or else the active window.
void KeyWhereTheFocusIs(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_TRUE(target) << "no window has the keyboard";
    QTest::keyClick(target, key);
}

TEST_F(CountDialogTest, AfterTheInvalidNumberMessageTheKeysReachTheDialogAgain) {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Enter");
        DialogView d = Open();
        ASSERT_TRUE(d);
        ChooseOwnNumber(d);
        Edit(d)->setText("0");
        QTest::keyClick(Edit(d), Qt::Key_Return);
        // The real message box this time; its OK button answers it.
        ASSERT_TRUE(PumpUntil([] { return ShownMessageBox() != nullptr; }));
        QMessageBox* box = ShownMessageBox();
        EXPECT_EQ(box->text().toStdString(), kInvalidText);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([] { return ShownMessageBox() == nullptr; }));
        // The keyboard is back in the number, ready for another one.
        ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == Edit(d); }));
        if (key == Qt::Key_Return) Edit(d)->setText("321");
        ASSERT_NO_FATAL_FAILURE(KeyWhereTheFocusIs(key));
        ASSERT_TRUE(WaitForDialogGone(kCaption));
    }
    EXPECT_EQ(OpenAndRead().count, "321");
}

}  // namespace
}  // namespace kivo::test
