// Which windowing platform the Qt side is asked to use. The game's windows are proven on X11:
// on a Wayland session that also offers X11 (XWayland), the program runs through X11 unless
// the user chose a platform with QT_QPA_PLATFORM.
#pragma once

namespace kivo::platform {

// The Qt platform to ask for, given the values of QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY
// (null when unset; an empty value counts as unset): "xcb" on a Wayland session with an X11
// display and no platform chosen, otherwise null (Qt's own choice, or the user's).
const char* ChooseQtPlatform(const char* qtPlatform, const char* waylandDisplay,
                             const char* x11Display);

// Sets QT_QPA_PLATFORM from the environment as ChooseQtPlatform says, before the Qt side
// starts.
void ApplyQtPlatformChoice();

}  // namespace kivo::platform
