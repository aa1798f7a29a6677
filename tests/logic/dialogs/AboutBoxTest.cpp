// The About box run modally on a thread of its own as a game thread runs it: the way out the
// player takes.
#include <gtest/gtest.h>

#include <functional>

#include "DialogTestSupport.h"
#include "game/Game.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

struct WayOut {
    const char* name;
    std::function<void(const DialogView&)> act;
    std::intptr_t result;
};

TEST(AboutBoxTest, EachWayOutEndsWithItsResult) {
    auto click = [](int id) { return [id](const DialogView& d) { d.Control(id)->click(); }; };
    const WayOut ways[] = {
        {"OK", click(1), 1},
        {"Enter", [](const DialogView& d) { PressKeyIn(d.handle, 0, platform::VK_RETURN); }, 1},
        {"Escape", [](const DialogView& d) { PressKeyIn(d.handle, 0, platform::VK_ESCAPE); }, 2},
        {"close box", [](const DialogView& d) { CloseByPlayer(d.handle); }, 2},
        {"Help", click(control::about::kHelpButton), control::about::kHelpButton},
        {"link icon", click(control::about::kLinkIcon), control::about::kLinkIcon},
        {"link text", click(control::about::kLinkText), control::about::kLinkIcon},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        ModalAbout about;
        ASSERT_TRUE(about.dialog);
        PumpFor(50);
        way.act(about.dialog);
        EXPECT_EQ(about.Result(), way.result);
        EXPECT_TRUE(WaitForDialogGone(ModalAbout::kCaption));
    }
}

}  // namespace
}  // namespace kivo::test
