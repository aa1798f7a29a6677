#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/Error.h"
#include "core/FailureText.h"

namespace kivo {
namespace {

std::string Console(const FailureText& failure) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    if (!out) return "(no stream)";
    failure.Print(out);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

// What the message boxes (game thread, main thread) and the headless runner's console say for
// every kind of exception that can reach them, taken from a kept exception and from inside a
// catch block; a copy says the same.
TEST(FailureText, CaptionTextAndConsoleForEachKindOfException) {
    const std::string longMessage(255, 'm');
    const std::system_error threadFailure(
        std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
    const std::string threadText = threadFailure.what();
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::string caption, text, console;
    };
    const Case cases[] = {
        {"program message",
         std::make_exception_ptr(Error("MelveEngine", 268, "Not implemented yet")),
         "Error:", "Error: Not implemented yet- thrown at line 268 in file MelveEngine",
         "Error: Not implemented yet- thrown at line 268 in file MelveEngine\n"},
        {"system error", std::make_exception_ptr(Error("winmain", 7, 2u, "No such file\n")),
         "Error:",
         "External error: No such file\n(win32 code 0x2) - thrown at line 7 in file winmain",
         "External error: No such file\n(win32 code 0x2) - thrown at line 7 in file winmain\n"},
        {"full text too long", std::make_exception_ptr(Error("Game", 1, longMessage.c_str())),
         "FATAL ERROR:", kFatalOverflowText,
         std::string(kFatalOverflowText) + "\n" + longMessage + "\n"},
        {"plain fatal text", std::make_exception_ptr(kFatalConversionText),
         "FATAL ERROR:", kFatalConversionText, std::string(kFatalConversionText) + "\n"},
        {"memory ran out", std::make_exception_ptr(std::bad_alloc()),
         "FATAL ERROR:", "Not enough memory", "Error: Out of memory\n"},
        {"standard exception", std::make_exception_ptr(threadFailure), "FATAL ERROR:", threadText,
         "Error: " + threadText + "\n"},
        {"runtime error", std::make_exception_ptr(std::runtime_error("bad scene")),
         "FATAL ERROR:", "bad scene", "Error: bad scene\n"},
        {"anything else", std::make_exception_ptr(42), "FATAL ERROR:", "Unknown error",
         "Error: Unknown error\n"},
        {"nothing kept", nullptr, "FATAL ERROR:", "Unknown error", "Error: Unknown error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FailureText kept(c.failure);
        EXPECT_EQ(kept.Caption(), c.caption);
        EXPECT_EQ(kept.Text(), c.text);
        EXPECT_EQ(Console(kept), c.console);

        if (c.failure) {
            try {
                std::rethrow_exception(c.failure);
            } catch (...) {
                const FailureText current = FailureText::OfCurrent();
                EXPECT_EQ(current.Caption(), c.caption);
                EXPECT_EQ(current.Text(), c.text);
            }
        }

        FailureText copy(nullptr);
        {
            const FailureText original(c.failure);
            copy = original;
        }
        EXPECT_EQ(copy.Text(), c.text);
        EXPECT_EQ(Console(copy), c.console);
    }
}

}  // namespace
}  // namespace kivo
