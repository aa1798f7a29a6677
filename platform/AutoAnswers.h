// Answers for message boxes, file dialogs, modal dialogs and shell opens given in advance.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace kivo::platform {

// Answers for message boxes, file dialogs and modal dialogs, so that tests (and a headless run)
// can drive them. A host that finds an answer waiting uses it instead of showing anything, and
// records what it was asked. Thread-safe.
class AutoAnswers {
  public:
    struct Asked {
        enum class Kind { MessageBox, OpenFile, SaveFile, Dialog, ShellOpen } kind;
        std::string caption;  // box caption, dialog title, or the dialog template id
        std::string text;     // box text; file dialogs: the proposed name; shell: the target
        std::uint32_t style = 0;
        WindowHandle owner = kNoWindow;
    };

    // The next message box is answered with result (IDOK, IDYES, IDNO, ...).
    void PushBox(int result);
    // The next open or save dialog answers path; an empty path is a cancel.
    void PushFile(std::string path);
    // The next modal dialog of that template gets a click on control id once it is set up.
    void PushDialogClick(int templateId, int controlId);
    // The next shell open reports ok instead of starting a program.
    void PushShell(bool ok);

    std::optional<int> TakeBox(const Asked& asked);
    std::optional<std::string> TakeFile(const Asked& asked);
    std::optional<int> TakeDialogClick(int templateId, const Asked& asked);
    std::optional<bool> TakeShell(const Asked& asked);

    std::vector<Asked> History() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::deque<int> boxes_;
    std::deque<std::string> files_;
    std::deque<std::pair<int, int>> clicks_;
    std::deque<bool> shells_;
    std::vector<Asked> history_;
};
// The answers of the process, shared by every host.
inline AutoAnswers& TheAutoAnswers();

inline void AutoAnswers::PushBox(int result) {
    std::lock_guard lock(mutex_);
    boxes_.push_back(result);
}

inline void AutoAnswers::PushFile(std::string path) {
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(path));
}

inline void AutoAnswers::PushDialogClick(int templateId, int controlId) {
    std::lock_guard lock(mutex_);
    clicks_.emplace_back(templateId, controlId);
}

inline void AutoAnswers::PushShell(bool ok) {
    std::lock_guard lock(mutex_);
    shells_.push_back(ok);
}

inline std::optional<bool> AutoAnswers::TakeShell(const Asked& asked) {
    std::lock_guard lock(mutex_);
    history_.push_back(asked);
    if (shells_.empty()) return std::nullopt;
    const bool ok = shells_.front();
    shells_.pop_front();
    return ok;
}

inline std::optional<int> AutoAnswers::TakeBox(const Asked& asked) {
    std::lock_guard lock(mutex_);
    history_.push_back(asked);
    if (boxes_.empty()) return std::nullopt;
    const int result = boxes_.front();
    boxes_.pop_front();
    return result;
}

inline std::optional<std::string> AutoAnswers::TakeFile(const Asked& asked) {
    std::lock_guard lock(mutex_);
    history_.push_back(asked);
    if (files_.empty()) return std::nullopt;
    std::string path = std::move(files_.front());
    files_.pop_front();
    return path;
}

inline std::optional<int> AutoAnswers::TakeDialogClick(int templateId, const Asked& asked) {
    std::lock_guard lock(mutex_);
    history_.push_back(asked);
    for (auto it = clicks_.begin(); it != clicks_.end(); ++it) {
        if (it->first == templateId) {
            const int control = it->second;
            clicks_.erase(it);
            return control;
        }
    }
    return std::nullopt;
}

inline std::vector<AutoAnswers::Asked> AutoAnswers::History() const {
    std::lock_guard lock(mutex_);
    return history_;
}

inline void AutoAnswers::Clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    files_.clear();
    clicks_.clear();
    shells_.clear();
    history_.clear();
}

inline AutoAnswers& TheAutoAnswers() {
    static AutoAnswers answers;
    return answers;
}

}  // namespace kivo::platform
