#include "platform/qt/QtSettings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

namespace kivo::platform {
namespace {

bool Fail(int code) {
    errno = code;
    return false;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('\\', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// A part that can name a directory, file or group: not empty, no separator, not "." or "..".
bool ValidPart(const std::string& part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of("/\\") == std::string::npos && part.find('\0') == std::string::npos;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the directory unless it exists; its parent must exist.
bool MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    if (errno == EEXIST) return IsDirectory(path) ? true : Fail(ENOTDIR);
    return false;
}

// The reason a write to file failed, as an errno code.
int WriteFailureCode(const std::string& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    const std::string dir = std::filesystem::path(file).parent_path().string();
    if (::access(dir.c_str(), W_OK) != 0) return errno;
    return EIO;
}

// A file's size and modification time: QSettings parses a file again only when one of them has
// changed, and reports a format error only on the parse itself.
struct Signature {
    long long size = -1;
    long long mtimeNs = 0;
    bool operator==(const Signature&) const = default;
};

Signature SignatureOf(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// The files that QSettings found malformed, as they were then: a later QSettings of the same
// file, served from Qt's cache of that parse, reports no error.
std::mutex malformedMutex;
std::map<std::string, Signature> malformed;

constexpr std::size_t kMaxFileSize = 1 << 20;  // far beyond two numbers and a hand-made note

// 0 when every line of the file is one QSettings reads whole: blank, a comment (';'), a section
// header closed on its line, a line with '=', or the continuation of a line ending in '\';
// otherwise an errno code (EBADMSG when it is not such a file). Read without blocking.
int CheckIniText(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    struct stat st {};
    std::string text;
    int code = 0;
    if (::fstat(fd, &st) != 0) {
        code = errno;
    } else if (!S_ISREG(st.st_mode)) {
        code = EBADMSG;
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
        code = EFBIG;
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) code = errno;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        text.resize(done);
    }
    ::close(fd);
    if (code) return code;
    if (text.find('\0') != std::string::npos) return EBADMSG;
    bool continued = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        const bool wasContinued = continued;
        continued = !line.empty() && line.back() == '\\';
        if (wasContinued || first == std::string_view::npos || line[first] == ';') continue;
        if (line[first] == '[') {
            if (line.find(']', first) == std::string_view::npos) return EBADMSG;
            continue;
        }
        if (line.find('=') == std::string_view::npos) return EBADMSG;
    }
    return 0;
}

// Whether QSettings read the file whole (so that writing it back loses nothing); otherwise
// false with errno EBADMSG (not an ini file) or EACCES. Qt's own verdict comes only with a
// parse, so the text is checked here too.
bool Readable(const QSettings& settings, const std::string& file) {
    const QSettings::Status status = settings.status();
    const Signature now = SignatureOf(file);
    if (status == QSettings::NoError) {
        if (const int code = CheckIniText(file)) return Fail(code);
    }
    std::lock_guard lock(malformedMutex);
    switch (status) {
        case QSettings::NoError: {
            auto it = malformed.find(file);
            if (it == malformed.end()) return true;
            if (it->second == now) return Fail(EBADMSG);
            malformed.erase(it);  // changed since, and read whole this time
            return true;
        }
        case QSettings::AccessError:
            return Fail(EACCES);
        default:
            malformed[file] = now;
            return Fail(EBADMSG);
    }
}

// A text of decimal digits only, as a number; false when it is not one or exceeds 64 bits.
bool ParseNumber(const QString& text, unsigned long long* number) {
    if (text.isEmpty() || text.size() > 20) return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    bool ok = false;
    *number = text.toULongLong(&ok, 10);
    return ok;
}

void PutLittleEndian(std::vector<std::uint8_t>& out, unsigned long long number, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
}

// The stored form of a value read from the file: its type and bytes.
void Decode(const QVariant& value, std::uint32_t* type, std::vector<std::uint8_t>* data) {
    data->clear();
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        *type = kSettingBinary;
        data->assign(bytes.begin(), bytes.end());
        return;
    }
    QString text;
    if (value.typeId() == QMetaType::QStringList) {
        text = value.toStringList().join(QStringLiteral(", "));
    } else if (value.canConvert<QString>()) {
        text = value.toString();
    } else {
        *type = kSettingBinary;  // a value of a kind this store never writes
        return;
    }
    unsigned long long number = 0;
    if (ParseNumber(text, &number)) {
        const bool small = number <= 0xFFFFFFFFull;
        *type = small ? kSettingDword : kSettingQword;
        PutLittleEndian(*data, number, small ? 4 : 8);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    *type = kSettingString;
    data->assign(utf8.begin(), utf8.end());
    data->push_back(0);
}

QVariant Encode(std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
    if ((type == kSettingDword && size == 4) || (type == kSettingQword && size == 8)) {
        unsigned long long number = 0;
        for (std::uint32_t i = 0; i < size; ++i)
            number |= static_cast<unsigned long long>(data[i]) << (8 * i);
        return QString::number(number);
    }
    if (type == kSettingString) {
        std::uint32_t n = 0;
        while (n < size && data[n] != 0) ++n;
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
    }
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

class QtSettingsKey final : public SettingsKey {
  public:
    // file empty: a directory key, which holds no values.
    QtSettingsKey(std::string file, QString group)
        : file_(std::move(file)), group_(std::move(group)) {}

    bool ReadValue(const char* name, std::uint32_t* type, void* buffer,
                   std::uint32_t* size) override {
        if (closed_) return Fail(EBADF);
        if (!name || !type || !size || (*size && !buffer)) return Fail(EINVAL);
        QString key;
        if (!KeyFor(name, &key)) return false;
        if (file_.empty()) return Fail(ENOENT);
        QSettings settings(QString::fromStdString(file_), QSettings::NativeFormat);
        // A file read only in part is not trusted for any value.
        if (!Readable(settings, file_)) return false;
        const QVariant value = settings.value(key);
        if (!value.isValid()) return Fail(ENOENT);
        std::vector<std::uint8_t> data;
        Decode(value, type, &data);
        const bool fits = data.size() <= *size;
        *size = static_cast<std::uint32_t>(data.size());
        if (!fits) return Fail(ERANGE);
        if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
        return true;
    }

    bool WriteValue(const char* name, std::uint32_t type, const void* data,
                    std::uint32_t size) override {
        if (closed_) return Fail(EBADF);
        if (!name || (size && !data)) return Fail(EINVAL);
        QString key;
        if (!KeyFor(name, &key)) return false;
        if (file_.empty()) return Fail(EISDIR);
        QSettings settings(QString::fromStdString(file_), QSettings::NativeFormat);
        // QSettings would write back only what it could read, dropping the rest of the file.
        if (!Readable(settings, file_)) return false;
        settings.setValue(key, Encode(type, static_cast<const std::uint8_t*>(data), size));
        settings.sync();
        switch (settings.status()) {
            case QSettings::NoError:
                return true;
            case QSettings::AccessError:
                return Fail(WriteFailureCode(file_));
            default:
                return Fail(EIO);  // the file is not a readable ini file
        }
    }

    bool Close() override {
        if (closed_) return Fail(EBADF);
        closed_ = true;
        return true;
    }

  private:
    // The QSettings key of a value name; a name that QSettings would read as a group fails.
    bool KeyFor(const char* name, QString* key) const {
        const QString n = QString::fromUtf8(name);
        if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\'))) {
            return Fail(EINVAL);
        }
        *key = group_.isEmpty() ? n : group_ + QLatin1Char('/') + n;
        return true;
    }

    std::string file_;
    QString group_;
    bool closed_ = false;
};

}  // namespace

std::string QtSettingsStore::Where(const char* path) const {
    const std::vector<std::string> parts = SplitPath(path ? path : "");
    std::string where = ConfigDirectory();
    if (where.empty() || parts.empty() || parts[0] != "Software") return path ? path : "";
    if (parts.size() >= 2) where += "/" + parts[1];
    if (parts.size() >= 3) where += "/" + parts[2] + ".conf";
    return where;
}

std::string QtSettingsStore::ConfigDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;  // a relative value is to be ignored
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/') {
            base = found->pw_dir;
        }
    }
    if (base.empty()) {
        errno = ENOENT;
        return {};
    }
    return base + "/.config";
}

std::unique_ptr<SettingsKey> QtSettingsStore::CreateKey(const char* path) {
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    const std::vector<std::string> parts = SplitPath(path);
    if (parts[0] != "Software") {
        errno = ENOENT;
        return nullptr;
    }
    for (const std::string& part : parts) {
        if (!ValidPart(part)) {
            errno = EINVAL;
            return nullptr;
        }
    }
    const std::string root = ConfigDirectory();
    if (root.empty()) return nullptr;

    if (parts.size() == 1) {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (ec || !IsDirectory(root)) {
            errno = ec ? ec.value() : ENOTDIR;
            return nullptr;
        }
        return std::make_unique<QtSettingsKey>(std::string(), QString());
    }
    const std::string dir = root + "/" + parts[1];
    if (parts.size() == 2) {
        if (!MakeDirectory(dir)) return nullptr;
        return std::make_unique<QtSettingsKey>(std::string(), QString());
    }
    const std::string file = dir + "/" + parts[2] + ".conf";
    if (parts.size() == 3) {
        // Creating the key is creating its file: this also shows at once that it is writable.
        // Without blocking: a FIFO in its place would wait for a reader for ever.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return nullptr;
        struct stat st {};
        const int statResult = ::fstat(fd, &st);
        const int code = statResult != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
        ::close(fd);
        if (code) {
            errno = code;
            return nullptr;
        }
        return std::make_unique<QtSettingsKey>(file, QString());
    }
    // A group: its file must exist. Groups are implicit in the file.
    if (::access(file.c_str(), F_OK) != 0) return nullptr;
    QStringList groups;
    for (std::size_t i = 3; i < parts.size(); ++i) groups << QString::fromStdString(parts[i]);
    return std::make_unique<QtSettingsKey>(file, groups.join(QLatin1Char('/')));
}

}  // namespace kivo::platform
