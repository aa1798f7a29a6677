// The molecule colours dialog of a running game: the swatch picture as it is presented into the
// dialog's frame, clicks on it, "Default", and what OK and Cancel leave in the game's
// preferences.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "core/SpecialColours.h"
#include "game/Dialogs.h"
#include "game/Names.h"
#include "platform/Gdi.h"
#include "platform/Settings.h"
#include "prefs/Preferences.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

const std::string kCaption = "Set Molecule colours ...";
const std::string kCountCaption = "Set Number of Molecules ...";
constexpr int kColoursCommand = command::kMoleculeColours;

using Rgb = std::uint32_t;

// What the display shows for a palette index of the playfield palette, as 0xRRGGBB.
Rgb Shown(std::uint32_t index) {
    const platform::Colour c = platform::ValueToColour(index, 8, nullptr);
    return std::uint32_t{platform::RedOf(c)} << 16 | std::uint32_t{platform::GreenOf(c)} << 8 |
           platform::BlueOf(c);
}

// A point of the swatch picture.
struct Spot {
    int px = 0;
    int py = 0;
    int x() const { return px; }
    int y() const { return py; }
};

SpecialIndices Specials() {
    return {platform::ColourToValue(UpPumpCol, 8, nullptr),
            platform::ColourToValue(LeftPumpCol, 8, nullptr),
            platform::ColourToValue(RightPumpCol, 8, nullptr),
            platform::ColourToValue(FilterCol, 8, nullptr),
            platform::ColourToValue(LightFilterCol, 8, nullptr),
            platform::ColourToValue(NormalFilterCol, 8, nullptr)};
}

// A picture pixel inside swatch place (row i, column j).
Spot PlacePixel(int i, int j) {
    return {10 * j + 4, 10 * i + 14};
}

std::optional<std::uint32_t> StoredColour(const char* name) {
    auto value = RunSettings().GetValue(Preferences::kKeyPath, name);
    if (!value || value->data.size() != 4) return std::nullopt;
    const auto& d = value->data;
    return std::uint32_t{d[0]} | std::uint32_t{d[1]} << 8 | std::uint32_t{d[2]} << 16 |
           std::uint32_t{d[3]} << 24;
}

void StoreColour(const char* name, std::uint32_t colour) {
    RunSettings().PutValue(
        Preferences::kKeyPath, name, platform::kSettingDword,
        {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
         static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)});
}

ControlView Button(const DialogView& d, int id) {
    return d.Control(id);
}

class ColoursDialogTest : public ::testing::Test {
  protected:
    // Every game starts from unset colours (the engine's defaults) unless a test says otherwise.
    static void ResetColours(std::uint32_t normal, std::uint32_t light) {
        StoreColour("NormalMolCol", normal);
        StoreColour("LightMolCol", light);
    }

    void StartGame(std::uint32_t normal = 0, std::uint32_t light = 0,
                   const std::string& name = "KivoGame0") {
        ResetColours(normal, light);
        game = std::make_unique<RunningGame>(name);
        ASSERT_TRUE(game->Started());
    }

    DialogView Open() {
        game->Command(kColoursCommand);
        DialogView d = WaitForDialog(kCaption);
        EXPECT_TRUE(d) << "the colours dialog did not open";
        if (d) {
            // The first painting comes once the strip is drawn.
            EXPECT_TRUE(PumpUntil([&] { return PictureOf(d).width() >= 160; }));
        }
        return d;
    }

    // The swatch picture as presented inside the frame's one-pixel border.
    static Picture PictureOf(const DialogView& d) {
        auto& host = RunHost();
        const platform::Rect frame =
            host.GetWindowRect(host.GetDlgItem(d.handle, control::colours::kPictureFrame));
        const platform::Point at = host.ScreenToClient(d.handle, {frame.left + 1, frame.top + 1});
        return LatestPicture(d.handle).Cropped(at.x, at.y, 160, 160);
    }
    static Rgb Left(const DialogView& d) { return PictureOf(d).pixel(40, 4) & 0xFFFFFF; }
    static Rgb Right(const DialogView& d) { return PictureOf(d).pixel(120, 4) & 0xFFFFFF; }
    static bool StripIs(const DialogView& d, std::uint32_t normal, std::uint32_t light) {
        const auto p = PictureOf(d);
        if (p.width() < 160 || p.height() < 160) return false;
        for (int y = 1; y <= 8; ++y) {
            for (int x = 1; x <= 78; ++x)
                if ((p.pixel(x, y) & 0xFFFFFF) != (Shown(normal) & 0xFFFFFF)) return false;
            for (int x = 81; x <= 158; ++x)
                if ((p.pixel(x, y) & 0xFFFFFF) != (Shown(light) & 0xFFFFFF)) return false;
        }
        return true;
    }

    // A click at a picture pixel: the pointer is there, and the frame gets the press.
    static void ClickPicture(const DialogView& d, Spot pixel) {
        // Inside the frame's one-pixel border.
        ClickControlAt(d.handle, control::colours::kPictureFrame, {pixel.x() + 1, pixel.y() + 1});
    }

    static void Press(const DialogView& d, int id) { Button(d, id)->click(); }

    void Ok(const DialogView& d) {
        Press(d, control::colours::kOk);
        ASSERT_TRUE(WaitForDialogGone(kCaption));
    }

    std::unique_ptr<RunningGame> game;
};

TEST_F(ColoursDialogTest, StripShowsTheCurrentColours) {
    StartGame(0x0045DB /* index 200 */, 0xFF0000 /* index 3 */);
    DialogView d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(Button(d, control::colours::kNormalRadio)->isChecked());
    EXPECT_TRUE(StripIs(d, 200, 3));
    const auto p = PictureOf(d);
    // The strip's black surround: row 0 and 9, columns 0, 79, 80 and 159.
    for (const Spot q :
         {Spot{40, 0}, Spot{40, 9}, Spot{0, 4}, Spot{79, 4}, Spot{80, 4}, Spot{159, 4}})
        EXPECT_EQ(p.pixel(q.x(), q.y()) & 0xFFFFFF, 0u) << q.x() << "," << q.y();
}

TEST_F(ColoursDialogTest, SwatchClickSetsOnlyTheSelectedKind) {
    StartGame();
    DialogView d = Open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(StripIs(d, 3, 224));    // the engine's defaults, blue and red
    ClickPicture(d, PlacePixel(5, 3));  // index 93
    ASSERT_TRUE(PumpUntil([&] { return StripIs(d, 93, 224); }));

    Press(d, control::colours::kLightRadio);  // Light
    ClickPicture(d, PlacePixel(10, 7));       // index 177
    ASSERT_TRUE(PumpUntil([&] { return StripIs(d, 93, 177); }));
    Ok(d);
    EXPECT_EQ(StoredColour("NormalMolCol"), Expand(93));
    EXPECT_EQ(StoredColour("LightMolCol"), Expand(177));
}

TEST_F(ColoursDialogTest, ClicksOnBlackOrOutsideThePictureChangeNothing) {
    StartGame();
    DialogView d = Open();
    ASSERT_TRUE(d);
    const SpecialIndices specials = Specials();
    // The first special value that has a place in the grid.
    std::optional<Spot> special;
    for (int k = 0; k < 236 && !special; ++k)
        if (SwatchIndex(k / 16, k % 16, specials) == 0) special = PlacePixel(k / 16, k % 16);
    ASSERT_TRUE(special) << "no special colour falls into the grid";

    std::vector<Spot> blacks = {
        {10 * 3 + 9, 50},    // between two columns of places
        {35, 10 * 4 + 19},   // between two rows of places
        {0, 0},              // the picture's corner
        {79, 4},             // between the two halves of the strip
        {40, 9},             // between the strip and the grid
        PlacePixel(14, 15),  // an empty place at the end (index 250)
        *special,            // a special colour's place
    };
    const platform::Point frame = ControlSize(d.handle, control::colours::kPictureFrame);
    if (frame.x > 163 && frame.y > 163) blacks.push_back({161, 161});  // outside
    for (const Spot& p : blacks) ClickPicture(d, p);
    PumpFor(300);
    EXPECT_TRUE(StripIs(d, 3, 224));
    Press(d, control::colours::kLightRadio);
    for (const Spot& p : blacks) ClickPicture(d, p);
    PumpFor(300);
    EXPECT_TRUE(StripIs(d, 3, 224));
    Ok(d);
    EXPECT_EQ(StoredColour("NormalMolCol"), Expand(3));
    EXPECT_EQ(StoredColour("LightMolCol"), Expand(224));
}

TEST_F(ColoursDialogTest, DefaultSetsBlueAndRedWhicheverKindIsSelected) {
    StartGame(0x0045DB, 0x0045DB);
    DialogView d = Open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(StripIs(d, 200, 200));
    Press(d, control::colours::kLightRadio);
    Press(d, control::colours::kDefaultButton);
    ASSERT_TRUE(PumpUntil([&] { return StripIs(d, 3, 224); }));
    Ok(d);
    EXPECT_EQ(StoredColour("NormalMolCol"), 0xFF0000u);
    EXPECT_EQ(StoredColour("LightMolCol"), 0x0000FFu);
}

TEST_F(ColoursDialogTest, OkStoresTheExpandedColoursThatNewMoleculesGet) {
    StartGame(0, 0xFF0000);  // Light starts at index 3
    DialogView d = Open();
    ASSERT_TRUE(d);
    ClickPicture(d, PlacePixel(11, 14));  // index 200
    ASSERT_TRUE(PumpUntil([&] { return StripIs(d, 200, 3); }));
    Ok(d);  // 3 * 256 + 200 = 968
    EXPECT_EQ(StoredColour("NormalMolCol"), 0x0045DBu);
    EXPECT_EQ(StoredColour("LightMolCol"), 0xFF0000u);

    // The reopened dialog starts from the stored colours.
    d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(StripIs(d, 200, 3));
    Press(d, 2);
    ASSERT_TRUE(WaitForDialogGone(kCaption));

    // Molecules added now are Normal ones of index 200.
    game->Command(command::kChangeMoleculeCount);
    DialogView count = WaitForDialog(kCountCaption);
    ASSERT_TRUE(count);
    const ControlView box = Button(count, control::count::kCalibrateBox);
    if (box->isChecked()) box->click();
    const ControlView edit = count.Control(control::count::kNumberEdit);
    ASSERT_TRUE(PumpUntil([&] { return edit->isEnabled(); }));
    edit->setText("400");
    Button(count, control::count::kNormalRadio)->click();
    Button(count, control::count::kOk)->click();
    ASSERT_TRUE(WaitForDialogGone(kCountCaption));
    // unpause: the new molecules spread from the top-left corner
    game->Command(command::kPauseGame);
    auto moleculesOf200 = [&] {
        const auto p = LatestPicture(game->Window());
        int n = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if ((p.pixel(x, y) & 0xFFFFFF) == (Shown(200) & 0xFFFFFF)) ++n;
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return moleculesOf200() >= 20; }, 15000))
        << moleculesOf200() << " molecules of the new colour";
    game->Command(command::kPauseGame);
}

TEST_F(ColoursDialogTest, CancelChangesNothing) {
    StartGame();
    DialogView d = Open();
    ASSERT_TRUE(d);
    ClickPicture(d, PlacePixel(5, 3));
    ASSERT_TRUE(PumpUntil([&] { return StripIs(d, 93, 224); }));
    Press(d, 2);
    ASSERT_TRUE(WaitForDialogGone(kCaption));
    EXPECT_EQ(StoredColour("NormalMolCol"), 0u);
    EXPECT_EQ(StoredColour("LightMolCol"), 0u);
    d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(StripIs(d, 3, 224));
}

TEST_F(ColoursDialogTest, GridOffersThePaletteWithoutSystemOrSpecialEntries) {
    StartGame();
    DialogView d = Open();
    ASSERT_TRUE(d);
    const auto p = PictureOf(d);
    const SpecialIndices specials = Specials();
    std::set<Rgb> offered;
    for (int y = 10; y < 160; ++y)
        for (int x = 0; x < 160; ++x) offered.insert(p.pixel(x, y) & 0xFFFFFF);

    std::set<Rgb> expected = {0};
    std::set<std::uint32_t> forbidden(specials.begin(), specials.end());
    for (std::uint32_t i = 1; i < 256; ++i) {
        if (i < 10 || i > 245) forbidden.insert(i);
        if (!forbidden.count(i)) expected.insert(Shown(i) & 0xFFFFFF);
    }
    EXPECT_EQ(offered, expected);
    for (std::uint32_t i : forbidden)
        EXPECT_EQ(offered.count(Shown(i) & 0xFFFFFF), 0u) << "index " << i;
    // Each place in order, special places and the last four black.
    for (int k = 0; k < 240; ++k) {
        const Spot at = PlacePixel(k / 16, k % 16);
        const std::uint32_t index = 10 + static_cast<std::uint32_t>(k);
        const bool empty = index > 245 || forbidden.count(index);
        EXPECT_EQ(p.pixel(at.x(), at.y()) & 0xFFFFFF, empty ? 0u : Shown(index) & 0xFFFFFF)
            << "place " << k;
    }
}

// A game file whose 64 x 48 picture is stored at 32 bits per pixel, all black, no molecules.
void WriteDirectColourGame(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    auto number = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    text("Kivo");
    text("BMAP");
    number(90);
    number(64);
    number(48);
    number(32);
    const std::uint32_t pixels = 64 * 48;
    number(pixels / 255 + 1);
    for (std::uint32_t left = pixels; left > 0;) {
        const std::uint32_t run = left > 255 ? 255 : left;
        bytes.push_back(static_cast<std::uint8_t>(run));
        number(0);
        left -= run;
    }
    text("MOLS");
    number(0);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

TEST_F(ColoursDialogTest, GameAtThirtyTwoBitsStartsFromTheNearestPaletteEntries) {
    char dir[] = "/tmp/kivo-colours-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/direct.kivogame";
    WriteDirectColourGame(path);
    StartGame(0, 0, path);
    ASSERT_TRUE(game->Load());
    // Blue 0xFF0000 and red 0x0000FF are direct colours 0x0000FF and 0xFF0000 there, whose low
    // bytes (white and black) are no palette choice; the nearest entries are 3 and 224.
    DialogView d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(StripIs(d, 3, 224));
    Ok(d);
    EXPECT_EQ(StoredColour("NormalMolCol"), 0xFF0000u);
    EXPECT_EQ(StoredColour("LightMolCol"), 0x0000FFu);
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace kivo::test
