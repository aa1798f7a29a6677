// Qt keys, buttons and modifiers in the terms of window messages: virtual-key codes, the key
// state of mouse messages and accelerator modifiers.
#pragma once

#include <Qt>
#include <cstdint>

namespace kivo::platform::qt {

// The virtual-key code of a Qt key; 0 for keys without one.
std::uint32_t VirtualKeyOf(int qtKey);
// MK_* flags for the buttons held and the Shift and Control keys.
std::uintptr_t MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// kAccelControl, kAccelShift and kAccelAlt for the modifiers held.
std::uint32_t AcceleratorModifiers(Qt::KeyboardModifiers modifiers);

}  // namespace kivo::platform::qt
