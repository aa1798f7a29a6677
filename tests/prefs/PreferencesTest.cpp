// The preferences record over the in-memory settings store.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/Error.h"
#include "platform/memory/MemorySettings.h"
#include "prefs/Preferences.h"

namespace kivo {
namespace {

using platform::MemorySettingsStore;
using Bytes = std::vector<std::uint8_t>;

const std::string kKey = Preferences::kKeyPath;

// Runs f, which must raise an Error from "Preferences" carrying code, whose message ends with
// the system's text for it.
template <typename F>
void ExpectSystemError(F f, int code) {
    try {
        f();
        ADD_FAILURE() << "no Error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.SourceFile, "Preferences");
        EXPECT_TRUE(e.External);
        EXPECT_EQ(e.Code, static_cast<std::uint32_t>(code));
        const std::string message = e.Message;
        const std::string text = std::string(std::strerror(code)) + "\n";
        EXPECT_TRUE(message.size() >= text.size() &&
                    message.compare(message.size() - text.size(), text.size(), text) == 0)
            << message;
    }
}

Bytes Dword(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

TEST(Preferences, DefaultRecordIsPlainAndHasNoKey) {
    Preferences prefs;
    EXPECT_EQ(prefs.NormalMolCol, 0u);
    EXPECT_EQ(prefs.LightMolCol, 0u);
    EXPECT_FALSE(prefs.IsOpen());
    prefs.Close();  // nothing to close
    prefs.NormalMolCol = 0xFF0000;
    ExpectSystemError([&] { prefs.SaveColours(); }, EBADF);
}

TEST(Preferences, FirstRunCreatesTheKeyThroughItsParentsAndReadsZero) {
    MemorySettingsStore store;
    Preferences prefs(store);
    EXPECT_TRUE(prefs.IsOpen());
    EXPECT_EQ(prefs.NormalMolCol, 0u);
    EXPECT_EQ(prefs.LightMolCol, 0u);
    EXPECT_EQ(store.CreateAttempts(),
              (std::vector<std::string>{"Software\\Tandrel\\Kivo", "Software\\Tandrel", "Software",
                                        "Software\\Tandrel", "Software\\Tandrel\\Kivo"}));
    EXPECT_TRUE(store.HasKey("Software"));
    EXPECT_TRUE(store.HasKey("Software\\Tandrel"));
    EXPECT_TRUE(store.HasKey(kKey));
    EXPECT_EQ(store.OpenKeys(), 1);                      // the parents were closed again
    EXPECT_FALSE(store.GetValue(kKey, "NormalMolCol"));  // nothing written by reading
}

TEST(Preferences, AnExistingKeyIsOpenedDirectly) {
    MemorySettingsStore store;
    store.PutValue(kKey, "NormalMolCol", platform::kSettingDword, Dword(0x123456));
    Preferences prefs(store);
    EXPECT_EQ(store.CreateAttempts(), std::vector<std::string>{kKey});
    EXPECT_EQ(prefs.NormalMolCol, 0x123456u);
    EXPECT_EQ(prefs.LightMolCol, 0u);
}

TEST(Preferences, SavedColoursAreReadByTheNextRecord) {
    MemorySettingsStore store;
    {
        Preferences prefs(store);
        prefs.NormalMolCol = 0xFF0000;
        prefs.LightMolCol = 0x0000FF;
        prefs.SaveColours();
        EXPECT_EQ(store.GetValue(kKey, "NormalMolCol"),
                  (MemorySettingsStore::Value{platform::kSettingDword, Dword(0xFF0000)}));
        EXPECT_EQ(store.GetValue(kKey, "LightMolCol"),
                  (MemorySettingsStore::Value{platform::kSettingDword, Dword(0x0000FF)}));
        prefs.Close();
        EXPECT_FALSE(prefs.IsOpen());
    }
    Preferences again(store);
    EXPECT_EQ(again.NormalMolCol, 0xFF0000u);
    EXPECT_EQ(again.LightMolCol, 0x0000FFu);

    // The last save wins; a record already made keeps what it read.
    again.NormalMolCol = 0x00FF00;
    again.SaveColours();
    Preferences third(store);
    EXPECT_EQ(third.NormalMolCol, 0x00FF00u);
    EXPECT_EQ(third.LightMolCol, 0x0000FFu);
}

TEST(Preferences, StoredValuesOfEveryShape) {
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes data;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"32-bit number", platform::kSettingDword, Dword(0xC0FFEE), 0xC0FFEE},
        {"4 bytes of another type", platform::kSettingBinary, {1, 2, 3, 4}, 0x04030201},
        {"shorter value, zero-extended", platform::kSettingBinary, {0xAB, 0xCD}, 0xCDAB},
        {"empty value", platform::kSettingBinary, {}, 0},
        {"5 bytes", platform::kSettingBinary, {1, 2, 3, 4, 5}, 0},
        {"64-bit number", platform::kSettingQword, {1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"short text", platform::kSettingString, {'a', 'b', 0}, 0},
        {"long text", platform::kSettingString, {'b', 'l', 'u', 'e', 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore store;
        store.PutValue(kKey, "NormalMolCol", c.type, c.data);
        store.PutValue(kKey, "LightMolCol", c.type, c.data);
        Preferences prefs(store);
        EXPECT_EQ(prefs.NormalMolCol, c.expected);
        EXPECT_EQ(prefs.LightMolCol, c.expected);
    }
}

// Settings that cannot be opened read as the defaults; the save then tries again and reports
// the store's failure.
TEST(Preferences, NoKeyReadsAsTheDefaultsAndTheSaveRaisesTheSystemError) {
    struct Case {
        const char* what;
        const char* failingPath;  // null: every Close fails instead
        int code;
        std::size_t attempts;  // CreateKey calls of the opening
    };
    const Case cases[] = {
        // The root cannot be created: nothing else is tried after it.
        {"root", "Software", EACCES, 3},
        // The key itself keeps failing: its parents are made, then one more try.
        {"key", Preferences::kKeyPath, EROFS, 5},
        // A parent that fails to close counts as no key.
        {"parent close", nullptr, EIO, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore store;
        if (c.failingPath)
            store.FailCreate(c.failingPath, c.code);
        else
            store.FailClose(c.code);
        Preferences prefs(store);
        EXPECT_FALSE(prefs.IsOpen());
        EXPECT_EQ(prefs.NormalMolCol, 0u);
        EXPECT_EQ(prefs.LightMolCol, 0u);
        EXPECT_EQ(store.CreateAttempts().size(), c.attempts);
        EXPECT_EQ(store.OpenKeys(), 0);
        prefs.NormalMolCol = 0xFF0000;
        ExpectSystemError([&] { prefs.SaveColours(); }, c.code);
        EXPECT_FALSE(prefs.IsOpen());
        EXPECT_FALSE(store.GetValue(kKey, "NormalMolCol"));

        // Once the store works again, the next save opens the key and writes.
        store.FailCreate(c.failingPath ? c.failingPath : "", 0);
        store.FailClose(0);
        prefs.SaveColours();
        EXPECT_TRUE(prefs.IsOpen());
        EXPECT_EQ(store.GetValue(kKey, "NormalMolCol")->data, Dword(0xFF0000));
    }
}

TEST(Preferences, AFailedOpenOnARecordWithAKeyClosesItAndReadsTheDefaults) {
    MemorySettingsStore store;
    store.PutValue(kKey, "NormalMolCol", platform::kSettingDword, Dword(7));
    Preferences prefs(store);
    EXPECT_EQ(prefs.NormalMolCol, 7u);
    store.FailCreate(kKey, ENOSPC);
    prefs.Open(store);
    EXPECT_FALSE(prefs.IsOpen());
    EXPECT_EQ(prefs.NormalMolCol, 0u);
    EXPECT_EQ(store.OpenKeys(), 0);
}

TEST(Preferences, SaveFailuresNameWhereTheColoursLive) {
    struct NamingStore final : platform::SettingsStore {
        std::unique_ptr<platform::SettingsKey> CreateKey(const char*) override {
            errno = code;
            return nullptr;
        }
        std::string Where(const char*) const override { return "/home/u/.config/T/K.conf"; }
        int code = EISDIR;
    } store;
    Preferences prefs(store);
    try {
        prefs.SaveColours();
        ADD_FAILURE() << "no Error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.Message,
                     "The molecule colours were not saved to /home/u/.config/T/K.conf: Is a "
                     "directory\n");
    }
    store.code = EBADMSG;  // the store holds something it cannot read
    try {
        prefs.SaveColours();
        ADD_FAILURE() << "no Error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code, static_cast<std::uint32_t>(EBADMSG));
        EXPECT_STREQ(e.Message,
                     "The molecule colours were not saved: /home/u/.config/T/K.conf is not a "
                     "settings file Kivo can read, so it was left as it is.\n");
    }
}

TEST(Preferences, FailedWritesRaiseAndStopAtTheFirst) {
    {
        MemorySettingsStore store;
        Preferences prefs(store);
        prefs.NormalMolCol = 1;
        prefs.LightMolCol = 2;
        store.FailWrites(ENOSPC);
        ExpectSystemError([&] { prefs.SaveColours(); }, ENOSPC);
        EXPECT_FALSE(store.GetValue(kKey, "NormalMolCol"));
        EXPECT_FALSE(store.GetValue(kKey, "LightMolCol"));
        EXPECT_TRUE(prefs.IsOpen());  // a failed save keeps the key
    }
    {
        MemorySettingsStore store;
        Preferences prefs(store);
        prefs.NormalMolCol = 1;
        prefs.LightMolCol = 2;
        store.FailWrites(EIO, 1);
        ExpectSystemError([&] { prefs.SaveColours(); }, EIO);
        EXPECT_EQ(store.GetValue(kKey, "NormalMolCol")->data, Dword(1));
        EXPECT_FALSE(store.GetValue(kKey, "LightMolCol"));
    }
}

TEST(Preferences, CloseReleasesTheKeyAndReportsAFailure) {
    MemorySettingsStore store;
    {
        Preferences prefs(store);
        EXPECT_EQ(store.OpenKeys(), 1);
        store.FailClose(EIO);
        ExpectSystemError([&] { prefs.Close(); }, EIO);
        EXPECT_FALSE(prefs.IsOpen());  // forgotten all the same
        EXPECT_EQ(store.OpenKeys(), 0);
        prefs.Close();  // and a second close does nothing
        store.FailClose(0);
    }
    {
        Preferences prefs(store);
        EXPECT_EQ(store.OpenKeys(), 1);
        Preferences moved(std::move(prefs));
        EXPECT_TRUE(moved.IsOpen());
    }
    EXPECT_EQ(store.OpenKeys(), 0);  // the destructor closes
}

TEST(Settings, NoInstalledStoreFailsAndAnInstalledOneIsUsed) {
    {
        Preferences prefs(platform::UserSettings());
        EXPECT_FALSE(prefs.IsOpen());
        ExpectSystemError([&] { prefs.SaveColours(); }, ENOSYS);
    }
    MemorySettingsStore store;
    store.PutValue(kKey, "LightMolCol", platform::kSettingDword, Dword(0xABCDEF));
    platform::InstallSettings(&store);
    {
        Preferences prefs(platform::UserSettings());
        EXPECT_EQ(prefs.LightMolCol, 0xABCDEFu);
    }
    platform::InstallSettings(nullptr);
    EXPECT_EQ(platform::UserSettings().CreateKey("Software"), nullptr);
}

TEST(MemorySettings, KeysReportSizesTypesAndMisuse) {
    MemorySettingsStore store;
    store.PutValue("Software\\A", "v", platform::kSettingBinary, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(store.CreateKey("Software\\B\\C"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    auto key = store.CreateKey("Software\\A");
    ASSERT_NE(key, nullptr);
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof buffer;
    EXPECT_FALSE(key->ReadValue("v", &type, buffer, &size));
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(type, platform::kSettingBinary);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(buffer[0], 9);  // nothing copied
    size = sizeof buffer;
    EXPECT_FALSE(key->ReadValue("missing", &type, buffer, &size));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(key->Close());
    EXPECT_FALSE(key->Close());
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(key->WriteValue("v", platform::kSettingBinary, buffer, 1));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace kivo
