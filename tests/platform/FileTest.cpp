// Files on disk, the replacing writer, files in memory with failures, and PNG pictures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Png.h"

namespace kivo::platform {
namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
  protected:
    FileTest() {
        std::string pattern = (fs::temp_directory_path() / "kivo-file-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~FileTest() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string At(const char* name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

TEST_F(FileTest, ModesOpenCreateAndRefuseAsNamed) {
    errno = 0;
    EXPECT_EQ(OpenFile(At("missing"), OpenMode::ReadExisting), nullptr);
    EXPECT_EQ(errno, ENOENT);

    auto created = OpenFile(At("new"), OpenMode::CreateNew);
    ASSERT_NE(created, nullptr);
    std::size_t done = 0;
    ASSERT_TRUE(created->WriteFile("hello", 5, &done));
    EXPECT_EQ(done, 5u);
    EXPECT_TRUE(created->Close());
    EXPECT_FALSE(created->WriteFile("x", 1, &done));
    EXPECT_EQ(errno, EBADF);

    errno = 0;
    EXPECT_EQ(OpenFile(At("new"), OpenMode::CreateNew), nullptr);
    EXPECT_EQ(errno, EEXIST);

    auto replaced = OpenFile(At("new"), OpenMode::CreateAlways);
    ASSERT_NE(replaced, nullptr);
    ASSERT_TRUE(replaced->WriteFile("ab", 2, &done));
    replaced.reset();
    EXPECT_EQ(Read(At("new")), "ab");

    errno = 0;
    EXPECT_EQ(OpenFile(dir.string(), OpenMode::ReadExisting), nullptr);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(OpenFile("", OpenMode::ReadExisting), nullptr);
    EXPECT_EQ(OpenFile(std::string("a\0b", 3), OpenMode::CreateAlways), nullptr);
    EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST_F(FileTest, DescriptorsAreClosedOnExec) {
    Put(At("f"), "x");
    for (OpenMode mode : {OpenMode::ReadExisting, OpenMode::CreateAlways}) {
        auto file = OpenFile(At("f"), mode);
        ASSERT_NE(file, nullptr);
        int found = 0;
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(e.path(), ec) != fs::path(At("f"))) continue;
            const int fd = std::stoi(e.path().filename().string());
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ++found;
        }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(FileTest, ReadsFillTheBufferUntilTheEnd) {
    std::string big(200000, 'k');
    big[199999] = 'z';
    Put(At("big"), big);
    auto file = OpenFile(At("big"), OpenMode::ReadExisting);
    ASSERT_NE(file, nullptr);
    std::vector<char> buffer(300000);
    std::size_t done = 0;
    ASSERT_TRUE(file->ReadFile(buffer.data(), buffer.size(), &done));
    EXPECT_EQ(done, big.size());
    EXPECT_EQ(buffer[199999], 'z');
    // At the end of the file a read succeeds with nothing read.
    done = 7;
    EXPECT_TRUE(file->ReadFile(buffer.data(), 4, &done));
    EXPECT_EQ(done, 0u);
}

TEST_F(FileTest, ReplacingFileCommitsWholeOrLeavesTheOldFile) {
    Put(At("game"), "old");
    ::chmod(At("game").c_str(), 0640);
    {
        auto out = ReplacingFile::Create(At("game"));
        ASSERT_NE(out, nullptr);
        std::size_t done = 0;
        ASSERT_TRUE(out->file().WriteFile("half", 4, &done));
        EXPECT_EQ(Read(At("game")), "old");
        EXPECT_EQ(fs::path(out->TemporaryPath()).parent_path(), dir);
    }  // dropped without Commit
    EXPECT_EQ(Read(At("game")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"game"}));

    auto out = ReplacingFile::Create(At("game"));
    ASSERT_NE(out, nullptr);
    std::size_t done = 0;
    ASSERT_TRUE(out->file().WriteFile("new!", 4, &done));
    ASSERT_TRUE(out->Commit());
    EXPECT_FALSE(out->Commit());
    out.reset();
    EXPECT_EQ(Read(At("game")), "new!");
    EXPECT_EQ(Names(), (std::vector<std::string>{"game"}));
    struct stat st {};
    ASSERT_EQ(::stat(At("game").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileTest, ReplacingFileWorksForTheLongestNames) {
    const std::string name(255, 'n');
    auto out = ReplacingFile::Create((dir / name).string());
    ASSERT_NE(out, nullptr) << std::strerror(errno);
    std::size_t done = 0;
    ASSERT_TRUE(out->file().WriteFile("x", 1, &done));
    ASSERT_TRUE(out->Commit());
    EXPECT_EQ(Names(), (std::vector<std::string>{name}));
}

TEST_F(FileTest, ReplacingFileRefusesWhatItCannotReplace) {
    fs::create_directory(dir / "sub");
    errno = 0;
    EXPECT_EQ(ReplacingFile::Create(At("sub")), nullptr);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(ReplacingFile::Create(At("sub") + "/"), nullptr);
    errno = 0;
    EXPECT_EQ(ReplacingFile::Create(At("no/such/dir/game")), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ReplacingFile::Create(""), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub"}));
}

TEST(MemoryFileTest, ReadsAndWritesAtThePosition) {
    MemoryFile file({'a', 'b', 'c'});
    char buffer[8] = {};
    std::size_t done = 0;
    ASSERT_TRUE(file.ReadFile(buffer, 2, &done));
    EXPECT_EQ(done, 2u);
    ASSERT_TRUE(file.WriteFile("XYZ", 3, &done));  // overwrites c and grows
    EXPECT_EQ(file.Bytes(), (std::vector<std::uint8_t>{'a', 'b', 'X', 'Y', 'Z'}));
    ASSERT_TRUE(file.ReadFile(buffer, 8, &done));
    EXPECT_EQ(done, 0u);
    file.Rewind();
    ASSERT_TRUE(file.ReadFile(buffer, 8, &done));
    EXPECT_EQ(done, 5u);
}

TEST(MemoryFileTest, FailuresComeAfterTheAllowedBytes) {
    MemoryFile file(std::vector<std::uint8_t>(10, 1));
    file.FailAfter(6, EIO);
    char buffer[10];
    std::size_t done = 0;
    ASSERT_TRUE(file.ReadFile(buffer, 4, &done));
    EXPECT_EQ(done, 4u);
    errno = 0;
    EXPECT_FALSE(file.ReadFile(buffer, 4, &done));  // crosses the limit: 2 bytes, then failure
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(file.ReadFile(buffer, 1, &done));
    EXPECT_EQ(done, 0u);

    MemoryFile out;
    out.FailAfter(3, ENOSPC);
    EXPECT_FALSE(out.WriteFile("hello", 5, &done));
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(out.Bytes(), (std::vector<std::uint8_t>{'h', 'e', 'l'}));
}

// Decodes a PNG in memory to 0x00RRGGBB pixels.
std::vector<std::uint32_t> Decode(const std::vector<std::uint8_t>& bytes, std::uint32_t* w,
                                  std::uint32_t* h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    *w = image.width;
    *h = image.height;
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        pixels.push_back((static_cast<std::uint32_t>(rgb[i]) << 16) |
                         (static_cast<std::uint32_t>(rgb[i + 1]) << 8) | rgb[i + 2]);
    }
    return pixels;
}

TEST(PngTest, WritesTheExactPixels) {
    const std::vector<std::uint32_t> pixels{0xFF0000, 0x00FF00, 0x0000FF,
                                            0x123456, 0xFFFFFF, 0x000000};
    MemoryFile file;
    std::string reason;
    ASSERT_TRUE(WritePng(file, pixels.data(), 3, 2, &reason)) << reason;
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(Decode(file.Bytes(), &w, &h), pixels);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
}

TEST(PngTest, FailuresReturnFalseWithAReason) {
    const std::vector<std::uint32_t> pixels(64 * 64, 0x808080);
    for (std::size_t allowed : {std::size_t{0}, std::size_t{20}, std::size_t{60}}) {
        MemoryFile file;
        file.FailAfter(allowed, ENOSPC);
        std::string reason;
        EXPECT_FALSE(WritePng(file, pixels.data(), 64, 64, &reason)) << allowed;
        EXPECT_NE(reason.find("No space left"), std::string::npos) << reason;
    }
    MemoryFile file;
    std::string reason;
    EXPECT_FALSE(WritePng(file, pixels.data(), 0, 5, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(WritePng(file, nullptr, 1, 1, nullptr));
}

TEST_F(FileTest, PngFilesReplaceTheOldOneOnlyWhenComplete) {
    Put(At("p.png"), "old");
    const std::uint32_t pixel = 0xABCDEF;
    std::string reason;
    EXPECT_FALSE(WritePngFile(At("p.png"), &pixel, 0, 1, &reason));
    EXPECT_EQ(Read(At("p.png")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.png"}));
    ASSERT_TRUE(WritePngFile(At("p.png"), &pixel, 1, 1, &reason)) << reason;
    EXPECT_EQ(Read(At("p.png")).substr(1, 3), "PNG");
    EXPECT_FALSE(WritePngFile(At("none/p.png"), &pixel, 1, 1, &reason));
    EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
}

}  // namespace
}  // namespace kivo::platform
