// A dialog's control (or a toolbox's) as a logic test looks at it and works it: its text, check
// and enabled state read through the window host's interface, clicks and typing through the
// host's side of the run. Used like a pointer to the control (d->text(), b->isChecked()).
#pragma once

#include <string>

#include "platform/Types.h"
#include "platform/WindowHost.h"
#include "tests/support/HostLooks.h"
#include "tests/support/HostRun.h"

namespace kivo::test {

class ControlView {
  public:
    ControlView() = default;
    ControlView(platform::WindowHandle dialog, int id) : dialog_(dialog), id_(id) {}

    const ControlView* operator->() const { return this; }
    explicit operator bool() const { return Handle() != platform::kNoWindow; }

    platform::WindowHandle Handle() const {
        return dialog_ ? RunHost().GetDlgItem(dialog_, id_) : platform::kNoWindow;
    }
    int Id() const { return id_; }

    std::string text() const {
        std::string text;
        RunHost().GetDlgItemText(dialog_, id_, &text);
        return text;
    }
    bool isChecked() const {
        return RunHost().IsDlgButtonChecked(dialog_, id_) == platform::BST_CHECKED;
    }
    bool isEnabled() const { return RunHost().IsWindowEnabled(Handle()); }
    std::string toolTip() const { return ToolTipOf(Handle()); }

    // As the player: a click (a check box or radio button changes its check first), the text
    // typed over, a key while it has the keyboard. A text that typing cannot give (into a greyed
    // box, letters into a box for digits, as pasting gives them) is put there as it is.
    void click() const { ClickControl(dialog_, id_); }
    void setText(const std::string& text) const {
        if (!TypeInto(dialog_, id_, text) || this->text() != text)
            RunHost().SetDlgItemText(dialog_, id_, text.c_str());
    }
    void key(std::uint32_t vk) const { PressKeyIn(dialog_, id_, vk); }

  private:
    platform::WindowHandle dialog_ = platform::kNoWindow;
    int id_ = 0;
};

}  // namespace kivo::test
