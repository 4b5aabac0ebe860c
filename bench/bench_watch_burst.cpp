// A burst of outside file changes in the folder on screen, as a card dump or a
// sync tool makes them. The main window's own event loop carries a heartbeat
// timer; the longest gap between two beats is how long the window could not
// answer (a menu, a click, a repaint).
//
// Below the grid's limit a folder of 300 or 1,500 photos is shown, then
// another thread adds 500 files, renames 200 and deletes 100 within a
// fraction of a second. Above it a folder of 20,000 photos is open (empty
// grid, the over-limit message): another thread adds 3,000 files, or deletes
// 18,500 so that the folder comes back under the limit and is shown again.
//
// Prints per burst the time until the catalogue and the grid are in step
// again and the longest stall (the run with the median stall, and the worst
// run); the last line is the longest stall of all runs.
//
//   bench_watch_burst [REPEATS [REPEATS_OVER_LIMIT]]
#include "bench/bench_arguments.h"
#include "bench/bench_heartbeat.h"
#include "bench/bench_sandbox.h"
#include "mainwindow/Unit1.h"
#include "services/CatalogueService.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Burst {
    const char* name;
    int photos;  // in the folder when it is opened
    int added;
    int renamed; // the first photos, renamed
    int deleted; // the photos after the renamed ones
    int repeats; // 0: the below-limit count, 1: the over-limit count
};

const Burst kBursts[] = {
    {"below limit", 300, 500, 200, 100, 0},
    {"below limit", 1500, 500, 200, 100, 0},
    {"over limit, +3000", 20000, 3000, 0, 0, 1},
    {"over limit, -18500", 20000, 0, 0, 18500, 1},
};

struct Run {
    double seconds = 0; // first change to catalogue and grid in step
    qint64 longestStallMs = 0;
    bool consistent = false;
};

void writeFile(const QString& path, int bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(bytes, 'x'));
}

QString photoName(const QString& folder, const char* prefix, int i)
{
    return folder + QStringLiteral("/%1_%2.jpg").arg(QLatin1String(prefix)).arg(i, 5, 10, QLatin1Char('0'));
}

// Catalogue rows as they should be: one per file of the folder, no path
// twice; and the grid showing the same files, or nothing over the limit.
bool inStep(TForm1& w, const QString& folder, int expected)
{
    const bool shown = expected <= TForm1TestAccess::kMaxFotosRejilla;
    if (w.gridImageCount() != (shown ? expected : 0) || (shown && w.catalogue().marks().size() != expected))
        return false;
    QStringList paths;
    if (!w.catalogue().photos(PhotoFilter::everything(), &paths) || paths.size() != expected)
        return false;
    const QSet<QString> catalogued(paths.cbegin(), paths.cend());
    QSet<QString> onDisk;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        onDisk.insert(folder + QLatin1Char('/') + name);
    if (catalogued.size() != expected || catalogued != onDisk)
        return false;
    const QStringList grid = TForm1TestAccess::gridFiles(w);
    return !shown || QSet<QString>(grid.cbegin(), grid.cend()) == onDisk;
}

// Every row its own place, from 0 on without gaps.
bool orderIsCompact(TForm1& w)
{
    QString highest;
    const QString distinct = TForm1TestAccess::catalogQuery(
        w, QStringLiteral("SELECT COUNT(DISTINCT Orden), MAX(Orden) + 1 FROM IndiceFicheros"), &highest);
    const QString rows = TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT COUNT(*) FROM IndiceFicheros"));
    return distinct == rows && highest == rows;
}

Run burstOnce(const QString& root, const Burst& burst, int run)
{
    const QString folder = root + QStringLiteral("/shoot-%1-%2-%3").arg(burst.photos).arg(burst.added).arg(run);
    QDir().mkpath(folder);
    for (int i = 0; i < burst.photos; ++i)
        writeFile(photoName(folder, "IMG", i), 100);

    auto window = std::make_unique<TForm1>();
    Form1 = window.get();
    window->SetDirectory(folder);
    while (TForm1TestAccess::isIndexing(*window))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const int shownBefore = burst.photos <= TForm1TestAccess::kMaxFotosRejilla ? burst.photos : 0;
    if (window->gridImageCount() != shownBefore)
        std::fprintf(stderr, "warning: grid holds %d of %d before the burst\n", window->gridImageCount(), shownBefore);

    EventLoopHeartbeat heartbeat;

    // The other program: everything as fast as the disk takes it.
    std::atomic<bool> otherDone = false;
    std::thread other([&] {
        for (int i = 0; i < burst.added; ++i)
            writeFile(photoName(folder, "NEW", i), 200);
        for (int i = 0; i < burst.renamed; ++i)
            QFile::rename(photoName(folder, "IMG", i), photoName(folder, "REN", i));
        for (int i = burst.renamed; i < burst.renamed + burst.deleted; ++i)
            QFile::remove(photoName(folder, "IMG", i));
        otherDone = true;
    });

    QElapsedTimer total;
    total.start();
    heartbeat.start();
    const int expected = burst.photos + burst.added - burst.deleted;
    bool done = false;
    while (total.elapsed() < 300000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (otherDone && TForm1TestAccess::Cambios_Carpeta_Pendientes(*window) == 0
            && inStep(*window, folder, expected)) {
            done = true;
            break;
        }
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    heartbeat.stop();
    other.join();
    Run result{seconds, heartbeat.longestGapMs(), done && orderIsCompact(*window)};
    TForm1TestAccess::FormClose(*window);
    Form1 = nullptr;
    QDir(folder).removeRecursively();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp sandbox(argc, argv);
    if (!sandbox.ready())
        return 2;
    const int repeats[2] = {countArgument(argc, argv, 1, 3), countArgument(argc, argv, 2, 1)};

    std::printf("%-20s %7s %6s %6s %6s %10s %12s %12s %11s\n", "burst", "photos", "added", "renam.", "del.", "seconds",
                "stall ms", "worst ms", "consistent");
    qint64 worst = 0;
    for (const Burst& burst : kBursts) {
        std::vector<Run> runs;
        for (int r = 0; r < repeats[burst.repeats]; ++r)
            runs.push_back(burstOnce(sandbox.path(), burst, r));
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.longestStallMs < b.longestStallMs; });
        const Run& median = runs[runs.size() / 2];
        const bool consistent = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.consistent; });
        std::printf("%-20s %7d %6d %6d %6d %10.3f %12lld %12lld %11s\n", burst.name, burst.photos, burst.added,
                    burst.renamed, burst.deleted, median.seconds, static_cast<long long>(median.longestStallMs),
                    static_cast<long long>(runs.back().longestStallMs), consistent ? "yes" : "NO");
        std::fflush(stdout);
        worst = std::max(worst, runs.back().longestStallMs);
    }
    std::printf("longest interface stall ms: %lld\n", static_cast<long long>(worst));
    return 0;
}
