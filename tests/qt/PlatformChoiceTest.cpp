// The windowing platform the program asks Qt for: X11 on a Wayland session that offers it,
// unless the user chose one.
#include <gtest/gtest.h>

#include <string>

#include "platform/WindowSystem.h"

namespace kivo::platform {
namespace {

TEST(PlatformChoice, WaylandSessionsRunThroughX11UnlessTheUserChose) {
    struct Case {
        const char* qtPlatform;
        const char* wayland;
        const char* x11;
        const char* expected;  // null: Qt's own choice (or the user's) stands
    };
    const Case cases[] = {
        {nullptr, "wayland-0", ":0", "xcb"},
        {"", "wayland-0", ":0", "xcb"},           // an empty choice is no choice
        {"wayland", "wayland-0", ":0", nullptr},  // the user's choice stands
        {"offscreen", "wayland-0", ":0", nullptr},
        {"xcb", "wayland-0", ":0", nullptr},  // already X11: nothing to set
        {nullptr, nullptr, ":0", nullptr},    // a plain X11 session
        {nullptr, "", ":0", nullptr},
        {nullptr, "wayland-0", nullptr, nullptr},  // no XWayland: Wayland it must be
        {nullptr, "wayland-0", "", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qtPlatform ? c.qtPlatform : "(unset)") + " / " +
                     (c.wayland ? c.wayland : "(unset)") + " / " + (c.x11 ? c.x11 : "(unset)"));
        const char* chosen = ChooseQtPlatform(c.qtPlatform, c.wayland, c.x11);
        if (c.expected) {
            EXPECT_STREQ(chosen, c.expected);
        } else {
            EXPECT_EQ(chosen, nullptr);
        }
    }
}

}  // namespace
}  // namespace kivo::platform
