#include "game/Calibration.h"

#include <cstdio>

namespace kivo {

FrameRate::Outcome FrameRate::Second(std::int32_t frames, std::uint32_t count) {
    Outcome out;
    if (FpsHistoryPos < 0 || FpsHistoryPos > 4) {
        for (auto& slot : FpsHistory) slot = frames;
        FpsHistoryPos = 0;
    }
    FpsHistory[FpsHistoryPos] = frames;
    FpsHistoryPos = FpsHistoryPos == 4 ? 0 : FpsHistoryPos + 1;
    std::int64_t sum = 0;
    for (auto slot : FpsHistory) sum += slot;
    out.fps = static_cast<std::int32_t>(sum / 5);

    const std::uint32_t entry = count / 100;
    if (entry < static_cast<std::uint32_t>(kTableSize)) {
        FpsTable[entry] = out.fps;
        if (entry == 1) BaselineMeasured = true;
    }
    if (!Calibrating) return out;

    out.showNotice = true;
    // Without a measured baseline the count first goes to 100 molecules to measure one.
    if (!BaselineMeasured) {
        out.setCount = true;
        out.count = 100;
        return out;
    }
    if (out.fps > 150) {
        out.setCount = true;
        out.count = count + 200;
    } else {
        const double threshold = static_cast<double>(FpsTable[1]) * 0.95;
        if (static_cast<double>(out.fps) <
            static_cast<double>(static_cast<std::int32_t>(threshold))) {
            out.setCount = true;
            out.count = count >= 100 ? count - 100 : 0;
            out.ended = true;
        } else {
            out.setCount = true;
            out.count = count + 100;
        }
    }
    // The table covers counts up to 99,999: the calibration stops there.
    if (!out.ended && out.count > kMaxCount) {
        out.count = kMaxCount;
        out.ended = true;
    }
    if (out.ended) {
        Calibrating = false;
        out.showNotice = false;
    }
    return out;
}

void FrameRate::Restart() {
    for (auto& entry : FpsTable) entry = 0;
    BaselineMeasured = false;
    FpsHistoryPos = -1;
    Calibrating = true;
}

void FormatReadOut(char* buffer, std::uint32_t size, std::uint32_t count, std::int32_t fps) {
    std::snprintf(buffer, size, "%d, FPS: %d  ", static_cast<int>(count), static_cast<int>(fps));
}

}  // namespace kivo
