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
};

enum class OpenMode {
    ReadExisting,  // open an existing file for reading
    CreateNew,     // create a new file for writing; fails if it exists
    CreateAlways,  // create or truncate for writing
};

// Opens a file on disk; null with errno set on failure.
std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode);

// Writes size bytes; a failed or incomplete write raises an Error from `source` at `line`
// carrying the system's error (EIO for a write that stopped short).
void WriteExactly(File& file, const void* data, std::size_t size, const char* source, int line);

// A new file written beside path under a temporary name and renamed over path by Commit, so
// that the previous file survives until the new one is complete. Destroyed without Commit, the
// temporary file is removed and path is left as it was.
class ReplacingFile {
  public:
    // Null with errno set when the temporary file cannot be created.
    static std::unique_ptr<ReplacingFile> Create(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    File& file() { return *file_; }
    const std::string& TemporaryPath() const { return temporary_; }
    // Syncs, closes and renames the temporary file over the target; false with errno set.
    bool Commit();

  private:
    ReplacingFile(std::string target, std::string temporary, std::unique_ptr<File> file);
    std::string target_;
    std::string temporary_;
    std::unique_ptr<File> file_;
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
