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
#include "tests/support/CountDialogFixture.h"

namespace kivo::test {
namespace {

const std::string kCaption = kCountDialogCaption;
constexpr const char* kInvalidText =
    "Invalid specified molecules number (must be positive and less than 100,000). Please reenter";

QLineEdit* Edit(const DialogView& d) {
    return qobject_cast<QLineEdit*>(Widget(d, control::count::kNumberEdit));
}
QAbstractButton* Button(const DialogView& d, int id) {
    return qobject_cast<QAbstractButton*>(Widget(d, id));
}

// The controls read from their widgets and clicked with the mouse.
struct WidgetHand {
    static std::string Text(const DialogView& d, int id) {
        return qobject_cast<QLineEdit*>(Widget(d, id))->text().toStdString();
    }
    static bool Checked(const DialogView& d, int id) { return Button(d, id)->isChecked(); }
    static bool Enabled(const DialogView& d, int id) { return Widget(d, id)->isEnabled(); }
    static void Click(const DialogView& d, int id) {
        QTest::mouseClick(Button(d, id), Qt::LeftButton);
    }
};

class CountDialogTest : public CountDialogFixture<WidgetHand> {};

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
