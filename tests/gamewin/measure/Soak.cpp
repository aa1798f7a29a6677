// Opens, runs and closes games in a loop, as a player might for a long while, and prints what
// the process holds at the end of every cycle: resident memory (now and at its peak), threads
// and open descriptors. Not a test: it checks nothing.
//
//   kivo_gamewin_soak [--seconds S] [--games N] [--molecules M] [--run R] [--unbounded]
//
// Every cycle opens N games (new games, or with --molecules games loaded from a file of M
// molecules, which then run), lets them run R seconds (default 2), closes their windows and
// waits until every game has ended. The loop ends after the first cycle that ends past S
// seconds (default 600). Start-up is the program's own: the allocator's arenas are bounded
// as the game does it, unless --unbounded is given.
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "MeasureSupport.h"
#include "app/GameTable.h"
#include "app/Memory.h"
#include "resources/Ids.h"

namespace {

using kivo::measure::Clock;
using kivo::measure::PumpUntil;

// A "Name:   value kB" line of /proc/self/status, in the unit given there.
long StatusField(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(name);
    while (std::getline(status, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

long OpenDescriptors() {
    std::error_code ec;
    long n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n - 1;  // the iterator's own
}

// The offscreen platform's notes on what it cannot do, once per window and cycle, would bury
// the figures: only the first of each is shown.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    static std::set<QString> seen;
    if (type == QtDebugMsg || !seen.insert(text).second) return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

int main(int argc, char** argv) {
    int games = kivo::MaxGames;
    std::uint32_t molecules = 0;
    double seconds = 600, run = 2;
    bool bounded = true;
    if (!kivo::measure::ReadOptions(argc, argv,
                                    {{"--games", &games},
                                     {"--molecules", &molecules},
                                     {"--seconds", &seconds},
                                     {"--run", &run},
                                     {"--unbounded", &bounded, false}})) {
        std::fprintf(stderr,
                     "usage: %s [--seconds S] [--games N] [--molecules M] [--run R] "
                     "[--unbounded]\n",
                     argv[0]);
        return 2;
    }
    if (bounded) kivo::BoundAllocatorArenas();
    games = std::clamp(games, 1, kivo::MaxGames);
    if (!(run >= 0)) run = 2;
    const std::string runtime = kivo::measure::PrepareEnvironment("/tmp/kivo-soak-XXXXXX");
    if (runtime.empty()) return 1;
    const std::string file = kivo::measure::PoolFileIn(runtime, "soak.kivogame", molecules);

    qInstallMessageHandler(QuietMessages);
    QApplication app(argc, argv);
    kivo::measure::QtBackends backends;
    kivo::platform::qt::QtWindowHost& host = backends.Host();
    const auto start = Clock::now();
    int failures = 0;
    {
        kivo::GameTable table(0, host.MainThread());
        backends.RouteTo(table);
        std::printf(
            "%d game(s) a cycle, %s, %.1f s each; arenas %s\n", games,
            molecules ? (std::to_string(molecules) + " molecules loaded").c_str() : "new games",
            run, bounded ? "bounded" : "unbounded");
        std::printf("cycle  seconds  rss MB  peak MB  threads  fds\n");
        long firstRss = -1, lastRss = 0, maxThreads = 0, maxFds = 0;
        int cycle = 0;
        do {
            ++cycle;
            for (int i = 0; i < games; ++i) table.OpenGame(1, molecules ? file.c_str() : nullptr);
            const int opened = table.Count();
            for (int i = 0; i < kivo::MaxGames; ++i) {
                kivo::Game* g = table.At(i);
                if (!g) continue;
                const bool ready = PumpUntil(
                    [&] {
                        return g->Started.load() && (!molecules || g->Engine->Count() == molecules);
                    },
                    60);
                if (!ready) ++failures;
                // A loaded game starts paused: run it.
                if (ready && molecules)
                    host.PostMessage(g->Window, kivo::platform::WM_COMMAND,
                                     kivo::command::kPauseGame, 0);
            }
            PumpUntil([] { return false; }, run);
            // Closed as a player closes them: each window is asked to close.
            for (int i = 0; i < kivo::MaxGames; ++i)
                if (kivo::Game* g = table.At(i))
                    host.PostMessage(g->Window, kivo::platform::WM_CLOSE, 0, 0);
            if (!PumpUntil([&] { return table.Count() == 0; }, 60)) {
                ++failures;
                table.DestroyAll();
            }
            PumpUntil([] { return false; }, 0.2);  // what the closing windows leave behind
            const long rss = StatusField("VmRSS"), peak = StatusField("VmHWM");
            const long threads = StatusField("Threads"), fds = OpenDescriptors();
            if (firstRss < 0) firstRss = rss;
            lastRss = rss;
            maxThreads = std::max(maxThreads, threads);
            maxFds = std::max(maxFds, fds);
            std::printf("%5d  %7.0f  %6.1f  %7.1f  %7ld  %3ld%s\n", cycle,
                        std::chrono::duration<double>(Clock::now() - start).count(),
                        static_cast<double>(rss) / 1024, static_cast<double>(peak) / 1024, threads,
                        fds, opened == games ? "" : "  (not all games opened)");
            std::fflush(stdout);
        } while (std::chrono::duration<double>(Clock::now() - start).count() < seconds);
        std::printf(
            "%d cycles: rss after the first %.1f MB, after the last %.1f MB (%+.1f MB); "
            "at most %ld threads and %ld descriptors after a cycle; %d failure(s)\n",
            cycle, static_cast<double>(firstRss) / 1024, static_cast<double>(lastRss) / 1024,
            static_cast<double>(lastRss - firstRss) / 1024, maxThreads, maxFds, failures);
        backends.StopRouting();
    }
    backends.Close();
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    return failures ? 1 : 0;
}
