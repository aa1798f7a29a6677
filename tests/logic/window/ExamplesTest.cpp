// The "Examples" submenu and the quick-load list on a running game: the examples listed by
// name and loaded without their path, and game files saved after the start showing in quick load.
#include <filesystem>
#include <fstream>

#include "WindowSupport.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// The molecule count a game file stores (after "MOLS").
std::uint32_t StoredCount(const fs::path& path) {
    const std::string bytes = Bytes(path);
    const std::size_t at = bytes.rfind("MOLS");
    if (at == std::string::npos || at + 8 > bytes.size()) return 0;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n * 256 + static_cast<unsigned char>(bytes[at + 4 + i]);
    return n;
}

// Where the games of this program find the examples: beside it (the build copies them there).
fs::path ExamplesFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "examples";
}

using TextList = std::vector<std::string>;

TextList Texts(MenuView menu) {
    TextList texts;
    if (menu)
        for (MenuItemView a : menu->actions()) texts.push_back(a->text());
    return texts;
}

std::string Joined(const TextList& texts) {
    std::string joined;
    for (const std::string& t : texts) joined += (joined.empty() ? "" : ",") + t;
    return joined;
}

TEST(Examples, TheSubmenuListsThemByNameAndOneLoadsUnnamedSoThatSavingKeepsIt) {
    CurrentDirectory dir;
    WindowGame w;
    MenuItemView examples = ActionWithText(w.Popup(0), "Examples");
    ASSERT_TRUE(examples && examples->menu());
    EXPECT_EQ(Texts(examples->menu()), (TextList{"Liquid densities", "Pump loop",
                                                 "Separating filter", "Waterworks 1600x1200"}));

    const fs::path example = ExamplesFolder() / "pump-loop.kivogame";
    const std::string before = Bytes(example);
    w.Choose(2, "Pause Game");  // running: a load pauses it, as Load Game does
    w.Choose(0, "Examples", "Pump loop");
    ASSERT_TRUE(PumpUntil([&] { return w.game->Engine->Count() == StoredCount(example); }));
    ASSERT_TRUE(
        PumpUntil([&] { return RunHost().GetWindowText(w.game->Window) == "Kivo - pump-loop *"; }));
    EXPECT_EQ(std::string(w.game->Name), "pump-loop");
    EXPECT_TRUE(w.game->Paused);
    EXPECT_FALSE(w.game->Rate.Calibrating);
    EXPECT_TRUE(BoxTexts("Message from Kivo").empty());

    // Saving proposes the bare name; choosing the example's own file is refused.
    RunHost().Answers().PushFile(example.string());
    RunHost().Answers().PushBox(platform::IDOK);
    w.Tap('S', Ctrl);
    ASSERT_TRUE(PumpUntil([] { return !BoxTexts("Message from Kivo").empty(); }));
    EXPECT_EQ(BoxTexts("Message from Kivo")[0].rfind("This is one of Kivo's example games", 0), 0u);
    EXPECT_TRUE(BoxTexts("Question from Kivo").empty());  // no offer to overwrite it
    for (const auto& asked : RunHost().Answers().History()) {
        if (asked.kind == platform::AutoAnswers::Asked::Kind::SaveFile) {
            EXPECT_EQ(asked.text, "pump-loop");
        }
    }
    EXPECT_EQ(Bytes(example), before);
    EXPECT_EQ(std::string(w.game->Name), "pump-loop");  // the refused path is not taken
    EXPECT_TRUE(w.Alive());
}

TEST(Examples, QuickLoadShowsGamesSavedAfterTheStart) {
    CurrentDirectory dir;
    WindowGame w;
    MenuView file = w.Popup(0);
    MenuItemView quick = ActionWithText(file, "Quick load");
    ASSERT_TRUE(quick && quick->menu());
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(quick->menu()->actions().empty());

    // The game's own save shows at once.
    RunHost().Answers().PushFile((dir.Path() / "mine").string());
    w.Tap('S', Ctrl);
    ASSERT_TRUE(PumpUntil([&] { return Texts(quick->menu()) == TextList{"mine.kivogame"}; }));

    // A file that another program writes while the File menu is open shows when the submenu
    // opens.
    file->popup(Spot{0, 0});
    ASSERT_TRUE(w.Settle());
    fs::copy_file(ExamplesFolder() / "separating-filter.kivogame", dir.Path() / "later.kivogame");
    quick->menu()->popup(Spot{200, 0});
    ASSERT_TRUE(PumpUntil([&] { return quick->menu()->actions().size() == 2; }));
    MenuItemView later = ActionWithText(quick->menu(), "later.kivogame");
    ASSERT_NE(later, nullptr) << Joined(Texts(quick->menu()));
    later->trigger();
    quick->menu()->hide();
    file->hide();
    EXPECT_TRUE(PumpUntil(
        [&] { return w.game->Engine->Count() == StoredCount(dir.Path() / "later.kivogame"); }));
    EXPECT_EQ(std::string(w.game->Name), "later.kivogame");

    // A file taken away is gone from the list the next time a menu opens.
    fs::remove(dir.Path() / "mine.kivogame");
    w.Popup(2)->popup(Spot{0, 0});
    EXPECT_TRUE(PumpUntil([&] { return Texts(quick->menu()) == TextList{"later.kivogame"}; }));
    w.Popup(2)->hide();
}

}  // namespace
}  // namespace kivo::test
