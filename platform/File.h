// Files: sequential reads and writes through a handle. Calls return false on failure and leave
// errno set, so that the caller raises an Error carrying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kivo::platform {

class File {
  public:
    virtual ~File() = default;
    // Reads up to size bytes; *done gets the number read (0 at the end of the file, no failure).
    virtual bool ReadFile(void* buffer, std::size_t size, std::size_t* done) = 0;
    // Writes size bytes; *done gets the number written.
    virtual bool WriteFile(const void* buffer, std::size_t size, std::size_t* done) = 0;
    // Flushes what was written to the storage device (files in memory need nothing).
    virtual bool Sync() { return true; }
    // Closes the file and reports a failed close; the destructor closes silently.
    virtual bool Close() { return true; }
    // The bytes between the position and the end of the file, or kUnknownSize when the file
    // cannot tell (the loaders then bound nothing by it).
    virtual std::uint64_t BytesLeft() { return kUnknownSize; }
    static constexpr std::uint64_t kUnknownSize = UINT64_MAX;
};

enum class OpenMode {
    ReadExisting,  // open an existing file for reading
    CreateNew,     // create a new file for writing; fails if it exists
    CreateAlways,  // create or truncate for writing
};

// Opens a file on disk; null with errno set on failure. ReadExisting opens only regular files,
// and never waits on the open as a FIFO or a device would: a folder fails with EISDIR, any
// other file that is not regular with EINVAL.
std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode);

inline constexpr const char* kNotRegularFileText = "This is not a regular file";

// Opens an existing file for loading a game: OpenFile(ReadExisting), raising an Error from
// `source` at `line` on failure, kNotRegularFileText for anything but a regular file and the
// system's error otherwise.
std::unique_ptr<File> OpenForLoading(const std::string& path, const char* source, int line);

// Writes size bytes; a failed or incomplete write raises an Error from `source` at `line`
// carrying the system's error (EIO for a write that stopped short).
void WriteExactly(File& file, const void* data, std::size_t size, const char* source, int line);

// A new file that replaces path by Commit, so that the previous file survives until the new
// one is complete. Through a symbolic link the link's final target is replaced and the link
// stays. The new file is written unnamed (O_TMPFILE) in the target's folder and given a
// temporary name only when complete, just before the rename; where the folder's file system
// cannot do that, it is written under a temporary name from the start. An existing target
// keeps its mode, owner and group. Destroyed without Commit, nothing is left behind.
class ReplacingFile {
  public:
    // Null with errno set: the target is a folder (EISDIR), the user may not write the existing
    // target (the errno of faccessat, e.g. EACCES), its owner or group cannot be kept (EPERM),
    // or the new file cannot be created.
    static std::unique_ptr<ReplacingFile> Create(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    File& file() { return *file_; }
    // The file that Commit replaces: path, or the final target of the link at path.
    const std::string& Target() const { return target_; }
    // Whether the new file is still unnamed (it has a temporary name otherwise).
    bool Unnamed() const { return unnamed_; }
    // Syncs, names, closes and renames the new file over the target; false with errno set.
    bool Commit();

    // Tests: makes the unnamed way fail with the given errno (0: off) when creating the file
    // (stage 0) or when naming it at Commit (stage 1), as a file system without it would.
    static void FailUnnamedForTest(int stage, int error);

  private:
    ReplacingFile(std::string target, std::string folder, std::string base, int fd, bool unnamed);
    bool NameUnnamed();
    std::string target_;
    std::string folder_;     // the target's folder, with its closing slash ("" for the current)
    std::string base_;       // the target's file name
    std::string temporary_;  // the temporary name, once there is one
    int fd_;                 // the new file's descriptor, owned by file_
    std::unique_ptr<File> file_;
    bool unnamed_;
    bool committed_ = false;
};

// A file in memory, for tests, fuzzing and tools.
class MemoryFile final : public File {
  public:
    MemoryFile() = default;
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool ReadFile(void* buffer, std::size_t size, std::size_t* done) override;
    bool WriteFile(const void* buffer, std::size_t size, std::size_t* done) override;
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::size_t Position() const { return position_; }
    std::uint64_t BytesLeft() override {
        return position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    }
    void Rewind() { position_ = 0; }
    // Lets the next n bytes through, then every call fails with the given errno (tests of
    // failures); a call that crosses the limit moves what fits and fails.
    void FailAfter(std::size_t n, int error) {
        failAfter_ = n;
        failError_ = error;
    }

  private:
    bool Take(std::size_t* n);
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::size_t failAfter_ = SIZE_MAX;
    int failError_ = 0;
};

}  // namespace kivo::platform
