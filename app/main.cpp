// The program's entry: the headless runner, help and version here; the game window otherwise.
#include <cstdio>

#include "app/Application.h"
#include "app/Headless.h"
#include "app/Memory.h"
#include "core/FailureText.h"
#include "platform/WindowSystem.h"

#ifndef KIVO_VERSION_TEXT
#define KIVO_VERSION_TEXT "1.11"
#endif

namespace {

int RunRunner(const kivo::HeadlessOptions& options) {
    try {
        kivo::RunHeadless(options);
        return 0;
    } catch (...) {
        kivo::FailureText::OfCurrent().Print(stderr);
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
