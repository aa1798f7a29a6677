#include "platform/memory/MemorySettings.h"

#include <cerrno>
#include <cstring>

namespace kivo::platform {

struct MemorySettingsStore::State {
    mutable std::mutex mutex;
    // Key path -> (value name -> value).
    std::map<std::string, std::map<std::string, Value>> keys;
    std::vector<std::string> createAttempts;
    int openKeys = 0;
    std::string failCreatePath;
    int failCreateCode = 0;
    int failWriteCode = 0;
    int writesBeforeFailure = 0;
    int failCloseCode = 0;
};

namespace {

std::string ParentOf(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class MemoryKey final : public SettingsKey {
  public:
    MemoryKey(std::shared_ptr<MemorySettingsStore::State> state, std::string path)
        : state_(std::move(state)), path_(std::move(path)) {}
    ~MemoryKey() override { Release(); }

    bool ReadValue(const char* name, std::uint32_t* type, void* buffer,
                   std::uint32_t* size) override {
        if (!state_) return Fail(EBADF);
        if (!name || !type || !size || (*size && !buffer)) return Fail(EINVAL);
        std::lock_guard lock(state_->mutex);
        auto key = state_->keys.find(path_);
        if (key == state_->keys.end()) return Fail(ENOENT);  // deleted under us
        auto value = key->second.find(name);
        if (value == key->second.end()) return Fail(ENOENT);
        const std::vector<std::uint8_t>& data = value->second.data;
        *type = value->second.type;
        const bool fits = data.size() <= *size;
        *size = static_cast<std::uint32_t>(data.size());
        if (!fits) return Fail(ERANGE);
        if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
        return true;
    }

    bool WriteValue(const char* name, std::uint32_t type, const void* data,
                    std::uint32_t size) override {
        if (!state_) return Fail(EBADF);
        if (!name || (size && !data)) return Fail(EINVAL);
        std::lock_guard lock(state_->mutex);
        if (state_->failWriteCode) {
            if (state_->writesBeforeFailure == 0) return Fail(state_->failWriteCode);
            --state_->writesBeforeFailure;
        }
        auto key = state_->keys.find(path_);
        if (key == state_->keys.end()) return Fail(ENOENT);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        key->second[name] = {type, std::vector<std::uint8_t>(bytes, bytes + size)};
        return true;
    }

    bool Close() override {
        if (!state_) return Fail(EBADF);
        int code = 0;
        {
            std::lock_guard lock(state_->mutex);
            code = state_->failCloseCode;
        }
        Release();
        return code ? Fail(code) : true;
    }

  private:
    static bool Fail(int code) {
        errno = code;
        return false;
    }
    void Release() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            --state_->openKeys;
        }
        state_.reset();
    }

    std::shared_ptr<MemorySettingsStore::State> state_;
    std::string path_;
};

}  // namespace

MemorySettingsStore::MemorySettingsStore() : state_(std::make_shared<State>()) {}
MemorySettingsStore::~MemorySettingsStore() = default;

std::unique_ptr<SettingsKey> MemorySettingsStore::CreateKey(const char* path) {
    if (!path || !*path) {
        errno = EINVAL;
        return nullptr;
    }
    std::lock_guard lock(state_->mutex);
    state_->createAttempts.emplace_back(path);
    if (state_->failCreateCode && state_->failCreatePath == path) {
        errno = state_->failCreateCode;
        return nullptr;
    }
    const std::string parent = ParentOf(path);
    if (!parent.empty() && !state_->keys.contains(parent)) {
        errno = ENOENT;
        return nullptr;
    }
    state_->keys.try_emplace(path);
    ++state_->openKeys;
    return std::make_unique<MemoryKey>(state_, path);
}

bool MemorySettingsStore::HasKey(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    return state_->keys.contains(path);
}

void MemorySettingsStore::PutValue(const std::string& path, const std::string& name,
                                   std::uint32_t type, std::vector<std::uint8_t> data) {
    std::lock_guard lock(state_->mutex);
    for (std::string p = path; !p.empty(); p = ParentOf(p)) state_->keys.try_emplace(p);
    state_->keys[path][name] = {type, std::move(data)};
}

std::optional<MemorySettingsStore::Value> MemorySettingsStore::GetValue(
    const std::string& path, const std::string& name) const {
    std::lock_guard lock(state_->mutex);
    auto key = state_->keys.find(path);
    if (key == state_->keys.end()) return std::nullopt;
    auto value = key->second.find(name);
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

std::vector<std::string> MemorySettingsStore::CreateAttempts() const {
    std::lock_guard lock(state_->mutex);
    return state_->createAttempts;
}

int MemorySettingsStore::OpenKeys() const {
    std::lock_guard lock(state_->mutex);
    return state_->openKeys;
}

void MemorySettingsStore::FailCreate(const std::string& path, int code) {
    std::lock_guard lock(state_->mutex);
    state_->failCreatePath = path;
    state_->failCreateCode = code;
}

void MemorySettingsStore::FailWrites(int code, int after) {
    std::lock_guard lock(state_->mutex);
    state_->failWriteCode = code;
    state_->writesBeforeFailure = after;
}

void MemorySettingsStore::FailClose(int code) {
    std::lock_guard lock(state_->mutex);
    state_->failCloseCode = code;
}

}  // namespace kivo::platform
