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
};

enum class OpenMode {
    ReadExisting,   // open an existing file for reading
    CreateNew,      // create a new file for writing; fails if it exists
    CreateAlways,   // create or truncate for writing
};

// Opens a file on disk; null with errno set on failure.
std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode);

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
    // Makes every call after the next n bytes fail with the given errno (tests of failures).
    void FailAfter(std::size_t n, int error) {
        failAfter_ = n;
        failError_ = error;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::size_t failAfter_ = SIZE_MAX;
    int failError_ = 0;
};

}  // namespace kivo::platform
