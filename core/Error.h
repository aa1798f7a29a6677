// The one exception record that every failure of the system raises.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivo {

// The two plain texts raised (as `const char*`) when building an Error or its text fails.
inline constexpr const char* kFatalConversionText = "FATAL: Win32 Error message conversion failed!";
inline constexpr const char* kFatalOverflowText =
    "FATAL: Error to string conversion buffer overflowed!";

class Error {
public:
    static constexpr std::size_t kMessageSize = 256;

    // With a message: a program rejection, the message copied (cut to 255 characters).
    // Without one (nullptr): the calling thread's last system error (errno) and its text.
    Error(const char* sourceFile, int line, const char* message);

    // An error from outside the system with an explicit code and text, e.g. a display result.
    Error(const char* sourceFile, int line, std::uint32_t code, const char* text);

    // Writes "Error: "/"External error: ", the message, "(win32 code 0x%x) " when external and
    // "- thrown at line %d in file %s" into buffer; throws kFatalOverflowText if it does not fit.
    void ToString(char* buffer, std::size_t size) const;

    // Shows the bare message in a box captioned "Message from Kivo" with an OK button.
    void ShowMessage() const;

    const char* SourceFile;
    std::int32_t Line;
    bool External;
    std::uint32_t Code;
    char Message[kMessageSize];
};

// The system's text for an error code: strerror's text followed by a line break.
// Returns false when no text could be produced.
bool SystemErrorText(std::uint32_t code, char* buffer, std::size_t size);

}  // namespace kivo

// Raises an Error from the given source file name at the current line.
#define KIVO_THROW(file, message) throw ::kivo::Error((file), __LINE__, (message))
