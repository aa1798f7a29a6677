// The preferences record over the ini-file settings store, in temporary configuration
// directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSettings>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/Error.h"
#include "platform/qt/QtSettings.h"
#include "prefs/Preferences.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using platform::QtSettingsStore;

// Sets an environment variable for the test's duration.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "kivo-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

std::optional<fs::file_time_type> MTime(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return t;
}

class QtSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        realFile_ = fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent") /
                    ".config/Tandrel/Kivo.conf";
        realTime_ = MTime(realFile_);
        root_ = MakeTempDir();
        ASSERT_FALSE(root_.empty());
        config_ = root_ + "/config";
        home_ = root_ + "/home";
        fs::create_directory(home_);
        xdg_.emplace("XDG_CONFIG_HOME", config_);
        home_env_.emplace("HOME", home_);
    }
    void TearDown() override {
        xdg_.reset();
        home_env_.reset();
        // Nothing reached the real home.
        EXPECT_EQ(MTime(realFile_), realTime_);
        EXPECT_TRUE(fs::is_empty(home_));
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string File() const { return config_ + "/Tandrel/Kivo.conf"; }
    void WriteIni(const std::string& text) {
        fs::create_directories(config_ + "/Tandrel");
        std::ofstream(File(), std::ios::binary) << text;
    }

    QtSettingsStore store_;
    std::string root_, config_, home_;

  private:
    fs::path realFile_;
    std::optional<fs::file_time_type> realTime_;
    std::optional<ScopedEnv> xdg_, home_env_;
};

template <typename F>
void ExpectSystemError(F f, int code) {
    try {
        f();
        ADD_FAILURE() << "no Error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.SourceFile, "Preferences");
        EXPECT_TRUE(e.External);
        EXPECT_EQ(e.Code, static_cast<std::uint32_t>(code)) << e.Message;
    }
}

TEST_F(QtSettingsTest, FirstRunCreatesTheFileAndReadsZero) {
    ASSERT_FALSE(fs::exists(config_));
    Preferences prefs(store_);
    EXPECT_EQ(prefs.NormalMolCol, 0u);
    EXPECT_EQ(prefs.LightMolCol, 0u);
    EXPECT_TRUE(fs::is_regular_file(File()));
    EXPECT_EQ(fs::file_size(File()), 0u);
    prefs.Close();
}

TEST_F(QtSettingsTest, SavedColoursReadBackAsNumbers) {
    {
        Preferences prefs(store_);
        prefs.NormalMolCol = 0xFF0000;
        prefs.LightMolCol = 0xFFFFFFFF;
        prefs.SaveColours();
    }
    // The file is the one QSettings itself uses for organisation "Tandrel", application "Kivo".
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(config_));
    QSettings ini(QSettings::NativeFormat, QSettings::UserScope, "Tandrel", "Kivo");
    EXPECT_EQ(ini.fileName().toStdString(), File());
    EXPECT_EQ(ini.value("NormalMolCol").toString(), QStringLiteral("16711680"));
    EXPECT_EQ(ini.value("LightMolCol").toString(), QStringLiteral("4294967295"));

    Preferences again(store_);
    EXPECT_EQ(again.NormalMolCol, 0xFF0000u);
    EXPECT_EQ(again.LightMolCol, 0xFFFFFFFFu);
}

TEST_F(QtSettingsTest, ValuesWrittenByHand) {
    struct Case {
        const char* text;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"255", 255},
        {"0016711680", 0xFF0000},
        {"4294967295", 0xFFFFFFFF},
        {"4294967296", 0},  // needs more than 4 bytes
        {"99999999999999999999999", 0},
        {"-5", 0},
        {"0xFF0000", 0},
        {"blue", 0},
        {"abc", 0},
        {"", 0},
        {"1, 2", 0},  // a list
        {"\"12\"", 12},
        {"@ByteArray(\\x1\\x2)", 0x0201},
        {"@ByteArray(\\x1\\x2\\x3\\x4\\x5)", 0},
        {"@Rect(1 2 3 4)", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A directory of its own per case, so no cached copy of an earlier file is read.
        const std::string dir = root_ + "/case" + std::to_string(n++);
        ScopedEnv xdg("XDG_CONFIG_HOME", dir);
        fs::create_directories(dir + "/Tandrel");
        std::ofstream(dir + "/Tandrel/Kivo.conf")
            << "[General]\nNormalMolCol=" << c.text << "\nLightMolCol=" << c.text << "\n";
        Preferences prefs(store_);
        EXPECT_EQ(prefs.NormalMolCol, c.expected);
        EXPECT_EQ(prefs.LightMolCol, c.expected);
    }
}

// A file QSettings reads only in part gives no colours, and a save leaves it byte for byte as
// it was (QSettings would write back only the part it understood).
TEST_F(QtSettingsTest, AMalformedFileReadsAsZeroAndIsNeverRewritten) {
    std::string junk(5000, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 131) % 256);
    const std::string cases[] = {
        "[General\nNormalMolCol=12\nLightMolCol=12\n",     // unterminated section
        "NormalMolCol=12\nmy own note\nLightMolCol=12\n",  // a line without '='
        "NormalMolCol=12\nLightMolCol=12\n" + junk,        // binary data
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 30));
        WriteIni(text);
        Preferences prefs(store_);
        EXPECT_TRUE(prefs.IsOpen());
        EXPECT_EQ(prefs.NormalMolCol, 0u);
        EXPECT_EQ(prefs.LightMolCol, 0u);
        prefs.NormalMolCol = 0xFF0000;
        ExpectSystemError([&] { prefs.SaveColours(); }, EBADMSG);
        std::ifstream in(File(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
}

TEST_F(QtSettingsTest, ASaveKeepsTheRestOfAWellFormedFile) {
    WriteIni("[General]\nNormalMolCol=1\nOwn=kept\n\n[Other]\nx=2\n");
    Preferences prefs(store_);
    EXPECT_EQ(prefs.NormalMolCol, 1u);
    prefs.LightMolCol = 255;
    prefs.SaveColours();
    QSettings ini(QString::fromStdString(File()), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Own").toString(), QStringLiteral("kept"));
    EXPECT_EQ(ini.value("Other/x").toString(), QStringLiteral("2"));
    EXPECT_EQ(ini.value("LightMolCol").toString(), QStringLiteral("255"));
}

TEST_F(QtSettingsTest, AChangedConfigHomeIsHonoured) {
    {
        Preferences prefs(store_);
        prefs.NormalMolCol = 1;
        prefs.SaveColours();
    }
    const std::string other = root_ + "/other";
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", other);
        Preferences prefs(store_);
        EXPECT_EQ(prefs.NormalMolCol, 0u);
        prefs.NormalMolCol = 2;
        prefs.SaveColours();
        EXPECT_TRUE(fs::exists(other + "/Tandrel/Kivo.conf"));
    }
    Preferences first(store_);
    EXPECT_EQ(first.NormalMolCol, 1u);
}

TEST_F(QtSettingsTest, ARelativeConfigHomeFallsBackToHome) {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(QtSettingsStore::ConfigDirectory(), home_ + "/.config");
    { Preferences prefs(store_); }
    EXPECT_TRUE(fs::exists(home_ + "/.config/Tandrel/Kivo.conf"));
    fs::remove_all(home_ + "/.config");  // the fixture checks that home stays empty otherwise
}

// No key: the colours read as zero (the game goes on), the save reports the system's reason
// and names the place, and nothing in the way is touched.
TEST_F(QtSettingsTest, NoKeyReadsAsZeroAndTheSaveRaisesTheSystemError) {
    std::ofstream(root_ + "/plain") << "x";
    enum class Blocker { None, File, Folder, Fifo };
    struct Case {
        const char* what;
        std::string config;  // XDG_CONFIG_HOME
        Blocker kind;        // what stands in the way, at path
        std::string path;
        int code;
    };
    const Case cases[] = {
        {"configuration directory below a plain file", root_ + "/plain/config", Blocker::None, "",
         ENOTDIR},
        {"organisation directory is a plain file", config_, Blocker::File, config_ + "/Tandrel",
         ENOTDIR},
        {"the key's file is a folder", config_, Blocker::Folder, File(), EISDIR},
        // Opening it for writing would wait for a reader for ever.
        {"the key's file is a FIFO", config_, Blocker::Fifo, File(), ENXIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.config);
        if (c.kind != Blocker::None) fs::create_directories(fs::path(c.path).parent_path());
        if (c.kind == Blocker::File) std::ofstream(c.path) << "x";
        if (c.kind == Blocker::Folder) {
            fs::create_directories(c.path);
            std::ofstream(c.path + "/mine") << "y";
        }
        if (c.kind == Blocker::Fifo) {
            ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
        }
        Preferences prefs(store_);
        EXPECT_FALSE(prefs.IsOpen());
        EXPECT_EQ(prefs.NormalMolCol, 0u);
        EXPECT_EQ(prefs.LightMolCol, 0u);
        prefs.NormalMolCol = 0xFF0000;
        try {
            prefs.SaveColours();
            ADD_FAILURE() << "no Error raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.Code, static_cast<std::uint32_t>(c.code));
            EXPECT_NE(std::string(e.Message).find(store_.Where(Preferences::kKeyPath)),
                      std::string::npos)
                << e.Message;
        }
        // What stood in the way is as it was.
        if (c.kind == Blocker::File) {
            EXPECT_EQ(fs::file_size(c.path), 1u);
        } else if (c.kind == Blocker::Folder) {
            EXPECT_TRUE(fs::is_regular_file(c.path + "/mine"));
        } else if (c.kind == Blocker::Fifo) {
            EXPECT_TRUE(fs::is_fifo(c.path));
        }
        if (c.kind != Blocker::None) fs::remove_all(c.path);
    }
    EXPECT_EQ(fs::file_size(root_ + "/plain"), 1u);
}

TEST_F(QtSettingsTest, AFailedWriteRaises) {
    Preferences prefs(store_);
    // Take the file's directory away and put a plain file in its place.
    fs::remove_all(config_ + "/Tandrel");
    std::ofstream(config_ + "/Tandrel") << "x";
    prefs.NormalMolCol = 5;
    ExpectSystemError([&] { prefs.SaveColours(); }, ENOTDIR);
    prefs.Close();
}

TEST_F(QtSettingsTest, KeysKeepTypesAndSizes) {
    auto key = store_.CreateKey("Software");
    ASSERT_NE(key, nullptr);
    key = store_.CreateKey("Software\\Tandrel");
    ASSERT_NE(key, nullptr);
    std::uint32_t type = 0, size = 0;
    EXPECT_FALSE(key->WriteValue("x", platform::kSettingDword, "\1\0\0\0", 4));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(store_.CreateKey("Software\\Tandrel\\Kivo\\Group"), nullptr);  // no file yet
    EXPECT_EQ(errno, ENOENT);
    key = store_.CreateKey("Software\\Tandrel\\Kivo");
    ASSERT_NE(key, nullptr);
    auto group = store_.CreateKey("Software\\Tandrel\\Kivo\\Group");
    ASSERT_NE(group, nullptr);

    struct Case {
        const char* name;
        std::uint32_t type;
        std::string data;
        std::uint32_t readType;
        std::string readData;
    };
    const Case cases[] = {
        {"dword", platform::kSettingDword, std::string("\x78\x56\x34\x12", 4),
         platform::kSettingDword, std::string("\x78\x56\x34\x12", 4)},
        {"qword", platform::kSettingQword, std::string("\1\0\0\0\1\0\0\0", 8),
         platform::kSettingQword, std::string("\1\0\0\0\1\0\0\0", 8)},
        {"text", platform::kSettingString, std::string("h\xC3\xA9llo", 6) + '\0',
         platform::kSettingString, std::string("h\xC3\xA9llo", 6) + '\0'},
        {"bytes", platform::kSettingBinary, std::string("\0\xFF\n=[", 5), platform::kSettingBinary,
         std::string("\0\xFF\n=[", 5)},
        {"short dword", platform::kSettingDword, std::string("\1\2", 2), platform::kSettingBinary,
         std::string("\1\2", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (platform::SettingsKey* k : {key.get(), group.get()}) {
            ASSERT_TRUE(k->WriteValue(c.name, c.type, c.data.data(),
                                      static_cast<std::uint32_t>(c.data.size())));
            char buffer[64] = {};
            size = sizeof buffer;
            ASSERT_TRUE(k->ReadValue(c.name, &type, buffer, &size));
            EXPECT_EQ(type, c.readType);
            EXPECT_EQ(std::string(buffer, size), c.readData);
        }
    }
    // Too small a buffer: the stored size and type, nothing copied.
    char small[2] = {'?', '?'};
    size = sizeof small;
    EXPECT_FALSE(key->ReadValue("dword", &type, small, &size));
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, platform::kSettingDword);
    EXPECT_EQ(small[0], '?');
    // The group's values live apart from the file's own.
    QSettings ini(QString::fromStdString(File()), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Group/dword").toString(), QStringLiteral("305419896"));

    size = sizeof small;
    EXPECT_FALSE(key->ReadValue("missing", &type, small, &size));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(key->WriteValue("a/b", platform::kSettingDword, "\0\0\0\0", 4));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(key->Close());
    EXPECT_FALSE(key->ReadValue("dword", &type, small, &size));
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(key->Close());
}

TEST_F(QtSettingsTest, PathsOutsideTheStoreAreRefused) {
    struct Case {
        const char* path;
        int code;
    };
    const Case cases[] = {
        {"Hardware\\Tandrel\\Kivo", ENOENT}, {"Software\\..\\Kivo", EINVAL},
        {"Software\\\\Kivo", EINVAL},        {"Software\\Tandrel\\", EINVAL},
        {"Software\\a/b", EINVAL},           {"", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        errno = 0;
        EXPECT_EQ(store_.CreateKey(c.path), nullptr);
        EXPECT_EQ(errno, c.code);
    }
    EXPECT_FALSE(fs::exists(root_ + "/Kivo.conf"));
}

}  // namespace
}  // namespace kivo
