// The once-a-second frame-rate measurement and the calibration of the molecule count.
#pragma once

#include <cstdint>

namespace kivo {

// The frame-rate fields of a game and the pure part of its once-a-second work.
struct FrameRate {
    static constexpr int kTableSize = 1000;  // one entry per 100 molecules: counts 0 to 99,999
    static constexpr std::uint32_t kMaxCount = 99999;

    bool Calibrating = true;
    std::int32_t FpsHistory[5] = {};
    std::int32_t FpsHistoryPos = -1;
    std::int32_t FpsTable[kTableSize] = {};
    // Whether FpsTable[1], the baseline measured with 100 to 199 molecules, is a real figure.
    bool BaselineMeasured = false;

    // What one measured second asks of the game.
    struct Outcome {
        std::int32_t fps = 0;   // the five-second average
        bool setCount = false;  // change the molecule count to `count` (Mixed)
        std::uint32_t count = 0;
        bool ended = false;       // the calibration has ended: drop the notice, etc.
        bool showNotice = false;  // a calibration runs: make sure its notice is shown
    };

    // Records the frames of one measured second at the given molecule count and runs the
    // calibration step when calibrating.
    Outcome Second(std::int32_t frames, std::uint32_t count);

    // Starts a calibration again: the table cleared, the next second fills every slot.
    void Restart();
};

// The debug read-out "%d, FPS: %d  " of a count and a rate, into a buffer of `size` bytes.
void FormatReadOut(char* buffer, std::uint32_t size, std::uint32_t count, std::int32_t fps);

}  // namespace kivo
