#include "game/Calibration.h"

#include <algorithm>
#include <cstdio>

namespace kivo {

namespace {

constexpr std::uint32_t kGrid = 100;  // counts are tried in steps of 100 molecules

// The lowest rate that holds: 95 % of the baseline, computed as a double and truncated.
std::int32_t ThresholdOf(std::int32_t baseline) {
    return static_cast<std::int32_t>(static_cast<double>(baseline) * 0.95);
}

}  // namespace

std::uint32_t CountSearch::Begin(std::uint32_t good, std::int32_t threshold) {
    good_ = good;
    bad_ = 0;
    threshold_ = std::max(threshold, 0);
    spentMs_ = 0;
    retries_ = 0;
    lastFrame_.reset();
    const std::optional<std::uint32_t> next = Next();
    running_ = next.has_value();
    candidate_ = next.value_or(good);
    return candidate_;
}

std::optional<std::uint32_t> CountSearch::Next() const {
    if (bad_ == 0) {
        // Growing: double the count while it holds, up to the limit.
        if (good_ >= kMaxCount) return std::nullopt;
        const std::uint64_t doubled = std::max<std::uint64_t>(2ull * good_, good_ + kGrid);
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(doubled, kMaxCount));
    }
    // Narrowing: the grid count nearest the middle, strictly between the two.
    std::uint32_t mid = good_ + (bad_ - good_) / 2;
    mid = (mid + kGrid / 2) / kGrid * kGrid;
    if (mid <= good_) mid = (good_ / kGrid + 1) * kGrid;
    if (mid >= bad_) return std::nullopt;
    return mid;
}

void CountSearch::StartCandidate(std::uint32_t nowMs) {
    retries_ = 0;
    recounts_ = 0;
    StartPhase(nowMs, true);
}

void CountSearch::StartPhase(std::uint32_t nowMs, bool settling) {
    settling_ = settling;
    phaseStart_ = nowMs;
    frames_ = 0;
}

CountSearch::Step CountSearch::Finish(Step step) {
    running_ = false;
    step.ended = true;
    step.count = good_;
    step.setCount = good_ != candidate_;
    return step;
}

CountSearch::Step CountSearch::Frame(std::uint32_t nowMs) {
    if (!running_) return {};
    if (!lastFrame_) {
        // The first frame with the first candidate: its settling starts now.
        lastFrame_ = nowMs;
        StartCandidate(nowMs);
        return {};
    }
    const std::uint32_t gap = nowMs - *lastFrame_;
    lastFrame_ = nowMs;
    if (gap > kInterruptMs && retries_ < kMaxRetries) {
        // The candidate is measured again; the gap counts only as an interruption's length.
        ++retries_;
        spentMs_ += kInterruptMs;
        if (spentMs_ >= kBudgetMs) return Finish({});
        StartPhase(nowMs, true);
        return {};
    }
    spentMs_ += gap;
    if (spentMs_ >= kBudgetMs) return Finish({});
    if (settling_) {
        if (nowMs - phaseStart_ >= kSettleMs) StartPhase(nowMs, false);
        return {};
    }
    ++frames_;
    const std::uint32_t elapsed = nowMs - phaseStart_;
    if (elapsed < kWindowMs) return {};

    const std::uint64_t perSecond = static_cast<std::uint64_t>(frames_) * 1000u;
    const std::uint64_t needed = static_cast<std::uint64_t>(threshold_) * elapsed;
    // frames / elapsed >= threshold per second, in integers.
    const bool held = perSecond >= needed;
    if (!held && recounts_ < kMaxRecounts) {
        // A few late frames may be the machine's other work rather than the count: the
        // candidate fails only if no window of it holds.
        ++recounts_;
        StartPhase(nowMs, false);
        return {};
    }
    return Judge(nowMs, elapsed, held);
}

CountSearch::Step CountSearch::Judge(std::uint32_t nowMs, std::uint32_t elapsed, bool held) {
    Step step;
    step.measured = true;
    step.tried = candidate_;
    step.rate = static_cast<double>(frames_) * 1000.0 / static_cast<double>(elapsed);
    step.held = held;
    if (held)
        good_ = candidate_;
    else
        bad_ = candidate_;
    const std::optional<std::uint32_t> next = Next();
    if (!next) return Finish(step);
    candidate_ = *next;
    StartCandidate(nowMs);
    step.setCount = true;
    step.count = candidate_;
    return step;
}

FrameRate::Outcome FrameRate::Second(std::int32_t frames, std::uint32_t count) {
    Outcome out;
    const bool fresh = FpsHistoryPos < 0 || FpsHistoryPos > 4;
    if (fresh) {
        for (auto& slot : FpsHistory) slot = frames;
        FpsHistoryPos = 0;
    }
    FpsHistory[FpsHistoryPos] = frames;
    FpsHistoryPos = FpsHistoryPos == 4 ? 0 : FpsHistoryPos + 1;
    std::int64_t sum = 0;
    for (auto slot : FpsHistory) sum += slot;
    out.fps = static_cast<std::int32_t>(sum / 5);
    const bool clean = !dirty_;
    dirty_ = false;

    const bool searching = Calibrating && Search.Running();
    // While the search runs the count changes several times a second: such a second belongs
    // to no single count.
    const std::uint32_t entry = count / 100;
    if (!searching && entry < static_cast<std::uint32_t>(kTableSize)) FpsTable[entry] = out.fps;
    if (!Calibrating) return out;
    out.showNotice = true;
    if (searching) return out;

    // The baseline: one whole, undisturbed second at 100 to 199 molecules (a machine so slow
    // that every second looks interrupted takes the second anyway after a few tries).
    if (entry == 1 && ((fresh && clean) || baselineRetries_ >= CountSearch::kMaxRetries)) {
        baselineRetries_ = 0;
        const std::uint32_t first = Search.Begin(count, ThresholdOf(FpsTable[1]));
        if (!Search.Running()) {
            Calibrating = false;
            out.ended = true;
            out.showNotice = false;
            return out;
        }
        out.setCount = true;
        out.count = first;
        known_ = first;
        return out;
    }
    // Measure the baseline with the next second: a fresh average at 100 to 199 molecules.
    FpsHistoryPos = -1;
    if (entry == 1) {
        ++baselineRetries_;
    } else {
        out.setCount = true;
        out.count = kBaselineCount;
        known_ = kBaselineCount;
    }
    return out;
}

FrameRate::Outcome FrameRate::Frame(std::uint32_t nowMs, std::uint32_t count) {
    Outcome out;
    const bool changedOutside = known_ && *known_ != count;
    known_ = count;
    if (changedOutside) dirty_ = true;
    if (lastFrame_ && nowMs - *lastFrame_ > CountSearch::kInterruptMs) dirty_ = true;
    lastFrame_ = nowMs;
    if (!Calibrating) {
        Search.Stop();
        return out;
    }
    if (!Search.Running()) return out;
    if (changedOutside) {
        // A load changed the molecules under the search: measure a baseline again.
        Search.Stop();
        FpsHistoryPos = -1;
        return out;
    }
    const CountSearch::Step step = Search.Frame(nowMs);
    if (step.setCount) {
        dirty_ = true;
        out.setCount = true;
        out.count = step.count;
        known_ = step.count;
    }
    if (step.ended) {
        Calibrating = false;
        out.ended = true;
    }
    return out;
}

void FrameRate::Restart(std::uint32_t count) {
    for (auto& entry : FpsTable) entry = 0;
    Search.Stop();
    FpsHistoryPos = -1;
    Calibrating = true;
    known_ = count;
    lastFrame_.reset();
    dirty_ = false;
    baselineRetries_ = 0;
}

void FormatReadOut(char* buffer, std::uint32_t size, std::uint32_t count, std::int32_t fps) {
    std::snprintf(buffer, size, "%d, FPS: %d  ", static_cast<int>(count), static_cast<int>(fps));
}

}  // namespace kivo
