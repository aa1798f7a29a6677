#include "platform/Settings.h"

#include <cerrno>

namespace kivo::platform {
namespace {

// The store in use until a backend is installed: it opens nothing, so a forgotten installation
// shows as a clear failure instead of settings silently lost.
class NoSettingsStore final : public SettingsStore {
  public:
    std::unique_ptr<SettingsKey> CreateKey(const char*) override {
        errno = ENOSYS;
        return nullptr;
    }
};

NoSettingsStore noSettings;
SettingsStore* installed = nullptr;

}  // namespace

SettingsStore& UserSettings() {
    return installed ? *installed : noSettings;
}

void InstallSettings(SettingsStore* store) {
    installed = store;
}

}  // namespace kivo::platform
