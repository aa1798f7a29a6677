#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Examples.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

TEST(Examples, TitlesReadAsNames) {
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"pump-loop.kivogame", "Pump loop"},
        {"waterworks-1600x1200.kivogame", "Waterworks 1600x1200"},
        {"two_kinds.kivogame", "Two kinds"},
        {"Already Named.kivogame", "Already Named"},
        {"salt&pepper.kivogame", "Salt&&pepper"},  // a plain '&' in the menu
        {"bell\a.kivogame", "Bell?"},
        {"1st.kivogame", "1st"},
        {"\xc3\xa9t\xc3\xa9.kivogame", "\xc3\xa9t\xc3\xa9"},  // only ASCII letters change case
        {".kivogame", "(unnamed)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExampleTitle(c.file), c.title) << c.file;
    // A very long name is cut to 60 characters.
    const std::string title = ExampleTitle(std::string(300, 'a') + ".kivogame");
    EXPECT_EQ(title.size(), 60u);
    EXPECT_EQ(title.substr(57), "...");
}

TEST(Examples, TheFolderListsItsGameFilesByNameUpToTheLimit) {
    char pattern[] = "/tmp/kivo-examples-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    for (const char* name :
         {"b-two.kivogame", "a-one.kivogame", "notes.txt", "c.kivogame.bak", "d-link.kivogame"}) {
        if (std::string(name) == "d-link.kivogame") {
            fs::create_symlink(dir / "a-one.kivogame", dir / name);
        } else {
            std::ofstream(dir / name) << "Kivo";
        }
    }
    fs::create_directory(dir / "e-folder.kivogame");
    fs::create_symlink(dir / "missing", dir / "f-dangling.kivogame");

    const std::vector<ExampleGame> all = ListExamples(dir, 100);
    std::vector<std::string> titles;
    for (const ExampleGame& e : all) titles.push_back(e.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"A one", "B two", "D link"}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].path, dir / "b-two.kivogame");
    EXPECT_EQ(ListExamples(dir, 1).size(), 1u);
    EXPECT_TRUE(ListExamples(dir / "none", 100).empty());
    EXPECT_TRUE(ListExamples(dir / "notes.txt", 100).empty());
    fs::remove_all(dir);
}

TEST(Examples, TheFolderIsBesideTheProgramThenInTheInstalledDataFolder) {
    EXPECT_EQ(ExampleFolderPlaces("/usr/bin/kivo"),
              (std::vector<fs::path>{"/usr/bin/examples", "/usr/share/kivo/examples"}));
    EXPECT_EQ(ExampleFolderPlaces("/opt/k i/bin/kivo"),
              (std::vector<fs::path>{"/opt/k i/bin/examples", "/opt/k i/share/kivo/examples"}));
    EXPECT_TRUE(ExampleFolderPlaces("").empty());
}

}  // namespace
}  // namespace kivo
