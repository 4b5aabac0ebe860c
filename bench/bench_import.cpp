// Import throughput: every file of SRC copied (or moved) into DST through the
// progress window's own engine: chunked copy with a running checksum, fsync,
// read-back comparison, the source's time kept, rename into place (and, in a
// move, the source deleted after its copy checked out).
//
//   bench_import SRC DST [--move]
#include "bench/bench_sandbox.h"
#include "tools/import/ImportCopier.h"
#include "tools/import/ImportPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    BenchSandbox sandbox;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool move = args.size() == 4 && args[3] == QLatin1String("--move");
    if (args.size() != 3 && !move) {
        std::fprintf(stderr, "usage: bench_import SRC DST [--move]\n");
        return 2;
    }
    const QDir src(args[1]);
    QStringList files;
    for (const QString& name : src.entryList(QDir::Files, QDir::Name))
        files << src.filePath(name);
    if (files.isEmpty() || !QDir().mkpath(args[2])) {
        std::fprintf(stderr, "no file in %s, or %s cannot be made\n", qPrintable(args[1]), qPrintable(args[2]));
        return 2;
    }
    const import::ImportPlan plan = import::planImport(files, args[2], move);
    const import::PlanCheck check = import::checkPlan(plan);
    if (check.problem != import::PlanProblem::None) {
        std::fprintf(stderr, "refused: needs %lld bytes, %lld free, %lld files concerned\n",
                     static_cast<long long>(check.needed), static_cast<long long>(check.available),
                     static_cast<long long>(check.files.size()));
        return 1;
    }
    import::Copier copier;
    QElapsedTimer clock;
    clock.start();
    copier.start(plan);
    copier.waitForFinished();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const import::ImportResult& r = copier.result();
    if (r.end != import::ImportEnd::Completed)
        std::fprintf(stderr, "stopped at file %d: %s\n", r.failedIndex, qPrintable(r.reason));
    const double mb = r.bytes / 1e6;
    std::printf("files: %d\nMB: %.1f\nseconds: %.3f\n", r.done, mb, seconds);
    std::printf("MB/s: %.1f\n", mb / seconds);
    return r.end == import::ImportEnd::Completed ? 0 : 1;
}
