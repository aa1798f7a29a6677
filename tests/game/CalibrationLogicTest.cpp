// The calibration's arithmetic on a simulated clock and machine: the baseline second, the
// search for the count, interruptions, and what it decides.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/Calibration.h"

namespace kivo {
namespace {

// How long a frame takes on a simulated machine, in ms, for a molecule count.
using Machine = std::function<double(std::uint32_t count)>;

constexpr double k60Hz = 1000.0 / 60;

// A game loop on a simulated clock: before every frame the per-frame work and, when a second
// has passed since the mark, the once-a-second work, in the order the game does them; the
// frame then lasts what the machine takes for the current count.
struct Loop {
    FrameRate rate;
    std::uint32_t count = 100;  // a new game's molecules
    double nowMs = 7000;        // an arbitrary start
    std::optional<std::uint32_t> mark;
    std::int32_t frames = 0;
    std::uint32_t highest = 0;  // the largest count the calibration asked for
    std::vector<std::uint32_t> counts;
    // Called before every frame; may move the clock on (a pause) or change the count (a load).
    std::function<void(Loop&)> beforeFrame;

    void Apply(const FrameRate::Outcome& out) {
        if (!out.setCount) return;
        count = out.count;
        highest = std::max(highest, count);
        counts.push_back(count);
    }
    void Frame(const Machine& machine) {
        if (beforeFrame) beforeFrame(*this);
        const auto now = static_cast<std::uint32_t>(nowMs);
        Apply(rate.Frame(now, count));
        if (!mark) {
            mark = now;
        } else if (now - *mark >= 1000) {
            Apply(rate.Second(frames, count));
            frames = 0;
            mark = now;
        }
        nowMs += machine(count);
        ++frames;
    }
    // Runs until the calibration ends (or a simulated minute has passed); returns the time it
    // took from the first frame.
    double RunToEnd(const Machine& machine) {
        const double start = nowMs;
        while (rate.Calibrating && nowMs - start < 60000) Frame(machine);
        return nowMs - start;
    }
};

TEST(CalibrationSearch, EndsAtTheLargestCountThatHoldsWithinThirtySeconds) {
    struct Case {
        const char* machine;
        Machine msPerFrame;
        std::uint32_t expected;
        std::uint32_t tolerance;  // how far the count may lie below `expected`
    } cases[] = {
        {"60 fps to 37,300 molecules, below the threshold from 37,400",
         [](std::uint32_t c) { return c <= 37300 ? k60Hz : 1000.0 / 50; }, 37300, 0},
        {"fast: 60 fps at every count", [](std::uint32_t) { return k60Hz; }, 99999, 0},
        {"fast and unpaced: 500 fps at every count", [](std::uint32_t) { return 2.0; }, 99999, 0},
        {"60 fps up to 99,900 only", [](std::uint32_t c) { return c <= 99900 ? k60Hz : 20.0; },
         99900, 0},
        {"slow: below the threshold just above the baseline",
         [](std::uint32_t c) { return c <= 100 ? k60Hz : 1000.0 / 40; }, 100, 0},
        {"30 Hz display, the rate falls from 5,100",
         [](std::uint32_t c) { return c <= 5000 ? 2 * k60Hz : 40.0; }, 5000, 0},
        // Unpaced, the cost growing with the count: 1000 / (2 + c / 2000) fps holds at or
        // above 95 % of the baseline (about 488 fps) up to 329 molecules.
        {"unpaced, cost growing with the count", [](std::uint32_t c) { return 2.0 + c / 2000.0; },
         300, 0},
        // 4 fps at 100 molecules; the threshold of 3 fps holds up to about 8,300.
        {"very slow: 250 ms a frame and more", [](std::uint32_t c) { return 250 + c / 100.0; },
         8300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        Loop loop;
        const double took = loop.RunToEnd(c.msPerFrame);
        EXPECT_FALSE(loop.rate.Calibrating);
        EXPECT_LE(took, 30000);
        EXPECT_LE(loop.count, c.expected);
        EXPECT_GE(loop.count + c.tolerance, c.expected);
        EXPECT_LE(loop.highest, FrameRate::kMaxCount);
        // The baseline was taken at 100 molecules and stayed in its entry.
        EXPECT_GT(loop.rate.FpsTable[1], 0);
    }
}

TEST(CalibrationSearch, AMachineWhoseEveryFrameLooksLikeAnInterruptionStillEndsInTime) {
    // 600 ms a frame: every gap is longer than an interruption, so each measurement is tried
    // again twice before it counts; the time budget ends the search.
    Loop loop;
    const double took = loop.RunToEnd([](std::uint32_t) { return 600.0; });
    EXPECT_FALSE(loop.rate.Calibrating);
    EXPECT_LE(took, 30000);
    EXPECT_GE(loop.count, 100u);
}

TEST(CalibrationSearch, APauseOrAStallDuringTheCalibrationDoesNotChangeTheResult) {
    const Machine machine = [](std::uint32_t c) { return c <= 37300 ? k60Hz : 1000.0 / 50; };
    // Before these frames the clock jumps on: five seconds as when the game was paused, or a
    // late frame or two as when the machine did other work, during the baseline second, while
    // a candidate settles or is measured, early and near the end of the search.
    const int stalls[] = {5000, 15, 30, 80};
    for (int stall : stalls) {
        for (int at : {30, 75, 80, 100, 140, 200, 333, 500}) {
            SCOPED_TRACE(std::to_string(stall) + " ms before frame " + std::to_string(at));
            Loop loop;
            int frame = 0;
            loop.beforeFrame = [&](Loop& l) {
                if (++frame == at) l.nowMs += stall;
            };
            const double took = loop.RunToEnd(machine);
            EXPECT_FALSE(loop.rate.Calibrating);
            EXPECT_EQ(loop.count, 37300u);
            EXPECT_LE(took, 30000 + stall);
        }
    }
}

TEST(CalibrationSearch, ACountChangedFromOutsideMeasuresTheBaselineAgain) {
    // A game loaded in the middle of the search, leaving 100 molecules and a calibration (the
    // game's load does not tell the search). The new game runs on another machine, slower.
    bool loaded = false;
    Loop loop;
    int frame = 0;
    loop.beforeFrame = [&](Loop& l) {
        if (++frame == 200) {
            loaded = true;
            l.count = 100;
            l.rate.FpsHistoryPos = -1;
        }
    };
    loop.RunToEnd([&](std::uint32_t c) {
        if (!loaded) return c <= 37300 ? k60Hz : 1000.0 / 50;
        return c <= 12000 ? k60Hz : 1000.0 / 50;
    });
    EXPECT_EQ(loop.count, 12000u);
}

TEST(CalibrationSearch, ABaselineIsMeasuredAtOneHundredWhateverTheCountWas) {
    // A load left no molecules (count 0) or a count far from 100, and a calibration.
    for (std::uint32_t left : {0u, 250u, 5000u}) {
        SCOPED_TRACE(left);
        Loop loop;
        loop.count = left;
        loop.RunToEnd([](std::uint32_t c) { return c <= 9000 ? k60Hz : 25.0; });
        ASSERT_FALSE(loop.counts.empty());
        EXPECT_EQ(loop.counts.front(), 100u);
        EXPECT_EQ(loop.count, 9000u);
    }
}

TEST(CalibrationSearch, NoisyRatesNearTheEdgeNeverGiveACountAboveOneThatFailed) {
    // Up to 37,300 molecules the true rate is 60, from 37,400 to 40,000 it is 56, above 40,000
    // it is 50; each measurement sees the rate off by up to 4 % either way, so the counts of
    // the middle band hold or fail by chance, but no count up to 37,300 fails (57.6 >= 57) and
    // none above 40,000 holds (52 < 57).
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> noise(-0.04, 0.04);
        CountSearch search;
        std::uint32_t count = search.Begin(100, 57);
        double factor = 1 + noise(random);
        double now = 1000;
        std::uint32_t lowestFailed = CountSearch::kMaxCount + 1, highestHeld = 100;
        while (search.Running() && now < 60000) {
            const CountSearch::Step step = search.Frame(static_cast<std::uint32_t>(now));
            if (step.measured) {
                if (step.held)
                    highestHeld = std::max(highestHeld, step.tried);
                else
                    lowestFailed = std::min(lowestFailed, step.tried);
            }
            if (step.setCount) {
                count = step.count;
                factor = 1 + noise(random);
            }
            const double fps = count <= 37300 ? 60 : count <= 40000 ? 56 : 50;
            now += 1000 / (fps * factor);
        }
        ASSERT_FALSE(search.Running());
        EXPECT_LT(count, lowestFailed);
        EXPECT_EQ(count, highestHeld);
        EXPECT_GE(count, 37300u);
        EXPECT_LE(count, 40000u);
    }
}

TEST(CalibrationSearch, NarrowsOnTheHundredsAndEndsBelowTheLimitWhenItFails) {
    // Each candidate's settling and window, at 100 frames a second; `limit` is the largest
    // count that holds. The counts tried are multiples of 100 or the limit 99,999.
    for (std::uint32_t limit : {200u, 300u, 51200u, 51300u, 99800u, 99900u}) {
        SCOPED_TRACE(limit);
        CountSearch search;
        std::uint32_t count = search.Begin(100, 57);
        std::uint32_t now = 0;
        std::vector<std::uint32_t> tried;
        while (search.Running() && now < 60000) {
            const CountSearch::Step step = search.Frame(now);
            if (step.measured) tried.push_back(step.tried);
            if (step.setCount) count = step.count;
            now += count <= limit ? 10 : 20;
        }
        EXPECT_EQ(count, limit);
        for (std::uint32_t t : tried) EXPECT_TRUE(t % 100 == 0 || t == CountSearch::kMaxCount) << t;
        EXPECT_LE(tried.size(), 21u) << "doubling to the limit, then halving down to 100";
    }
}

TEST(Calibration, RestartFillsEverySlotAndMeasuresTheBaselineAtOneHundred) {
    FrameRate r;
    r.Second(60, 100);
    r.Second(30, 200);
    r.Restart(100);
    EXPECT_EQ(r.FpsTable[1], 0);
    EXPECT_TRUE(r.Calibrating);
    EXPECT_FALSE(r.Search.Running());
    auto out = r.Second(90, 0);  // a load left no molecules: the count goes to 100 first
    for (auto slot : r.FpsHistory) EXPECT_EQ(slot, 90);
    EXPECT_TRUE(out.setCount);
    EXPECT_EQ(out.count, 100u);
    out = r.Second(90, 100);  // a fresh second at 100 molecules: the baseline
    EXPECT_EQ(r.FpsTable[1], 90);
    for (auto slot : r.FpsHistory) EXPECT_EQ(slot, 90);
    EXPECT_TRUE(out.showNotice);
    EXPECT_EQ(out.count, 200u);
    EXPECT_TRUE(r.Search.Running());
}

TEST(Calibration, NotCalibratingOnlyMeasuresAndNeverWritesPastTheTable) {
    FrameRate r;
    r.Calibrating = false;
    for (std::uint32_t count : {500u, 99999u, 100000u, 0xFFFFFFFFu}) {
        const auto out = r.Second(60, count);
        EXPECT_FALSE(out.setCount);
        EXPECT_FALSE(out.showNotice);
        EXPECT_FALSE(r.Frame(1000, count).setCount);
    }
    EXPECT_EQ(r.FpsTable[5], 60);
    EXPECT_EQ(r.FpsTable[999], 60);
}

}  // namespace
}  // namespace kivo
