// The program's entry: the headless runner, help and version here; the game window otherwise.
#include <cstdio>
#include <exception>

#include "app/Application.h"
#include "app/Headless.h"
#include "app/Memory.h"
#include "core/Error.h"
#include "platform/WindowSystem.h"

#ifndef KIVO_VERSION_TEXT
#define KIVO_VERSION_TEXT "1.11"
#endif

namespace {

int RunRunner(const kivo::HeadlessOptions& options) {
    try {
        kivo::RunHeadless(options);
        return 0;
    } catch (const kivo::Error& error) {
        char text[kivo::Error::kMessageSize];
        try {
            error.ToString(text, sizeof text);
            std::fprintf(stderr, "%s\n", text);
        } catch (const char* fatal) {
            std::fprintf(stderr, "%s\n%s\n", fatal, error.Message);
        }
    } catch (const char* fatal) {
        std::fprintf(stderr, "%s\n", fatal);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Error: Out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    kivo::BoundAllocatorArenas();
    const kivo::CommandLine line = kivo::ParseCommandLine(argc, argv);
    switch (line.command) {
        case kivo::Command::Application:
            kivo::platform::ApplyQtPlatformChoice();
            return kivo::RunApplication(argc, argv);
        case kivo::Command::Help:
            std::fputs(kivo::UsageText(), stdout);
            return 0;
        case kivo::Command::Version:
            std::puts("kivo " KIVO_VERSION_TEXT);
            return 0;
        case kivo::Command::HasGui:
            return kivo::GameWindowAvailable() ? 0 : 1;
        case kivo::Command::Headless:
            return RunRunner(line.options);
        case kivo::Command::UsageError:
            break;
    }
    std::fprintf(stderr, "kivo: %s\n\n%s", line.error.c_str(), kivo::UsageText());
    return 2;
}
