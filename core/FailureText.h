// What a top-level handler says about an exception that reached it: the message box's caption
// and text, or the lines the headless runner prints.
#pragma once

#include <cstdio>
#include <exception>

#include "core/Error.h"

namespace kivo {

class FailureText {
  public:
    // The exception being handled; call inside a catch block.
    static FailureText OfCurrent() noexcept;
    // A kept exception (an empty pointer reads as an unknown failure).
    explicit FailureText(std::exception_ptr failure) noexcept;

    // "Error:" for an Error whose full text fits the handlers' 256-character buffer,
    // "FATAL ERROR:" for everything else.
    const char* Caption() const { return caption_; }
    // An Error's full text; a raised plain text as it is; "Not enough memory" when memory ran
    // out; a standard exception's own text; "Unknown error" for anything else.
    const char* Text() const { return inBuffer_ ? buffer_ : text_; }
    // The console's form, each line ending in a line break: an Error's full text (or the
    // overflow text followed by the bare message); a plain text as it is; "Error: Out of
    // memory"; "Error: " and a standard exception's text; "Error: Unknown error".
    void Print(std::FILE* out) const noexcept;

  private:
    void Describe() noexcept;

    std::exception_ptr failure_;  // keeps the texts inside the exception alive
    const char* caption_ = "FATAL ERROR:";
    const char* text_ = "";
    const char* consolePrefix_ = "";
    const char* consoleText_ = nullptr;  // when it differs from the box's text
    const char* consoleDetail_ = nullptr;
    bool inBuffer_ = false;
    char buffer_[Error::kMessageSize] = {};
};

}  // namespace kivo
