// The per-user settings store: keys named by backslash-separated paths ("Software\Tandrel\Kivo"),
// each holding named values with a type and a size. Calls return false or null on failure and
// leave errno set, so that the caller raises an Error carrying it. A store never replaces what it
// cannot read: a write to a key whose stored form is damaged fails with EBADMSG and leaves it as
// it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kivo::platform {

// Value types (the original platform's codes).
inline constexpr std::uint32_t kSettingString = 1;  // text with its terminating NUL
inline constexpr std::uint32_t kSettingBinary = 3;
inline constexpr std::uint32_t kSettingDword = 4;   // 32-bit number, little-endian
inline constexpr std::uint32_t kSettingQword = 11;  // 64-bit number, little-endian

// An open key. Used by one thread at a time.
class SettingsKey {
  public:
    virtual ~SettingsKey() = default;

    // Reads value `name`. On entry *size is the size of buffer. On success the value is copied,
    // *type and *size get its type and size. A missing value fails with ENOENT; a value larger
    // than the buffer fails with ERANGE, *type and *size then give the stored type and size and
    // nothing is copied.
    virtual bool ReadValue(const char* name, std::uint32_t* type, void* buffer,
                           std::uint32_t* size) = 0;
    // Writes value `name`, replacing any value of that name, and makes it lasting.
    virtual bool WriteValue(const char* name, std::uint32_t type, const void* data,
                            std::uint32_t size) = 0;
    // Releases the key; every other call fails (EBADF) afterwards. The destructor closes too.
    virtual bool Close() = 0;
};

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // Opens key `path`, creating it if it does not exist yet. A key whose parent key does not
    // exist cannot be created (ENOENT): the caller creates the parent first.
    virtual std::unique_ptr<SettingsKey> CreateKey(const char* path) = 0;
    // Where key `path` keeps its values, for messages to the user (a file's path); the key path
    // itself unless the store says otherwise.
    virtual std::string Where(const char* path) const { return path ? path : ""; }
};

// The store of the current user that the system uses. Without an installed one, every
// CreateKey fails with ENOSYS.
SettingsStore& UserSettings();
// Installs the store for the process (nullptr returns to the failing one). Call before threads
// start.
void InstallSettings(SettingsStore* store);

}  // namespace kivo::platform
