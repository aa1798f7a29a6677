// The once-a-second frame-rate measurement and the calibration of the molecule count.
#pragma once

#include <cstdint>
#include <optional>

namespace kivo {

// The search for the largest molecule count whose frame rate holds: the count grows
// geometrically from one known to hold while the rate holds, then the range between the last
// count that held and the first that did not is halved until they lie within 100 molecules.
// Each candidate is measured afresh, frame by frame: a short settling time after the count
// changed, then the rate over a short window.
class CountSearch {
  public:
    static constexpr std::uint32_t kMaxCount = 99999;
    // After a change of count, frames are not measured for this long (new molecules start
    // together in one corner; the first frames after the change are not typical).
    static constexpr std::uint32_t kSettleMs = 150;
    // The rate of a candidate is measured over at least this long.
    static constexpr std::uint32_t kWindowMs = 300;
    // A longer gap between two frames is taken for an interruption (the game paused, the
    // machine busy elsewhere): the candidate is measured again, at most kMaxRetries times.
    static constexpr std::uint32_t kInterruptMs = 500;
    static constexpr int kMaxRetries = 2;
    // A rate below the threshold is measured again, at most this often, before it fails.
    static constexpr int kMaxRecounts = 2;
    // Time spent (an interruption measured again counting as kInterruptMs) after which the
    // search ends with the largest count that held so far: with the baseline before it, a
    // calibration ends within 30 seconds however slow the machine.
    static constexpr std::uint32_t kBudgetMs = 20000;

    // What one frame asks of the game.
    struct Step {
        bool setCount = false;  // change the molecule count to `count`
        std::uint32_t count = 0;
        bool ended = false;       // the search has ended at `count`
        bool measured = false;    // a candidate was measured at this frame:
        std::uint32_t tried = 0;  //   its count,
        double rate = 0;          //   its frames per second,
        bool held = false;        //   and whether that rate held
    };

    // Starts from `good`, a count whose rate holds, with the lowest rate (frames per second)
    // that still holds. Returns the first count to try; `good` itself when there is nothing to
    // try (the search has then ended already).
    std::uint32_t Begin(std::uint32_t good, std::int32_t threshold);
    // A frame is about to run at `nowMs` (millisecond clock, wrapping) with the count that the
    // search asked for.
    Step Frame(std::uint32_t nowMs);
    void Stop() { running_ = false; }

    bool Running() const { return running_; }

  private:
    // The next count to try, or nothing when the search is done.
    std::optional<std::uint32_t> Next() const;
    void StartCandidate(std::uint32_t nowMs);
    // A new phase starts at nowMs: settling, or a window of measuring.
    void StartPhase(std::uint32_t nowMs, bool settling);
    // Ends the search with the largest count that held; step is what this frame asks so far.
    Step Finish(Step step);
    // The candidate's window of elapsed milliseconds is over and held or not: the step that
    // tells so and either ends the search or asks for the next candidate.
    Step Judge(std::uint32_t nowMs, std::uint32_t elapsed, bool held);

    bool running_ = false;
    std::int32_t threshold_ = 0;
    std::uint32_t good_ = 0;  // the largest count that held
    std::uint32_t bad_ = 0;   // the smallest count that did not (0: none yet)
    std::uint32_t candidate_ = 0;
    std::optional<std::uint32_t> lastFrame_;
    bool settling_ = true;
    std::uint32_t phaseStart_ = 0;
    std::uint32_t frames_ = 0;
    int retries_ = 0;
    int recounts_ = 0;
    std::uint32_t spentMs_ = 0;
};

// The frame-rate fields of a game and the pure part of its once-a-second and per-frame work.
struct FrameRate {
    static constexpr int kTableSize = 1000;  // one entry per 100 molecules: counts 0 to 99,999
    static constexpr std::uint32_t kMaxCount = CountSearch::kMaxCount;
    static constexpr std::uint32_t kBaselineCount = 100;

    bool Calibrating = true;
    std::int32_t FpsHistory[5] = {};
    std::int32_t FpsHistoryPos = -1;
    std::int32_t FpsTable[kTableSize] = {};
    // Finds the count once the baseline is measured.
    CountSearch Search;

    // What one measured second, or one frame, asks of the game.
    struct Outcome {
        std::int32_t fps = 0;   // the five-second average (seconds only)
        bool setCount = false;  // change the molecule count to `count` (Mixed)
        std::uint32_t count = 0;
        bool ended = false;       // the calibration has ended: drop the notice, etc.
        bool showNotice = false;  // a calibration runs: make sure its notice is shown
    };

    // Records the frames of one measured second at the given molecule count. While
    // calibrating and not yet searching, a clean second with 100 to 199 molecules is the
    // baseline (FpsTable entry 1) and starts the search; otherwise the count goes to 100 and
    // the next second, a fresh average, is measured for the baseline.
    Outcome Second(std::int32_t frames, std::uint32_t count);
    // Called before every frame of a running game with the clock and the molecule count.
    // Runs the search; notices counts changed from outside and interrupted seconds.
    Outcome Frame(std::uint32_t nowMs, std::uint32_t count);

    // Starts a calibration again with the given count: the table cleared, the next second
    // fills every slot and is measured for the baseline.
    void Restart(std::uint32_t count);

  private:
    // The count the engine has as far as this record knows (none before the first frame).
    std::optional<std::uint32_t> known_;
    std::optional<std::uint32_t> lastFrame_;
    // The second being measured saw a change of count or an interruption.
    bool dirty_ = false;
    // Seconds at the baseline's count not taken for the baseline because they were disturbed.
    int baselineRetries_ = 0;
};

// The debug read-out "%d, FPS: %d  " of a count and a rate, into a buffer of `size` bytes.
void FormatReadOut(char* buffer, std::uint32_t size, std::uint32_t count, std::int32_t fps);

}  // namespace kivo
