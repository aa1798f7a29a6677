// Settings kept in memory, for tests of code that must not touch the disk. Keys are created only
// under an existing parent (a key without a backslash is a root key and always creatable), so
// callers that build missing parents are exercised. Every call can be made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Settings.h"

namespace kivo::platform {

class MemorySettingsStore final : public SettingsStore {
  public:
    struct Value {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        bool operator==(const Value&) const = default;
    };

    MemorySettingsStore();
    ~MemorySettingsStore() override;

    std::unique_ptr<SettingsKey> CreateKey(const char* path) override;

    // Inspection and setup for tests; PutValue creates the key and its parents.
    bool HasKey(const std::string& path) const;
    void PutValue(const std::string& path, const std::string& name, std::uint32_t type,
                  std::vector<std::uint8_t> data);
    std::optional<Value> GetValue(const std::string& path, const std::string& name) const;
    // Every path that CreateKey was asked for, in order.
    std::vector<std::string> CreateAttempts() const;
    // Keys open now.
    int OpenKeys() const;

    // Faults (an errno code; 0 clears): CreateKey of exactly this path fails.
    void FailCreate(const std::string& path, int code);
    // After `after` more successful writes, every write fails.
    void FailWrites(int code, int after = 0);
    // Every Close fails (the key is released all the same).
    void FailClose(int code);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace kivo::platform
