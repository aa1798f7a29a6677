#include "prefs/Preferences.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "core/Error.h"

namespace kivo {
namespace {

constexpr const char* kSource = "Preferences";

// Opens or creates path; when that fails and the path has a parent, creates the parent the
// same way, closes it and tries once more. Null (errno set) when no key results.
std::unique_ptr<platform::SettingsKey> OpenOrCreate(platform::SettingsStore& store,
                                                    const std::string& path) {
    std::unique_ptr<platform::SettingsKey> key = store.CreateKey(path.c_str());
    if (key) return key;
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return nullptr;
    std::unique_ptr<platform::SettingsKey> parent = OpenOrCreate(store, path.substr(0, slash));
    if (!parent) return nullptr;
    if (!parent->Close()) KIVO_THROW(kSource, nullptr);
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

void WriteColour(platform::SettingsKey& key, const char* name, platform::Colour colour) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
        static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
    if (!key.WriteValue(name, platform::kSettingDword, bytes, sizeof bytes)) {
        KIVO_THROW(kSource, nullptr);
    }
}

}  // namespace

void Preferences::Open(platform::SettingsStore& store) {
    Close();
    key_ = OpenOrCreate(store, kKeyPath);
    if (!key_) KIVO_THROW(kSource, nullptr);
    NormalMolCol = ReadColour(*key_, "NormalMolCol");
    LightMolCol = ReadColour(*key_, "LightMolCol");
}

void Preferences::SaveColours() {
    if (!key_) {
        errno = EBADF;
        KIVO_THROW(kSource, nullptr);
    }
    WriteColour(*key_, "NormalMolCol", NormalMolCol);
    WriteColour(*key_, "LightMolCol", LightMolCol);
}

void Preferences::Close() {
    if (!key_) return;
    std::unique_ptr<platform::SettingsKey> key = std::move(key_);
    if (!key->Close()) KIVO_THROW(kSource, nullptr);
}

}  // namespace kivo
