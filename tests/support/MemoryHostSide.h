// The memory window host as the logic tests' run installs it: the host itself, with a count of
// the frames presented into each window at its current size (every release of a window's
// drawing context ends one), and the painting a windowing system asks for: a window shown, moved
// or resized gets WM_PAINT.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/memory/MemoryWindowHost.h"

namespace kivo::test {

class CountingMemoryHost final : public platform::MemoryWindowHost {
  public:
    using MemoryWindowHost::MemoryWindowHost;

    void ReleaseWindowDc(platform::WindowHandle window, platform::DrawingContext* dc) override;
    bool ShowWindow(platform::WindowHandle window, int command) override;
    bool SetWindowPos(platform::WindowHandle window, platform::WindowHandle insertAfter,
                      std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                      std::uint32_t flags) override;
    bool MoveWindow(platform::WindowHandle window, std::int32_t x, std::int32_t y) override;
    platform::WindowHandle CreateDialogParam(int templateId, platform::WindowHandle owner,
                                             platform::DialogProc proc,
                                             std::intptr_t param) override;
    std::uint64_t FramesShown(platform::WindowHandle window);

  private:
    std::mutex countMutex_;
    std::map<platform::WindowHandle, std::uint64_t> frames_;
};

// The run's host.
CountingMemoryHost& TheMemoryHost();

// Waits for the helpers that act once a window shows (OnceShown) to end.
void FinishHostLooks();

}  // namespace kivo::test
