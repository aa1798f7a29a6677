// Per-user settings in ini files under the XDG configuration directory, through QSettings. The
// directory is looked up at every CreateKey ($XDG_CONFIG_HOME when it is an absolute path,
// otherwise $HOME/.config), so a changed environment is honoured.
//
// Key paths map onto the file system as follows:
//   "Software"                the configuration directory (created with its parents)
//   "Software\Org"            the directory <config>/Org (created; its parent must exist)
//   "Software\Org\App"        the ini file <config>/Org/App.conf, created empty; for "Tandrel"
//                             and "Kivo" the file of QSettings' organisation "Tandrel",
//                             application "Kivo" in the native (ini) format
//   "Software\Org\App\A\B"    the group A/B inside that file
// Only file and group keys hold values. 32- and 64-bit numbers are stored as decimal text and any
// value that is such a text reads back as a number of that size (so a text value that looks like
// a number reads back as a number); other text is text; binary and every other type is stored as
// bytes and reads back as binary. A file that QSettings cannot read whole (not an ini file, or
// unreadable) gives no values (EBADMSG, EACCES) and is never written: QSettings would write back
// only the part it understood.
#pragma once

#include <memory>
#include <string>

#include "platform/Settings.h"

namespace kivo::platform {

class QtSettingsStore final : public SettingsStore {
  public:
    std::unique_ptr<SettingsKey> CreateKey(const char* path) override;
    // The directory or ini file of the key (groups live in their file).
    std::string Where(const char* path) const override;

    // The configuration directory as the environment gives it now; empty (errno set) if none.
    static std::string ConfigDirectory();
};

}  // namespace kivo::platform
