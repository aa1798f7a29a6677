// The once-a-second work of a running game: the calibration with its notice and the debug
// read-out, on a clock whose time moves only by the frames the game shows.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "GameWinSupport.h"
#include "platform/memory/MemoryDisplay.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

// Each presented frame takes the time the script gives for the game's molecule count at that
// frame; the frame event is set at once, so the game runs as fast as the test machine allows
// while its own clock reads exactly the scripted time.
class ScriptedClock final : public platform::Clock {
  public:
    std::uint32_t TimeGetTime() override { return now_.load(); }
    bool SetOneShotEvent(std::uint32_t delayMs,
                         std::shared_ptr<platform::AutoResetEvent> event) override {
        if (delayMs == 0 || !event) return false;
        now_ += onFrame_ ? onFrame_() : delayMs;
        event->Set();
        return true;
    }
    void Sleep(std::uint32_t ms) override { now_ += ms; }
    platform::TimerCaps GetDevCaps() override { return {1, 1000000}; }
    bool BeginPeriod(std::uint32_t) override { return true; }
    void EndPeriod(std::uint32_t) override {}

    // Runs on the game thread at every presented frame; returns the frame's length in ms.
    void OnFrame(std::function<std::uint32_t()> f) { onFrame_ = std::move(f); }

  private:
    std::atomic<std::uint32_t> now_{5000};
    std::function<std::uint32_t()> onFrame_;
};

// What the game looked like at one frame, read on its own thread.
struct Snapshot {
    std::uint32_t time;
    std::uint32_t count;
    bool calibrating;
    bool notice;
    bool paused;
    std::int32_t historyPos;
    std::array<std::int32_t, 5> history;
};

// A game on the memory display, paced by a scripted clock: msPerFrame(count) sets the frame
// rate for each molecule count.
class CalibrationRun {
  public:
    explicit CalibrationRun(std::function<std::uint32_t(std::uint32_t)> msPerFrame)
        : previousDisplay_(platform::Display()) {
        platform::InstallDisplay(&memory_);
        platform::InstallClock(&clock_);
        clock_.OnFrame([this, msPerFrame] {
            Game* game = game_.load();
            if (!game || !game->Started.load()) return msPerFrame(100);
            const std::uint32_t count = game->Engine->Count();
            {
                std::lock_guard lock(mutex_);
                snapshots_.push_back({clock_.TimeGetTime(), count, game->Rate.Calibrating,
                                      game->CalibrationDialog != platform::kNoWindow, game->Paused,
                                      game->Rate.FpsHistoryPos,
                                      std::to_array(game->Rate.FpsHistory)});
            }
            return msPerFrame(count);
        });
        run_.table.OpenGame(1, nullptr);
        game_.store(run_.table.At(0));
        started_ = TableRun::WaitStarted(run_.table.At(0));
    }
    ~CalibrationRun() {
        run_.table.DestroyAll();
        platform::InstallClock(nullptr);
        platform::InstallDisplay(&previousDisplay_);
    }

    bool Started() const { return started_; }
    Game* game() { return run_.table.At(0); }
    platform::MemoryDisplayDriver& memory() { return memory_; }
    std::vector<Snapshot> Snapshots() {
        std::lock_guard lock(mutex_);
        return snapshots_;
    }
    // Waits until a frame shows the game no longer calibrating.
    bool WaitCalibrationEnd() {
        return PumpUntil(
            [&] {
                for (const Snapshot& s : Snapshots())
                    if (!s.calibrating) return true;
                return false;
            },
            60000);
    }
    // The molecule counts of the running frames in the order they followed each other.
    std::vector<std::uint32_t> Counts() {
        std::vector<std::uint32_t> counts;
        for (const Snapshot& s : Snapshots()) {
            if (s.paused) continue;
            if (counts.empty() || counts.back() != s.count) counts.push_back(s.count);
        }
        return counts;
    }

  private:
    platform::MemoryDisplayDriver memory_;
    ScriptedClock clock_;
    platform::DisplayDriver& previousDisplay_;
    TableRun run_;
    bool started_ = false;
    std::atomic<Game*> game_{nullptr};
    std::mutex mutex_;
    std::vector<Snapshot> snapshots_;
};

// A machine whose display runs at 60 Hz (frames of 17, 17 and 16 ms) while the game has at
// most `edge` molecules, and that manages only 50 frames a second above that.
std::function<std::uint32_t(std::uint32_t)> SixtyHertzUpTo(const std::atomic<std::uint32_t>& edge) {
    return [&edge, frame = 0u](std::uint32_t count) mutable {
        if (count > edge.load()) return 20u;
        return ++frame % 3 == 0 ? 16u : 17u;
    };
}

// The time of the first frame that shows the game running, and of the first that shows the
// calibration ended, from `from` on.
struct Span {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};
Span CalibrationSpan(const std::vector<Snapshot>& snapshots, std::size_t from = 0) {
    Span span;
    for (std::size_t i = from; i < snapshots.size(); ++i) {
        const Snapshot& s = snapshots[i];
        if (!s.paused && !span.start) span.start = s.time;
        if (span.start && !s.calibrating) {
            span.end = s.time;
            break;
        }
    }
    return span;
}

TEST(Calibration, ANewGameFindsItsCountWithinThirtySecondsUnderItsNotice) {
    std::atomic<std::uint32_t> edge{37300};
    CalibrationRun run(SixtyHertzUpTo(edge));
    ASSERT_TRUE(run.Started());
    PostCommand(run.game(), command::kPauseGame);
    ASSERT_TRUE(run.WaitCalibrationEnd());
    // The count doubles from the baseline while the rate holds, then narrows down to the
    // largest count that holds.
    const std::vector<std::uint32_t> counts = run.Counts();
    const std::vector<std::uint32_t> doubling{100,  200,  400,   800,   1600,
                                              3200, 6400, 12800, 25600, 51200};
    ASSERT_GT(counts.size(), doubling.size());
    EXPECT_TRUE(std::equal(doubling.begin(), doubling.end(), counts.begin()));
    EXPECT_EQ(counts.back(), 37300u);
    EXPECT_EQ(run.game()->Engine->Count(), 37300u);

    const auto snapshots = run.Snapshots();
    const Span span = CalibrationSpan(snapshots);
    EXPECT_LE(span.end - span.start, 30000u);
    // The notice came with the first measured second, stayed while the search ran and went
    // with the end.
    std::uint32_t noticeAt = 0;
    for (const Snapshot& s : snapshots) {
        if (s.notice && !noticeAt) {
            noticeAt = s.time;
            EXPECT_EQ(s.count, 200u);
        }
        if (noticeAt && s.calibrating) {
            EXPECT_TRUE(s.notice) << s.time;
        }
        if (!s.calibrating) {
            EXPECT_FALSE(s.notice) << s.time;
        }
    }
    EXPECT_GE(noticeAt - span.start, 1000u);
    EXPECT_LE(noticeAt - span.start, 1100u);
    EXPECT_TRUE(PumpUntil([&] { return RunHost().IsWindowEnabled(run.game()->Window); }));
}

TEST(Calibration, AFastMachineEndsAtTheLargestCount) {
    std::atomic<std::uint32_t> edge{100000};
    CalibrationRun run(SixtyHertzUpTo(edge));
    ASSERT_TRUE(run.Started());
    PostCommand(run.game(), command::kPauseGame);
    ASSERT_TRUE(run.WaitCalibrationEnd());
    EXPECT_EQ(run.Counts().back(), 99999u);
    const Span span = CalibrationSpan(run.Snapshots());
    EXPECT_LE(span.end - span.start, 30000u);
    EXPECT_TRUE(PumpUntil([&] { return run.game()->CalibrationDialog == platform::kNoWindow; }));
}

TEST(Calibration, ChoosingTheValueInTheCountDialogRunsTheSameSearch) {
    // 60 Hz up to the edge, 50 frames a second above it, and 10 from 20,000 molecules.
    std::atomic<std::uint32_t> edge{2000};
    CalibrationRun run([paced = SixtyHertzUpTo(edge)](std::uint32_t count) mutable {
        return count >= 20000 ? 100u : paced(count);
    });
    ASSERT_TRUE(run.Started());
    PostCommand(run.game(), command::kPauseGame);
    ASSERT_TRUE(run.WaitCalibrationEnd());
    ASSERT_EQ(run.Counts().back(), 2000u);
    // The player sets 20,000 molecules and the game runs at 10 frames a second for a while.
    ASSERT_NO_FATAL_FAILURE(ConfirmCountDialog(run.game(), false, "20000"));
    ASSERT_TRUE(PumpUntil([&] {
        const auto s = run.Snapshots();
        return s.size() > 30 && s.back().count == 20000 && s[s.size() - 30].count == 20000;
    }));

    // The machine now holds its rate up to 5,000 molecules; "Choose value based on this
    // system". The baseline is measured over a second of its own at 100 molecules, not the
    // second in which the slow 20,000 gave way to the 100.
    edge = 5000;
    const std::size_t before = run.Snapshots().size();
    ASSERT_NO_FATAL_FAILURE(ConfirmCountDialog(run.game(), true));

    // Back to 100 molecules, a fresh baseline, the notice again, and the new count found.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto s = run.Snapshots();
            return s.size() > before + 10 && !s.back().calibrating;
        },
        60000));
    const auto snapshots = run.Snapshots();
    std::size_t restart = before;
    while (restart < snapshots.size() && !snapshots[restart].calibrating) ++restart;
    ASSERT_LT(restart, snapshots.size());
    EXPECT_EQ(snapshots[restart].count, 100u);
    bool notice = false;
    std::uint32_t end = 0;
    for (std::size_t i = restart; i < snapshots.size() && !end; ++i) {
        notice = notice || snapshots[i].notice;
        if (!snapshots[i].calibrating) end = snapshots[i].time;
    }
    EXPECT_TRUE(notice);
    EXPECT_LE(end - snapshots[restart].time, 30000u);
    EXPECT_EQ(snapshots.back().count, 5000u);
}

TEST(Calibration, LoadingAGameWithoutMoleculesCalibratesAgainFromAFreshAverage) {
    // A game file without molecules (a stored count of 0) in the quick-load list.
    CurrentDirectory dir;
    WriteGameFile(dir.Path() / "empty.kivogame", 0);
    // Before the load: 100 frames a second while calibrating below 700 molecules, 50
    // otherwise, so that the five-second history holds 50 when the file is loaded. After: 100.
    std::atomic<bool> loaded{false};
    std::atomic<bool> ended{false};
    CalibrationRun run([&](std::uint32_t count) {
        if (loaded) return 10u;
        return count < 700 && !ended ? 10u : 20u;
    });
    ASSERT_TRUE(run.Started());
    PostCommand(run.game(), command::kPauseGame);
    ASSERT_TRUE(run.WaitCalibrationEnd());
    ended = true;
    // Five more measured seconds at 50 frames.
    const std::uint32_t end = run.Snapshots().back().time;
    ASSERT_TRUE(PumpUntil([&] { return run.Snapshots().back().time > end + 5500; }, 60000));

    // Quick load: the game pauses and calibrates again from the 100 molecules of the file
    // (a stored count of 0 loads 100).
    PostCommand(run.game(), command::kFirstQuickLoad);
    ASSERT_TRUE(PumpUntil([&] {
        Game* g = run.game();
        return g->Paused && g->Rate.Calibrating && g->Engine->Count() == 100;
    }));
    EXPECT_EQ(run.game()->Rate.FpsHistoryPos, -1);
    const std::size_t atLoad = run.Snapshots().size();
    loaded = true;
    PostCommand(run.game(), command::kPauseGame);
    // The first second measured after the load fills every slot with its own count (above 50:
    // the frames at the new rate of 100 finish it), instead of joining the four 50s before.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto snapshots = run.Snapshots();
            for (std::size_t i = atLoad; i < snapshots.size(); ++i)
                if (snapshots[i].historyPos != -1) return true;
            return false;
        },
        30000));
    const auto snapshots = run.Snapshots();
    std::size_t first = atLoad;
    while (snapshots[first].historyPos == -1) ++first;
    const auto& history = snapshots[first].history;
    EXPECT_EQ(snapshots[first].historyPos, 1);
    EXPECT_GT(history[0], 50);
    for (std::int32_t slot : history) EXPECT_EQ(slot, history[0]);
    // 100 to 199 molecules: a baseline is measured again and the search goes on from it.
    ASSERT_TRUE(PumpUntil([&] { return run.Counts().back() == 200; }));
}

TEST(Calibration, DebugModeWritesCountAndRateIntoThePlayfield) {
    DebugMode.store(true);
    CalibrationRun run([](std::uint32_t) { return 20u; });
    ASSERT_TRUE(run.Started());
    // Before the first measured second the read-out area is plain playfield.
    const auto blankArea = [&](const platform::PresentedFrame& frame) {
        for (std::uint32_t y = 10; y < 20; ++y)
            for (std::uint32_t x = 540; x < 600; ++x)
                if (frame.At(x, y) != 0) return false;
        return true;
    };
    PostCommand(run.game(), command::kPauseGame);
    ASSERT_TRUE(PumpUntil([&] { return run.memory().PresentCount() > 10; }));
    EXPECT_TRUE(blankArea(run.memory().LastFrame()));
    ASSERT_TRUE(PumpUntil([&] { return run.Counts().size() >= 2; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return !blankArea(run.memory().LastFrame()); }));
    // Black text on white, starting 100 pixels left of the right edge, 10 below the top.
    const platform::PresentedFrame frame = run.memory().LastFrame();
    int white = 0, black = 0;
    for (std::uint32_t y = 10; y < 20; ++y)
        for (std::uint32_t x = 540; x < 600; ++x) {
            white += frame.At(x, y) == 0xFFFFFF ? 1 : 0;
            black += frame.At(x, y) == 0 ? 1 : 0;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, 20);
    for (std::uint32_t x = 520; x < 539; ++x) EXPECT_NE(frame.At(x, 12), 0xFFFFFFu) << x;
    DebugMode.store(false);
}

}  // namespace
}  // namespace kivo::test
