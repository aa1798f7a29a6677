// The per-game record of the two creation colours, and its settings store.
#pragma once

#include <memory>
#include <string>

#include "platform/Settings.h"
#include "platform/Types.h"

namespace kivo {

class Preferences {
  public:
    // The settings key of the record, under the current user.
    static constexpr const char* kKeyPath = "Software\\Tandrel\\Kivo";

    // A plain record with both colours 0 and no key: nothing is read or saved. For the engine's
    // tests and the headless runner.
    Preferences() = default;
    // What a game makes: opens (or creates) the key in store and reads both colours; see Open.
    explicit Preferences(platform::SettingsStore& store) { Open(store); }
    // Closes an open key, reporting nothing; call Close to learn of a failure.
    ~Preferences() {
        if (key_) key_->Close();
    }
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    Preferences(Preferences&&) noexcept = default;
    Preferences& operator=(Preferences&&) noexcept = default;

    // Opens (or creates) the key in store, closing the record's key first, and reads both
    // colours. A value that is missing, larger than 4 bytes, text or unreadable reads as 0.
    // Settings that cannot be opened at all read as 0 too (the game goes on with the engine's
    // defaults): the record then has no key, and SaveColours tries to open it again. The store
    // must outlive the record.
    void Open(platform::SettingsStore& store);
    // Writes NormalMolCol, then LightMolCol, as 32-bit numbers. Raises Error (with the system's
    // code and a message naming where the colours live) when the key cannot be opened or a
    // write fails (the first failing leaves the second unwritten); a store that holds something
    // it cannot read (EBADMSG) is left as it is.
    void SaveColours();
    // Closes the key if one is open and forgets it; raises Error when closing fails.
    void Close();
    bool IsOpen() const { return key_ != nullptr; }

    // 0 means not set; the engine then stores its defaults into the record.
    platform::Colour NormalMolCol = 0;
    platform::Colour LightMolCol = 0;

  private:
    [[noreturn]] void RaiseSaveFailure(int code, int line) const;

    platform::SettingsStore* store_ = nullptr;
    std::unique_ptr<platform::SettingsKey> key_;
};

}  // namespace kivo
