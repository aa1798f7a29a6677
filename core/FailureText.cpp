#include "core/FailureText.h"

#include <new>
#include <utility>

namespace kivo {

namespace {

constexpr const char* kFatalCaption = "FATAL ERROR:";
constexpr const char* kConsolePrefix = "Error: ";

}  // namespace

FailureText FailureText::OfCurrent() noexcept {
    return FailureText(std::current_exception());
}

FailureText::FailureText(std::exception_ptr failure) noexcept : failure_(std::move(failure)) {
    Describe();
}

void FailureText::Describe() noexcept {
    caption_ = kFatalCaption;
    if (!failure_) {
        text_ = "Unknown error";
        consolePrefix_ = kConsolePrefix;
        return;
    }
    try {
        std::rethrow_exception(failure_);
    } catch (const Error& error) {
        try {
            error.ToString(buffer_, sizeof buffer_);
            inBuffer_ = true;
            caption_ = "Error:";
        } catch (const char* fatal) {
            // The full text does not fit: the overflow text, and on the console the bare
            // message after it.
            text_ = fatal;
            consoleDetail_ = error.Message;
        }
    } catch (const char* fatal) {
        text_ = fatal ? fatal : "";
    } catch (const std::bad_alloc&) {
        text_ = "Not enough memory";
        consolePrefix_ = kConsolePrefix;
        consoleText_ = "Out of memory";
    } catch (const std::exception& e) {
        text_ = e.what();
        consolePrefix_ = kConsolePrefix;
    } catch (...) {
        text_ = "Unknown error";
        consolePrefix_ = kConsolePrefix;
    }
}

void FailureText::Print(std::FILE* out) const noexcept {
    std::fprintf(out, "%s%s\n", consolePrefix_, consoleText_ ? consoleText_ : Text());
    if (consoleDetail_) std::fprintf(out, "%s\n", consoleDetail_);
}

}  // namespace kivo
