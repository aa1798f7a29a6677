#include "platform/WindowSystem.h"

#include <stdlib.h>

namespace kivo::platform {
namespace {

bool Set(const char* value) {
    return value && *value;
}

}  // namespace

const char* ChooseQtPlatform(const char* qtPlatform, const char* waylandDisplay,
                             const char* x11Display) {
    if (Set(qtPlatform) || !Set(waylandDisplay) || !Set(x11Display)) return nullptr;
    return "xcb";
}

void ApplyQtPlatformChoice() {
    if (const char* platform = ChooseQtPlatform(::getenv("QT_QPA_PLATFORM"),
                                                ::getenv("WAYLAND_DISPLAY"), ::getenv("DISPLAY")))
        ::setenv("QT_QPA_PLATFORM", platform, 1);
}

}  // namespace kivo::platform
