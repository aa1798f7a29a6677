// What the kinds of dialog controls have in common: which are buttons, which keep a check
// state, which are static, and which the keyboard reaches.
#pragma once

#include <cstdint>

#include "platform/host/Templates.h"

namespace kivo::platform::host {

inline bool IsButtonKind(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::DefPushButton ||
           k == ControlKind::AutoCheckBox || k == ControlKind::AutoRadioButton ||
           k == ControlKind::PushLikeAutoRadioButton;
}
inline bool IsRadioKind(ControlKind k) {
    return k == ControlKind::AutoRadioButton || k == ControlKind::PushLikeAutoRadioButton;
}
inline bool IsCheckableKind(ControlKind k) {
    return k == ControlKind::AutoCheckBox || IsRadioKind(k);
}
inline bool IsStaticKind(ControlKind k) {
    return k == ControlKind::StaticText || k == ControlKind::StaticIcon ||
           k == ControlKind::StaticFrame || k == ControlKind::GroupBox;
}
// A control that the keyboard can reach (tab order).
inline bool TakesKeyboard(ControlKind kind, std::uint32_t style) {
    return (style & kTabStop) || kind == ControlKind::Edit || IsButtonKind(kind);
}

}  // namespace kivo::platform::host
