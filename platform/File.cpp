#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/Error.h"

namespace kivo::platform {

namespace {

// A file on disk through a POSIX descriptor. Reads fill the buffer unless the file ends;
// writes are complete or fail.
class PosixFile final : public File {
  public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool ReadFile(void* buffer, std::size_t size, std::size_t* done) override {
        return Transfer(size, done, [&](std::size_t total) -> ssize_t {
            const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, size - total);
            return n == 0 ? kEnd : n;
        });
    }

    bool WriteFile(const void* buffer, std::size_t size, std::size_t* done) override {
        return Transfer(size, done, [&](std::size_t total) -> ssize_t {
            const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, size - total);
            if (n == 0) errno = EIO;  // a write that makes no progress would loop for ever
            return n == 0 ? -1 : n;
        });
    }

    bool Sync() override {
        if (fd_ < 0) {
            errno = EBADF;
            return false;
        }
        while (::fsync(fd_) != 0) {
            if (errno != EINTR) return false;
        }
        return true;
    }

    bool Close() override {
        if (fd_ < 0) {
            errno = EBADF;
            return false;
        }
        int fd = fd_;
        fd_ = -1;
        // The descriptor is gone whatever close reports; EINTR must not be retried on Linux.
        return ::close(fd) == 0 || errno == EINTR;
    }

    std::uint64_t BytesLeft() override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return kUnknownSize;
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at < 0) return kUnknownSize;
        return st.st_size > at ? static_cast<std::uint64_t>(st.st_size - at) : 0;
    }

  private:
    // What a move returns for the end of the file (a read of 0 bytes).
    static constexpr ssize_t kEnd = -2;

    // Calls move(total so far) until size bytes are moved, the file ends or an error other than
    // an interruption (after which the move is tried again); the bytes moved go to done.
    template <typename Move>
    bool Transfer(std::size_t size, std::size_t* done, Move move) {
        std::size_t total = 0;
        bool ok = true;
        if (fd_ < 0) {
            errno = EBADF;
            ok = false;
        }
        while (ok && total < size) {
            const ssize_t n = move(total);
            if (n == kEnd) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
            } else {
                total += static_cast<std::size_t>(n);
            }
        }
        if (done) *done = total;
        return ok;
    }

    int fd_;
};

int OpenFlags(OpenMode mode) {
    switch (mode) {
        case OpenMode::ReadExisting:
            // Without O_NONBLOCK, opening a FIFO waits for a writer; O_NOCTTY keeps a terminal
            // from becoming the controlling one.
            return O_RDONLY | O_NONBLOCK | O_NOCTTY;
        case OpenMode::CreateNew:
            return O_WRONLY | O_CREAT | O_EXCL;
        case OpenMode::CreateAlways:
            return O_WRONLY | O_CREAT | O_TRUNC;
    }
    return -1;
}

int OpenRetrying(const char* path, int flags, mode_t perms) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, perms);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens a regular file for reading; -1 with errno set, and *notRegular true when the file
// exists but is not a regular one.
int OpenRegular(const std::string& path, bool* notRegular) {
    *notRegular = false;
    int fd = OpenRetrying(path.c_str(), OpenFlags(OpenMode::ReadExisting), 0);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        *notRegular = true;
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Reads of a regular file never wait; the flag goes so that nothing sees it later.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool BadPath(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos;
}

}  // namespace

std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode) {
    int flags = OpenFlags(mode);
    if (flags < 0 || BadPath(path)) {
        errno = flags < 0 ? EINVAL : ENOENT;
        return nullptr;
    }
    int fd;
    if (mode == OpenMode::ReadExisting) {
        bool notRegular = false;
        fd = OpenRegular(path, &notRegular);
    } else {
        fd = OpenRetrying(path.c_str(), flags, 0666);
    }
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<File> OpenForLoading(const std::string& path, const char* source, int line) {
    if (BadPath(path)) {
        errno = ENOENT;
        throw Error(source, line, nullptr);
    }
    bool notRegular = false;
    const int fd = OpenRegular(path, &notRegular);
    if (fd < 0) throw Error(source, line, notRegular ? kNotRegularFileText : nullptr);
    return std::make_unique<PosixFile>(fd);
}

// ---- ReplacingFile ----

namespace {

std::atomic<int> gFailUnnamedOpen{0};
std::atomic<int> gFailUnnamedLink{0};

// Follows symbolic links at path to the final name (which need not exist yet); false with
// errno set (ELOOP for too many links).
bool FinalTarget(const std::string& path, std::string* target) {
    std::string at = path;
    for (int links = 0; links < 40; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) break;  // a new file, or a dangling link's target
            return false;
        }
        if (!S_ISLNK(st.st_mode)) break;
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) >= link.size()) {
            errno = ENAMETOOLONG;  // the link changed under us
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link.empty()) {
            errno = ENOENT;
            return false;
        }
        if (link[0] == '/') {
            at = link;
        } else {
            const auto slash = at.rfind('/');
            at = slash == std::string::npos ? link : at.substr(0, slash + 1) + link;
        }
        if (links == 39) {
            errno = ELOOP;
            return false;
        }
    }
    *target = at;
    return true;
}

std::string TemporaryName(const std::string& folder, const std::string& base, unsigned value) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", value);
    // A long name is shortened so that the temporary one stays within the name limit.
    return folder + "." + base.substr(0, 200) + "." + suffix + ".tmp";
}

// Creates a file under a new temporary name in folder; -1 with errno set.
int CreateNamed(const std::string& folder, const std::string& base, mode_t perms,
                std::string* name) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = TemporaryName(folder, base, static_cast<unsigned>(random()));
        int fd = OpenRetrying(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL, perms);
        if (fd >= 0) {
            *name = std::move(temporary);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Copies the whole of from into to (both at their start); false with errno set.
bool CopyAll(int from, int to) {
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        ssize_t written = 0;
        while (written < n) {
            const ssize_t w =
                ::pwrite(to, buffer + written, static_cast<std::size_t>(n - written), at + written);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (w == 0) {
                errno = EIO;
                return false;
            }
            written += w;
        }
        at += n;
    }
}

}  // namespace

void ReplacingFile::FailUnnamedForTest(int stage, int error) {
    (stage == 0 ? gFailUnnamedOpen : gFailUnnamedLink).store(error);
}

ReplacingFile::ReplacingFile(std::string target, std::string folder, std::string base, int fd,
                             bool unnamed)
    : target_(std::move(target)),
      folder_(std::move(folder)),
      base_(std::move(base)),
      fd_(fd),
      file_(std::make_unique<PosixFile>(fd)),
      unnamed_(unnamed) {}

ReplacingFile::~ReplacingFile() {
    if (!committed_) {
        if (file_) file_->Close();
        // An unnamed file vanishes with its descriptor.
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
}

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& path) {
    if (BadPath(path)) {
        errno = ENOENT;
        return nullptr;
    }
    std::string target;
    if (!FinalTarget(path, &target)) return nullptr;
    std::string folder;
    std::string base = target;
    if (auto slash = target.rfind('/'); slash != std::string::npos) {
        folder = target.substr(0, slash + 1);
        base = target.substr(slash + 1);
    }
    if (base.empty()) {
        errno = EISDIR;
        return nullptr;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    // The rename would replace a file the user may not write; the effective ids decide, as
    // they would for writing it in place.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return nullptr;
    const bool keep = exists && S_ISREG(st.st_mode);

    int fd = -1;
    bool unnamed = false;
    const std::string where = folder.empty() ? std::string(".") : folder;
    if (const int injected = gFailUnnamedOpen.load()) {
        errno = injected;
    } else {
        do {
            fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    std::string temporary;
    if (fd >= 0) {
        unnamed = true;
    } else {
        // No unnamed files here (or the folder refused one): a named temporary file.
        fd = CreateNamed(folder, base, 0666, &temporary);
        if (fd < 0) return nullptr;
    }
    std::unique_ptr<ReplacingFile> out(
        new ReplacingFile(target, std::move(folder), std::move(base), fd, unnamed));
    out->temporary_ = std::move(temporary);
    if (keep) {
        // The owner and group first: changing them clears the set-id bits, which the mode
        // then puts back. A user who may not give the file its owner or group is refused, as
        // the replacement would otherwise take the file over.
        const bool kept = ((st.st_uid == ::geteuid() && st.st_gid == ::getegid()) ||
                           ::fchown(fd, st.st_uid, st.st_gid) == 0) &&
                          ::fchmod(fd, st.st_mode & 07777) == 0;
        if (!kept) {
            const int error = errno;
            out.reset();  // removes the new file
            errno = error;
            return nullptr;
        }
    }
    return out;
}

// Gives the unnamed file a temporary name beside the target; false with errno set.
bool ReplacingFile::NameUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = TemporaryName(folder_, base_, static_cast<unsigned>(random()));
        if (const int injected = gFailUnnamedLink.load()) {
            errno = injected;
            return false;
        }
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = std::move(temporary);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

bool ReplacingFile::Commit() {
    if (committed_ || !file_) {
        errno = EINVAL;
        return false;
    }
    // On the storage device before it has any name, so that a crash never leaves a named
    // file that is incomplete.
    if (!file_->Sync()) return false;
    if (unnamed_ && !NameUnnamed()) {
        // No way to name it (no /proc, say): its bytes go to a named temporary file.
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return false;
        std::string temporary;
        const int named = CreateNamed(folder_, base_, 0600, &temporary);
        if (named < 0) return false;
        temporary_ = std::move(temporary);
        auto namedFile = std::make_unique<PosixFile>(named);
        bool ok = CopyAll(fd_, named);
        if (ok && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
            ok = ::fchown(named, st.st_uid, st.st_gid) == 0;
        if (ok) ok = ::fchmod(named, st.st_mode & 07777) == 0;
        const int error = errno;
        file_->Close();  // the unnamed file is gone with it
        file_ = std::move(namedFile);
        fd_ = named;
        unnamed_ = false;
        if (!ok) {
            errno = error;
            return false;
        }
        if (!file_->Sync()) return false;
    }
    if (!file_->Close()) return false;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    return true;
}

// ---- MemoryFile ----

// Takes n bytes of the failure budget; false (errno set) when they are not all there.
bool MemoryFile::Take(std::size_t* n) {
    if (failAfter_ == SIZE_MAX) return true;
    if (*n <= failAfter_) {
        failAfter_ -= *n;
        return true;
    }
    *n = failAfter_;
    failAfter_ = 0;
    return false;
}

bool MemoryFile::ReadFile(void* buffer, std::size_t size, std::size_t* done) {
    std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    std::size_t n = size < available ? size : available;
    bool ok = Take(&n);
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (done) *done = n;
    if (!ok) errno = failError_;
    return ok;
}

bool MemoryFile::WriteFile(const void* buffer, std::size_t size, std::size_t* done) {
    std::size_t n = size;
    bool ok = Take(&n);
    if (n) {
        if (bytes_.size() < position_ + n) bytes_.resize(position_ + n);
        std::memcpy(bytes_.data() + position_, buffer, n);
        position_ += n;
    }
    if (done) *done = n;
    if (!ok) errno = failError_;
    return ok;
}

void WriteExactly(File& file, const void* data, std::size_t size, const char* source, int line) {
    std::size_t done = 0;
    const bool ok = file.WriteFile(data, size, &done);
    if (ok && done != size) errno = EIO;
    if (!ok || done != size) throw Error(source, line, nullptr);
}

}  // namespace kivo::platform
