// The window host installed for the process.
#pragma once

#include "platform/ConsoleHost.h"

namespace kivo::platform {

// The console host of the process (ConsoleHost.h).
inline WindowHost& TheConsoleHost();

namespace detail {
inline WindowHost*& InstalledHost() {
    static WindowHost* host = nullptr;
    return host;
}
}  // namespace detail

// The installed host, or the console host when none is installed.
inline WindowHost& Host() {
    WindowHost* h = detail::InstalledHost();
    return h ? *h : TheConsoleHost();
}
// Installs a host for the process (nullptr returns to the console host). Call before threads start.
inline void InstallHost(WindowHost* host) {
    detail::InstalledHost() = host;
}

}  // namespace kivo::platform
