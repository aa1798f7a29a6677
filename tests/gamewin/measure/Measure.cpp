// Measures running games in real windows and prints the figures: the time from the start of the
// process to the first painted frame, frames per second of every game, and the processor time
// the process used, as a share of one core. Not a test: it checks nothing.
//
//   kivo_gamewin_measure [--games N] [--molecules M] [--seconds S] [--paused] [--debug]
//   kivo_gamewin_measure --calibration [--seconds S]
//
// Without --molecules each game is a new game (100 molecules, calibrating); with it every game
// loads a game file holding M molecules lying as a pool on the floor (not calibrating). --paused
// leaves the games paused;
// --debug shows the read-out of count and rate in every playfield. --calibration runs one new
// game, prints how long its calibration notice stayed and the count chosen, then measures the
// game with that count.
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "MeasureSupport.h"
#include "app/GameTable.h"
#include "app/Memory.h"
#include "resources/Ids.h"

namespace {

using kivo::measure::Clock;
using kivo::measure::Frames;
using kivo::measure::PumpUntil;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Whether a calibration notice is shown (its text begins "Please wait").
bool NoticeShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Please wait"))) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    kivo::BoundAllocatorArenas();  // as the program starts
    int games = 1;
    std::uint32_t molecules = 0;
    double seconds = 10;
    bool paused = false;
    bool calibration = false;
    bool debug = false;
    if (!kivo::measure::ReadOptions(argc, argv,
                                    {{"--games", &games},
                                     {"--molecules", &molecules},
                                     {"--seconds", &seconds},
                                     {"--paused", &paused},
                                     {"--debug", &debug},
                                     {"--calibration", &calibration}})) {
        std::fprintf(stderr,
                     "usage: %s [--games N] [--molecules M] [--seconds S] [--paused] [--debug]\n"
                     "       %s --calibration [--seconds S]\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (debug) kivo::DebugMode.store(true);
    if (games < 1 || games > kivo::MaxGames) games = 1;
    if (calibration) {
        games = 1;
        molecules = 0;
        paused = false;
    }
    const std::string runtime = kivo::measure::PrepareEnvironment("/tmp/kivo-measure-XXXXXX");
    if (runtime.empty()) return 1;
    const std::string file = kivo::measure::PoolFileIn(runtime, "measure.kivogame", molecules);

    QApplication app(argc, argv);
    kivo::measure::QtBackends backends;
    kivo::platform::qt::QtWindowHost& host = backends.Host();
    int result = 0;
    {
        kivo::GameTable table(0, host.MainThread());
        backends.RouteTo(table);
        for (int i = 0; i < games; ++i) table.OpenGame(1, molecules ? file.c_str() : nullptr);
        kivo::Game* first = table.At(0);
        PumpUntil([&] { return first->Started.load() && Frames(first) > 0; }, 30);
        const double firstFrame = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("first painted frame: %.0f ms after the start of the process\n",
                    firstFrame * 1000);

        for (int i = 0; i < games; ++i) {
            kivo::Game* g = table.At(i);
            PumpUntil(
                [&] {
                    return g->Started.load() && (!molecules || g->Engine->Count() == molecules);
                },
                60);
            if (!paused)
                host.PostMessage(g->Window, kivo::platform::WM_COMMAND, kivo::command::kPauseGame,
                                 0);
        }
        if (calibration) {
            // From the unpause: the notice comes with the first measured second and goes
            // when the calibration ends.
            const auto t0 = Clock::now();
            const bool came = PumpUntil(NoticeShown, 10);
            const double noticeAt = std::chrono::duration<double>(Clock::now() - t0).count();
            const bool went = came && PumpUntil([] { return !NoticeShown(); }, 120);
            const double endAt = std::chrono::duration<double>(Clock::now() - t0).count();
            if (came && went)
                std::printf("calibration: notice from %.1f s to %.1f s after the unpause\n",
                            noticeAt, endAt);
            else
                std::printf("calibration: the notice %s within %.0f s\n",
                            came ? "did not go" : "did not come", endAt);
        }
        PumpUntil([] { return false; }, 2.0);  // settle
        std::vector<std::uint64_t> before(static_cast<std::size_t>(games));
        for (int i = 0; i < games; ++i) before[static_cast<std::size_t>(i)] = Frames(table.At(i));
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        PumpUntil([] { return false; }, seconds);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        double total = 0, low = 1e9, high = 0;
        for (int i = 0; i < games; ++i) {
            const double fps =
                static_cast<double>(Frames(table.At(i)) - before[static_cast<std::size_t>(i)]) /
                wall;
            std::printf("game %2d: %6.1f frames per second, %u molecules, frame period %u ms\n", i,
                        fps, table.At(i)->Engine->Count(), table.At(i)->Surface->FramePeriod);
            total += fps;
            low = std::min(low, fps);
            high = std::max(high, fps);
        }
        std::printf(
            "%d game(s)%s over %.1f s: %.1f%% of one core; frames per second min %.1f, max %.1f, "
            "mean %.1f\n",
            games, paused ? " paused" : "", wall, 100.0 * cpu / wall, low, high, total / games);
        table.DestroyAll();
        PumpUntil([] { return false; }, 0.2);
        backends.StopRouting();
    }
    backends.Close();
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    return result;
}
