// Shared pieces of the dialog tests: the Qt side installed for the run, pumping the GUI event
// loop until something holds, a running game in a real window and its dialogs
// (tests/support/GameDialogs.h), and the widgets that show them.
#pragma once

#include <QWidget>

#include "platform/qt/QtWindowHost.h"
#include "tests/support/GameDialogs.h"
#include "tests/support/GuiTestSupport.h"

namespace kivo::test {

// The dialog's widget, and the widget of one of its controls.
inline QWidget* Widget(const DialogView& dialog) {
    return GuiHost().WidgetOf(dialog.handle);
}
inline QWidget* Widget(const DialogView& dialog, int control) {
    return GuiHost().WidgetOf(GuiHost().GetDlgItem(dialog.handle, control));
}

}  // namespace kivo::test
