// Files on disk, the replacing writer, files in memory with failures, and PNG pictures.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Error.h"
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

// The ways a replacing file can be made: unnamed, unnamed but not nameable at Commit (its bytes
// are copied to a named file then), and named from the start (no unnamed files).
struct Way {
    const char* name;
    int stage;  // the stage that fails, -1 for none
    int error;
};
constexpr Way kWays[] = {
    {"unnamed", -1, 0},
    {"not nameable", 1, ENOENT},
    {"named", 0, EOPNOTSUPP},
};

// Makes the unnamed way fail as the case says while it lives.
class WayGuard {
  public:
    explicit WayGuard(const Way& way) : stage_(way.stage) {
        if (stage_ >= 0) ReplacingFile::FailUnnamedForTest(stage_, way.error);
    }
    ~WayGuard() {
        if (stage_ >= 0) ReplacingFile::FailUnnamedForTest(stage_, 0);
    }
    WayGuard(const WayGuard&) = delete;
    WayGuard& operator=(const WayGuard&) = delete;

  private:
    int stage_;
};

TEST_F(FileTest, ReplacingFileCommitsWholeOrLeavesTheOldFile) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        WayGuard guard(way);
        Put(At("game"), "old");
        ::chmod(At("game").c_str(), 0640);
        {
            auto out = ReplacingFile::Create(At("game"));
            ASSERT_NE(out, nullptr);
            std::size_t done = 0;
            ASSERT_TRUE(out->file().WriteFile("half", 4, &done));
            EXPECT_EQ(Read(At("game")), "old");
            // An unnamed file is nowhere to be seen while it is written.
            EXPECT_EQ(out->Unnamed(), way.stage != 0);
            EXPECT_EQ(Names().size(), out->Unnamed() ? 1u : 2u);
        }  // dropped without Commit
        EXPECT_EQ(Read(At("game")), "old");
        EXPECT_EQ(Names(), (std::vector<std::string>{"game"}));

        auto out = ReplacingFile::Create(At("game"));
        ASSERT_NE(out, nullptr);
        std::size_t done = 0;
        ASSERT_TRUE(out->file().WriteFile("new!", 4, &done));
        ASSERT_TRUE(out->Commit()) << std::strerror(errno);
        EXPECT_FALSE(out->Commit());
        out.reset();
        EXPECT_EQ(Read(At("game")), "new!");
        EXPECT_EQ(Names(), (std::vector<std::string>{"game"}));
        struct stat st {};
        ASSERT_EQ(::stat(At("game").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);

        // A new file gets the usual mode of new files.
        const mode_t mask = ::umask(022);
        out = ReplacingFile::Create(At("fresh"));
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(out->Commit());
        ::umask(mask);
        ASSERT_EQ(::stat(At("fresh").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        fs::remove(At("fresh"));
    }
}

TEST_F(FileTest, ReplacingFileSavesThroughSymbolicLinksToTheirFinalTarget) {
    fs::create_directory(dir / "real");
    Put(At("real/game"), "old");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // (link, what it holds)
        const char* path;                                        // the path saved to
        const char* target;  // the file that must receive the bytes
    };
    const Case cases[] = {
        {"relative", {{"link", "real/game"}}, "link", "real/game"},
        {"absolute", {{"link", (dir / "real/game").string()}}, "link", "real/game"},
        {"a chain", {{"a", "b"}, {"b", "real/../real/game"}}, "a", "real/game"},
        {"relative to the link's folder", {{"real/up", "game"}}, "real/up", "real/game"},
        {"dangling", {{"link", "real/new"}}, "link", "real/new"},
    };
    for (const Way& way : kWays) {
        WayGuard guard(way);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            for (const auto& [link, to] : c.links) fs::create_symlink(to, dir / link);
            auto out = ReplacingFile::Create(At(c.path));
            ASSERT_NE(out, nullptr) << std::strerror(errno);
            EXPECT_EQ(fs::weakly_canonical(out->Target()), fs::weakly_canonical(At(c.target)));
            std::size_t done = 0;
            ASSERT_TRUE(out->file().WriteFile("new", 3, &done));
            ASSERT_TRUE(out->Commit()) << std::strerror(errno);
            for (const auto& [link, to] : c.links) {
                EXPECT_TRUE(fs::is_symlink(dir / link));
                EXPECT_EQ(fs::read_symlink(dir / link), to);
            }
            EXPECT_EQ(Read(At(c.target)), "new");
            EXPECT_EQ(Read(At(c.path)), "new");
            // Nothing else was left beside the target.
            std::size_t beside = 0;
            for (const auto& e : fs::directory_iterator(dir / "real")) beside += !e.is_symlink();
            EXPECT_EQ(beside, fs::exists(At("real/new")) ? 2u : 1u);
            for (const auto& [link, to] : c.links) fs::remove(dir / link);
            fs::remove(At("real/new"));
            Put(At("real/game"), "old");
        }
    }
    // A loop of links is refused.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    errno = 0;
    EXPECT_EQ(ReplacingFile::Create(At("loop1")), nullptr);
    EXPECT_EQ(errno, ELOOP);
}

// Runs body in a child process as the ordinary user 65534 (nobody) when this process is root,
// else as this process's user; returns the child's exit status (body's value), or -1.
int RunAsOrdinaryUser(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::geteuid() == 0) {
            const gid_t group = 65534;
            if (::setgroups(1, &group) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0) {
                ::_exit(100);
            }
        }
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Replaces path with "new" in a child as an ordinary user: 0 when done, else the errno.
int ReplaceAsOrdinaryUser(const std::string& path) {
    return RunAsOrdinaryUser([&] {
        auto out = ReplacingFile::Create(path);
        if (!out) return errno;
        std::size_t done = 0;
        if (!out->file().WriteFile("new", 3, &done) || !out->Commit()) return errno;
        return 0;
    });
}

TEST_F(FileTest, ReplacingFileRefusesFilesTheUserMayNotWriteAndKeepsTheOwner) {
    const bool root = ::geteuid() == 0;
    ::chmod(dir.c_str(), 0777);  // the folder is open to the ordinary user
    // The file may not be written: the replacement is refused, whoever owns the folder.
    Put(At("read-only"), "old");
    ::chmod(At("read-only").c_str(), 0444);
    if (root) {
        ASSERT_EQ(::chown(At("read-only").c_str(), 65534, 65534), 0);
    }
    Put(At("others"), "old");
    ::chmod(At("others").c_str(), 0644);
    for (const char* name : {"read-only", "others"}) {
        if (!root && std::string(name) == "others") continue;  // all files are the user's own
        EXPECT_EQ(ReplaceAsOrdinaryUser(At(name)), EACCES) << name << ": " << std::strerror(EACCES);
        EXPECT_EQ(Read(At(name)), "old") << name;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"others", "read-only"}));

    // The user's own file in a group of theirs, with set-group-id: all kept.
    Put(At("own"), "old");
    if (root) {
        ASSERT_EQ(::chown(At("own").c_str(), 65534, 65534), 0);
    }
    ::chmod(At("own").c_str(), 02640);
    EXPECT_EQ(ReplaceAsOrdinaryUser(At("own")), 0);
    struct stat before {};
    ASSERT_EQ(::stat(At("own").c_str(), &before), 0);
    EXPECT_EQ(Read(At("own")), "new");
    EXPECT_EQ(before.st_mode & 07777, 02640u);

    if (!root) return;
    // Root replacing another user's file keeps its owner, group and mode, in every way.
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        WayGuard guard(way);
        ASSERT_EQ(::chown(At("own").c_str(), 65534, 65534), 0);
        ::chmod(At("own").c_str(), 0604);
        auto out = ReplacingFile::Create(At("own"));
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(out->Commit());
        struct stat st {};
        ASSERT_EQ(::stat(At("own").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
    }
    // An ordinary user who may write a file of another owner (through its group) cannot keep
    // that owner: refused, the file left as it was.
    Put(At("shared"), "old");
    ::chmod(At("shared").c_str(), 0666);
    EXPECT_EQ(ReplaceAsOrdinaryUser(At("shared")), EPERM);
    EXPECT_EQ(Read(At("shared")), "old");
    struct stat st {};
    ASSERT_EQ(::stat(At("shared").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"others", "own", "read-only", "shared"}));
}

TEST_F(FileTest, AKilledSaveLeavesNothingBehind) {
    Put(At("game"), "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto out = ReplacingFile::Create(At("game"));
        std::size_t done = 0;
        const bool ok = out && out->file().WriteFile("half a game", 11, &done);
        char c = ok ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();  // killed here, in the middle of the save
    }
    ::close(ready[1]);
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(Read(At("game")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"game"}));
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

TEST_F(FileTest, ReadingRefusesAnythingButRegularFilesWithoutWaiting) {
    ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "sub");
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {At("fifo"), EINVAL},  // without a writer, a blocking open would wait for ever
        {"/dev/zero", EINVAL},
        {"/dev/null", EINVAL},
        {At("sub"), EISDIR},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(OpenFile(c.path, OpenMode::ReadExisting), nullptr) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
        try {
            OpenForLoading(c.path, "test", 7);
            ADD_FAILURE() << c.path << " opened";
        } catch (const Error& e) {
            EXPECT_STREQ(e.Message, kNotRegularFileText) << c.path;
            EXPECT_FALSE(e.External) << c.path;
        }
    }
    try {
        OpenForLoading(At("missing"), "test", 7);
        ADD_FAILURE() << "a missing file opened";
    } catch (const Error& e) {
        EXPECT_TRUE(e.External);
        EXPECT_EQ(e.Code, static_cast<std::uint32_t>(ENOENT));
    }

    // A regular file reads as usual, through a link too, and its descriptor blocks again.
    Put(At("f"), "12345");
    fs::create_symlink("f", dir / "link");
    for (const char* name : {"f", "link"}) {
        auto file = OpenForLoading(At(name), "test", 7);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->BytesLeft(), 5u);
        char buffer[3];
        std::size_t done = 0;
        ASSERT_TRUE(file->ReadFile(buffer, 3, &done));
        EXPECT_EQ(file->BytesLeft(), 2u);
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(e.path(), ec) != fs::path(At("f"))) continue;
            const int fd = std::stoi(e.path().filename().string());
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        }
    }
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
