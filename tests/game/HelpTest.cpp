#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/Help.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

TEST(HelpDocument, CurrentDirectoryThenBesideTheProgramThenTheInstalledDataFolder) {
    const fs::path here = fs::current_path() / "Docs/index.html";
    struct Case {
        fs::path program;
        std::vector<fs::path> places;
    } cases[] = {
        {"/usr/bin/kivo", {here, "/usr/bin/Docs/index.html", "/usr/share/kivo/Docs/index.html"}},
        {"/home/a b/kivo/build/app/kivo",
         {here, "/home/a b/kivo/build/app/Docs/index.html",
          "/home/a b/kivo/build/share/kivo/Docs/index.html"}},
        {"", {here}},  // the program's path is unknown
    };
    for (const Case& c : cases) EXPECT_EQ(HelpDocumentPlaces(c.program), c.places) << c.program;
}

}  // namespace
}  // namespace kivo
