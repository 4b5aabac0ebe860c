// A burst of outside file changes in the folder on screen, as a card dump or a
// sync tool makes them: a folder of PHOTOS is shown, then another thread adds
// 500 files, renames 200 and deletes 100 within a fraction of a second. The
// main window's own event loop carries a heartbeat timer; the longest gap
// between two beats is how long the window could not answer (a menu, a
// click, a repaint). Prints per folder size the time until the catalogue and
// the grid are in step again and the longest stall; the last line is the
// longest stall of all runs.
//
//   bench_watch_burst [REPEATS]
#include "bench/bench_heartbeat.h"
#include "bench/bench_sandbox.h"
#include "mainwindow/Unit1.h"
#include "services/CatalogueService.h"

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

constexpr int kAdded = 500;
constexpr int kRenamed = 200;
constexpr int kDeleted = 100;

struct Run {
    double seconds = 0;     // first change to catalogue and grid in step
    qint64 longestStallMs = 0;
    bool consistent = false;
};

void writeFile(const QString& path, int bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(bytes, 'x'));
}

// Catalogue rows as they should be: one per file of the folder, no path
// twice; and the grid showing the same files.
bool inStep(TForm1& w, const QString& folder, int expected)
{
    if (w.gridImageCount() != expected || w.catalogue().marks().size() != expected)
        return false;
    QStringList paths;
    if (!w.catalogue().photos(PhotoFilter::everything(), &paths) || paths.size() != expected)
        return false;
    const QSet<QString> catalogued(paths.cbegin(), paths.cend());
    const QStringList grid = w.gridFiles();
    QSet<QString> onDisk;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        onDisk.insert(folder + QLatin1Char('/') + name);
    return catalogued.size() == expected && catalogued == onDisk && QSet<QString>(grid.cbegin(), grid.cend()) == onDisk;
}

bool orderIsDistinct(TForm1& w)
{
    const QString distinct = w.catalogQuery(QStringLiteral("SELECT COUNT(DISTINCT Orden) FROM IndiceFicheros"));
    const QString rows = w.catalogQuery(QStringLiteral("SELECT COUNT(*) FROM IndiceFicheros"));
    return distinct == rows;
}

Run burstOnce(const QString& root, int photos, int run)
{
    const QString folder = root + QStringLiteral("/shoot-%1-%2").arg(photos).arg(run);
    QDir().mkpath(folder);
    for (int i = 0; i < photos; ++i)
        writeFile(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), 100);

    auto window = std::make_unique<TForm1>();
    Form1 = window.get();
    window->SetDirectory(folder);
    while (window->isIndexing())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (window->gridImageCount() != photos)
        std::fprintf(stderr, "warning: grid holds %d of %d before the burst\n", window->gridImageCount(), photos);

    EventLoopHeartbeat heartbeat;

    // The other program: everything within a fraction of a second.
    std::atomic<bool> otherDone = false;
    std::thread other([&] {
        for (int i = 0; i < kAdded; ++i)
            writeFile(folder + QStringLiteral("/NEW_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), 200);
        for (int i = 0; i < kRenamed; ++i)
            QFile::rename(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')),
                          folder + QStringLiteral("/REN_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        for (int i = kRenamed; i < kRenamed + kDeleted; ++i)
            QFile::remove(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        otherDone = true;
    });

    QElapsedTimer total;
    total.start();
    heartbeat.start();
    const int expected = photos + kAdded - kDeleted;
    bool done = false;
    while (total.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (otherDone && window->Cambios_Carpeta_Pendientes() == 0 && inStep(*window, folder, expected)) {
            done = true;
            break;
        }
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    heartbeat.stop();
    other.join();
    Run result{seconds, heartbeat.longestGapMs(), done && orderIsDistinct(*window)};
    window->FormClose();
    Form1 = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    BenchSandbox sandbox;
    if (!sandbox.valid())
        return 2;

    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    if (!BenchSandbox::installConfig())
        return 2;

    std::printf("burst: %d added, %d renamed, %d deleted\n", kAdded, kRenamed, kDeleted);
    std::printf("%8s %12s %18s %12s\n", "photos", "seconds", "longest stall ms", "consistent");
    qint64 worst = 0;
    for (int photos : {300, 1500}) {
        std::vector<Run> runs;
        for (int r = 0; r < repeats; ++r)
            runs.push_back(burstOnce(sandbox.path(), photos, r));
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.longestStallMs < b.longestStallMs; });
        const Run& median = runs[runs.size() / 2];
        const bool consistent = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.consistent; });
        std::printf("%8d %12.3f %18lld %12s\n", photos, median.seconds, static_cast<long long>(median.longestStallMs),
                    consistent ? "yes" : "NO");
        worst = std::max(worst, runs.back().longestStallMs);
    }
    std::printf("longest interface stall ms: %lld\n", static_cast<long long>(worst));
    return 0;
}
