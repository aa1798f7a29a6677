// The committed example games: each loads and runs 1,000 frames in the runner keeping its
// molecules, the maker makes exactly them again, and the build ships them beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/RunProgram.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = KIVO_EXAMPLES_SOURCE;

// The game files of a folder, by name.
std::vector<std::string> GameFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".kivogame") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The molecule count the file stores after its "MOLS" tag; 0 when it has none.
std::uint32_t StoredCount(const std::string& bytes) {
    const std::size_t at = bytes.rfind("MOLS");
    if (at == std::string::npos || at + 8 > bytes.size()) return 0;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n * 256 + static_cast<unsigned char>(bytes[at + 4 + i]);
    return n;
}

class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, RunsAThousandFramesInTheRunnerKeepingItsMolecules) {
    TempDir dir;
    const fs::path example = kSource / GetParam();
    const std::string original = ReadText(example);
    // A count the molecule count dialog would accept, so the player can change it from there.
    const std::uint32_t count = StoredCount(original);
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, 100000u);

    const ProgramResult r = RunProgram(
        KIVO_BINARY,
        {"--headless", "--load", example.string(), "--frames", "1000", "--save", "after.kivogame"},
        dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::string after = ReadText(dir.path() / "after.kivogame");
    EXPECT_EQ(StoredCount(after), count);
    EXPECT_NE(after, original) << "the liquid did not move";
}

INSTANTIATE_TEST_SUITE_P(Committed, EveryExample, ::testing::ValuesIn(GameFiles(kSource)),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = fs::path(param.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(Examples, TheMakerMakesExactlyTheCommittedOnes) {
    TempDir dir;
    const ProgramResult r = RunProgram(KIVO_EXAMPLE_MAKER, {"made"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> committed = GameFiles(kSource);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(GameFiles(dir.path() / "made"), committed);
    for (const std::string& name : committed)
        EXPECT_TRUE(ReadText(dir.path() / "made" / name) == ReadText(kSource / name))
            << name << " differs from what the maker makes now (scripts/make-examples.sh)";
}

TEST(Examples, TheBuildPutsThemBesideTheProgram) {
    const fs::path beside = fs::path(KIVO_BINARY).parent_path() / "examples";
    const std::vector<std::string> committed = GameFiles(kSource);
    EXPECT_EQ(GameFiles(beside), committed);
    for (const std::string& name : committed)
        EXPECT_TRUE(ReadText(beside / name) == ReadText(kSource / name)) << name;
}

}  // namespace
}  // namespace kivo::test
