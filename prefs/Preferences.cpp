#include "prefs/Preferences.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "core/Error.h"

namespace kivo {
namespace {

constexpr const char* kSource = "Preferences";

// Opens or creates path; when that fails and the path has a parent, creates the parent the
// same way, closes it and tries once more. Null (errno set) when no key results, a parent that
// fails to close included.
std::unique_ptr<platform::SettingsKey> OpenOrCreate(platform::SettingsStore& store,
                                                    const std::string& path) {
    std::unique_ptr<platform::SettingsKey> key = store.CreateKey(path.c_str());
    if (key) return key;
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return nullptr;
    std::unique_ptr<platform::SettingsKey> parent = OpenOrCreate(store, path.substr(0, slash));
    if (!parent) return nullptr;
    const bool closed = parent->Close();
    const int code = errno;
    parent.reset();  // already closed: its destructor must not change errno
    if (!closed) {
        errno = code;
        return nullptr;
    }
    return store.CreateKey(path.c_str());
}

// A colour value: at most 4 bytes of any type but text, little-endian, zero-extended; anything
// else (missing, longer, text, unreadable) is 0.
platform::Colour ReadColour(platform::SettingsKey& key, const char* name) {
    std::uint8_t bytes[4] = {};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof bytes;
    if (!key.ReadValue(name, &type, bytes, &size)) return 0;
    if (size > sizeof bytes || type == platform::kSettingString) return 0;
    platform::Colour colour = 0;
    for (std::uint32_t i = 0; i < size; ++i)
        colour |= static_cast<platform::Colour>(bytes[i]) << (8 * i);
    return colour;
}

// False (errno set) when the write fails.
bool WriteColour(platform::SettingsKey& key, const char* name, platform::Colour colour) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
        static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
    return key.WriteValue(name, platform::kSettingDword, bytes, sizeof bytes);
}

}  // namespace

void Preferences::Open(platform::SettingsStore& store) {
    Close();
    store_ = &store;
    NormalMolCol = 0;
    LightMolCol = 0;
    key_ = OpenOrCreate(store, kKeyPath);
    if (!key_) return;  // unreadable settings: the defaults, and a save tries again
    NormalMolCol = ReadColour(*key_, "NormalMolCol");
    LightMolCol = ReadColour(*key_, "LightMolCol");
}

void Preferences::SaveColours() {
    if (!key_) {
        if (!store_) RaiseSaveFailure(EBADF, __LINE__);
        key_ = OpenOrCreate(*store_, kKeyPath);
        if (!key_) RaiseSaveFailure(errno, __LINE__);
    }
    if (!WriteColour(*key_, "NormalMolCol", NormalMolCol)) RaiseSaveFailure(errno, __LINE__);
    if (!WriteColour(*key_, "LightMolCol", LightMolCol)) RaiseSaveFailure(errno, __LINE__);
}

void Preferences::RaiseSaveFailure(int code, int line) const {
    const std::string where = store_ ? store_->Where(kKeyPath) : std::string("the settings");
    std::string text;  // cut to the record's size by Error
    if (code == EBADMSG) {
        text = "The molecule colours were not saved: " + where +
               " is not a settings file Kivo can read, so it was left as it is.\n";
    } else {
        char reason[Error::kMessageSize] = "";
        if (!SystemErrorText(static_cast<std::uint32_t>(code), reason, sizeof reason))
            throw kFatalConversionText;
        text = "The molecule colours were not saved to " + where + ": " + reason;
    }
    throw Error(kSource, line, static_cast<std::uint32_t>(code), text.c_str());
}

void Preferences::Close() {
    if (!key_) return;
    std::unique_ptr<platform::SettingsKey> key = std::move(key_);
    if (!key->Close()) KIVO_THROW(kSource, nullptr);
}

}  // namespace kivo
