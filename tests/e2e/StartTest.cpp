// Starting and ending the program on a real desktop.
#include "E2eSupport.h"

namespace kivo::e2e {
namespace {

class Start : public DesktopTest {};

TEST_F(Start, GameWindowAppearsOnTheScreen) {
    Kivo& kivo = StartKivo();
    const std::vector<Window> games = kivo.WaitForGames(1);
    ASSERT_EQ(games.size(), 1u) << kivo.Output();
    // The window is fitted to its playfield once the game has its surface.
    Rect r;
    EXPECT_TRUE(WaitFor([&] {
        r = desktop().Geometry(games[0]);
        return r.width >= 640 && r.height >= 480;
    })) << r;
    EXPECT_GE(r.width, 640);
    EXPECT_GE(r.height, 480);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, desktop().width());
    EXPECT_LE(r.y + r.height, desktop().height());
}

}  // namespace
}  // namespace kivo::e2e
