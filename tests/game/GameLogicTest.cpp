#include <gtest/gtest.h>

#include <string>

#include "game/Calibration.h"
#include "game/Docking.h"
#include "game/Names.h"

namespace kivo {
namespace {

TEST(Expand, PaletteIndicesBecomeColours) {
    struct Case {
        std::uint32_t index;
        platform::Colour colour;
    } cases[] = {{0xE0, 0x0000FF}, {0x03, 0xFF0000}, {0x1C, 0x00EF00},
                 {0xFF, 0xFFEFFF}, {0x00, 0x000000}, {5 << 2, 0x00AA00}};
    for (const auto& c : cases) EXPECT_EQ(Expand(c.index), c.colour) << c.index;
}

TEST(WindowTitle, NameBetweenPrefixAndStarShortenedAtTheFront) {
    EXPECT_EQ(WindowTitle("KivoGame0"), "Kivo - KivoGame0 *");
    std::string longPath = "/" + std::string(400, 'd') + "/game.kivogame";
    std::string title = WindowTitle(longPath);
    EXPECT_EQ(title.size(), 7 + kTitleNameMax + 2);
    EXPECT_EQ(title.substr(0, 10), "Kivo - ...");
    EXPECT_EQ(title.substr(title.size() - 16), "/game.kivogame *");
}

TEST(WithGameExtension, ReplacesOrAppendsAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(WithGameExtension("/g/game1.txt"), "/g/game1.kivogame");
    EXPECT_EQ(WithGameExtension("/g/game1"), "/g/game1.kivogame");
    EXPECT_EQ(WithGameExtension("/g.d/game1"), "/g.d/game1.kivogame");
    EXPECT_EQ(WithGameExtension("/g/.hidden"), "/g/.hidden.kivogame");
    EXPECT_EQ(WithGameExtension("/g/a.b.kivogame"), "/g/a.b.kivogame");
    std::string fits = "/" + std::string(kNameSize - 1 - 10, 'x');  // + ".kivogame" = 1023
    EXPECT_TRUE(WithGameExtension(fits).has_value());
    EXPECT_FALSE(WithGameExtension(fits + "y").has_value());
}

// The docking edge cases: a client area at (300, 200)-(940, 680), a 60x200 toolbox.
TEST(DockToolbox, BandsClampsAndOffset) {
    const platform::Rect client{300, 200, 940, 680};
    struct Case {
        const char* what;
        DockState before;
        bool moving;
        WindowPos pos;
        std::int32_t wantSide, wantX, wantY;
    } cases[] = {
        {"24 px left of the left edge snaps",
         {0, 0},
         true,
         {300 - 60 - 24, 300, 60, 200},
         1,
         240,
         300},
        {"24 px right of it snaps too", {0, 0}, true, {300 - 60 + 24, 300, 60, 200}, 1, 240, 300},
        {"25 px away floats", {1, 0}, true, {300 - 60 - 25, 300, 60, 200}, 0, 215, 300},
        {"near the right edge docks right", {0, 0}, true, {940 + 10, 250, 60, 200}, 2, 940, 250},
        {"far above keeps the side", {2, 0}, true, {10, 200 - 50, 60, 200}, 2, 940, 200},
        {"below the client bottom is clamped", {1, 0}, true, {240, 670, 60, 200}, 1, 240, 480},
        {"a window move uses the offset", {1, 100}, false, {0, 0, 60, 200}, 1, 240, 300},
        {"the offset is clamped at the bottom", {1, 400}, false, {0, 0, 60, 200}, 1, 240, 480},
        {"floating is left alone", {0, 10}, false, {5, 6, 60, 200}, 0, 5, 6},
    };
    for (const auto& c : cases) {
        DockState s = c.before;
        WindowPos p = c.pos;
        DockToolbox(p, c.moving, client, 1920, s);
        EXPECT_EQ(s.side, c.wantSide) << c.what;
        EXPECT_EQ(p.x, c.wantX) << c.what;
        EXPECT_EQ(p.y, c.wantY) << c.what;
    }
}

TEST(DockToolbox, ScreenEdgesAndTallToolbox) {
    DockState s{1, 0};
    WindowPos p{0, 0, 60, 200};
    DockToolbox(p, false, {20, 100, 660, 580}, 1920, s);
    EXPECT_EQ(p.x, 0);  // never left of screen column 0
    s = {2, 0};
    p = {0, 0, 60, 200};
    DockToolbox(p, false, {1300, 100, 1900, 580}, 1920, s);
    EXPECT_EQ(p.x, 1860);  // never past the full-screen width
    s = {1, 0};
    p = {0, 0, 60, 600};
    DockToolbox(p, false, {300, 100, 940, 580}, 1920, s);
    EXPECT_EQ(p.y, 580 - 600);  // taller than the client area: the bottom clamp wins
    s = {1, 0};
    p = {300 - 60, 150, 60, 100};
    DockToolbox(p, true, {300, 200, 940, 680}, 1920, s);
    EXPECT_EQ(p.y, 200);
    EXPECT_EQ(s.offset, 0);  // the remembered offset follows the clamped position
}

TEST(ReadOut, Format) {
    char text[64];
    FormatReadOut(text, sizeof text, 800, 58);
    EXPECT_STREQ(text, "800, FPS: 58  ");
}

}  // namespace
}  // namespace kivo
