#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        std::size_t total = 0;
        bool ok = true;
        if (fd_ < 0) {
            errno = EBADF;
            ok = false;
        }
        while (ok && total < size) {
            ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, size - total);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
            } else if (n == 0) {
                break;  // the end of the file
            } else {
                total += static_cast<std::size_t>(n);
            }
        }
        if (done) *done = total;
        return ok;
    }

    bool WriteFile(const void* buffer, std::size_t size, std::size_t* done) override {
        std::size_t total = 0;
        bool ok = true;
        if (fd_ < 0) {
            errno = EBADF;
            ok = false;
        }
        while (ok && total < size) {
            ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, size - total);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
            } else if (n == 0) {
                errno = EIO;  // a write that makes no progress would loop for ever
                ok = false;
            } else {
                total += static_cast<std::size_t>(n);
            }
        }
        if (done) *done = total;
        return ok;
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

  private:
    int fd_;
};

int OpenFlags(OpenMode mode) {
    switch (mode) {
        case OpenMode::ReadExisting:
            return O_RDONLY;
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

}  // namespace

std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode) {
    int flags = OpenFlags(mode);
    if (flags < 0 || path.empty() || path.find('\0') != std::string::npos) {
        errno = flags < 0 ? EINVAL : ENOENT;
        return nullptr;
    }
    int fd = OpenRetrying(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    if (mode == OpenMode::ReadExisting) {
        // A directory opens for reading but cannot be read; say so now.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            errno = EISDIR;
            return nullptr;
        }
    }
    return std::make_unique<PosixFile>(fd);
}

// ---- ReplacingFile ----

ReplacingFile::ReplacingFile(std::string target, std::string temporary, std::unique_ptr<File> file)
    : target_(std::move(target)), temporary_(std::move(temporary)), file_(std::move(file)) {}

ReplacingFile::~ReplacingFile() {
    if (!committed_) {
        if (file_) file_->Close();
        ::unlink(temporary_.c_str());
    }
}

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return nullptr;
    }
    std::string dir;
    std::string base = path;
    if (auto slash = path.rfind('/'); slash != std::string::npos) {
        dir = path.substr(0, slash + 1);
        base = path.substr(slash + 1);
    }
    if (base.empty()) {
        errno = EISDIR;
        return nullptr;
    }
    // The new file keeps the permissions of the one it replaces.
    mode_t perms = 0666;
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    bool keepMode = exists && S_ISREG(st.st_mode);

    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        // A long name is shortened so that the temporary one stays within the name limit.
        std::string temporary = dir + "." + base.substr(0, 200) + "." + suffix + ".tmp";
        int fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, perms);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        if (keepMode) ::fchmod(fd, st.st_mode & 07777);
        return std::unique_ptr<ReplacingFile>(
            new ReplacingFile(path, std::move(temporary), std::make_unique<PosixFile>(fd)));
    }
    errno = EEXIST;
    return nullptr;
}

bool ReplacingFile::Commit() {
    if (committed_ || !file_) {
        errno = EINVAL;
        return false;
    }
    if (!file_->Sync()) return false;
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
