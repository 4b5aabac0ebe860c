// Indexing speed of the main window: a folder of generated (empty) .jpg files
// is opened and catalogued; prints files per second and the longest time the
// event loop had to wait for a slice, for 2,000 and 10,000 files.
//
//   bench_indexing [REPEATS]
#include "bench/bench_arguments.h"
#include "bench/bench_heartbeat.h"
#include "bench/bench_sandbox.h"
#include "mainwindow/Unit1.h"
#include "services/ProcesosImagen.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    double seconds;     // folder change to the end of indexing
    qint64 longestGapMs; // longest stretch without the event loop turning
    int slices;
};

Run indexOnce(const QString& folder, int files)
{
    auto window = std::make_unique<TForm1>();
    Form1 = window.get();

    EventLoopHeartbeat heartbeat;

    QElapsedTimer total;
    total.start();
    window->SetDirectory(folder);
    heartbeat.start();
    int slices = 0;
    while (TForm1TestAccess::isIndexing(*window)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ++slices;
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    heartbeat.stop();
    if (window->gridImageCount() != files) // every file reached the grid
        std::fprintf(stderr, "warning: grid holds %d of %d\n", window->gridImageCount(), files);
    TForm1TestAccess::Timer1(*window).stop();
    TForm1TestAccess::FormClose(*window);
    Form1 = nullptr;
    return {seconds, heartbeat.longestGapMs(), slices};
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp sandbox(argc, argv);
    if (!sandbox.ready())
        return 2;
    const int repeats = countArgument(argc, argv, 1, 3);

    std::printf("%8s %12s %14s %16s %8s\n", "files", "seconds", "files/second", "longest gap ms", "slices");
    for (int files : {2000, 10000}) {
        const QString folder = sandbox.path() + QStringLiteral("/photos-%1").arg(files);
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i) {
            QFile f(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
        }
        std::vector<Run> runs;
        for (int r = 0; r < repeats; ++r)
            runs.push_back(indexOnce(folder, files));
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
        const Run& median = runs[runs.size() / 2];
        std::printf("%8d %12.3f %14.0f %16lld %8d\n", files, median.seconds, files / median.seconds,
                    static_cast<long long>(median.longestGapMs), median.slices);
    }
    return 0;
}
