#include "core/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/WindowHost.h"

namespace kivo {

namespace {

void CopyMessage(char (&dest)[Error::kMessageSize], const char* text) {
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > Error::kMessageSize - 1) n = Error::kMessageSize - 1;
    if (n) std::memcpy(dest, text, n);
    dest[n] = '\0';
}

}  // namespace

bool SystemErrorText(std::uint32_t code, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    char text[Error::kMessageSize];
    // The GNU strerror_r returns a pointer to the text (which may or may not be `text`).
    const char* s = strerror_r(static_cast<int>(code), text, sizeof text);
    if (!s) return false;
    int n = std::snprintf(buffer, size, "%s\n", s);
    return n >= 0;  // a cut text still fits the record
}

Error::Error(const char* sourceFile, int line, const char* message)
    : SourceFile(sourceFile), Line(line), External(false), Code(0), Message{} {
    if (message) {
        CopyMessage(Message, message);
        return;
    }
    Code = static_cast<std::uint32_t>(errno);
    External = true;
    if (!SystemErrorText(Code, Message, sizeof Message)) throw kFatalConversionText;
}

Error::Error(const char* sourceFile, int line, std::uint32_t code, const char* text)
    : SourceFile(sourceFile), Line(line), External(true), Code(code), Message{} {
    CopyMessage(Message, text);
}

void Error::ToString(char* buffer, std::size_t size) const {
    char code[32] = "";
    if (External) std::snprintf(code, sizeof code, "(win32 code 0x%x) ", Code);
    char position[96];
    std::snprintf(position, sizeof position, "- thrown at line %d in file %s", Line,
                  SourceFile ? SourceFile : "");
    const char* prefix = External ? "External error: " : "Error: ";
    std::size_t total =
        std::strlen(prefix) + std::strlen(Message) + std::strlen(code) + std::strlen(position);
    if (!buffer || total >= size) throw kFatalOverflowText;
    std::snprintf(buffer, size, "%s%s%s%s", prefix, Message, code, position);
}

void Error::ShowMessage() const {
    platform::Host().MessageBox(platform::kNoWindow, Message, "Message from Kivo",
                                platform::MB_OK);
}

}  // namespace kivo
