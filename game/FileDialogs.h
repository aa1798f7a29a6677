// The setup that the game's file dialogs (open, save, export) share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowHost.h"

namespace kivo {

class Game;

// The files a dialog offers: a filter of its own (shown first and chosen) beside "All files",
// and the extension a name typed without one is given (without the dot).
struct FileKind {
    const char* filterName;
    const char* pattern;
    const char* extension;
};

// A dialog owned by the game's window, starting in the current directory (when its path is
// short enough to be taken) with fileName proposed; paths come back whole up to the system's
// limit, so that the caller decides what a long one means.
platform::FileDialogRequest FileDialogRequestFor(const Game& game, const FileKind& kind,
                                                 std::string fileName, const char* title,
                                                 std::uint32_t flags);

}  // namespace kivo
