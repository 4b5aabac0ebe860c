// The GPX window's engine on a track and a folder of photos, as the window
// runs it: read the track, list the photos with their capture times, index
// the track and look every photo up (and, with --write, write the positions
// into the photos as the apply window does).
//
//   bench_gpx TRACK.gpx PHOTOS_DIR [--hour -1|0|+1] [--tolerance 5|10|20|29] [--write]
//
// Prints one line per matched photo, sorted by file name:
//   <file name> <EXACTA|APROXIMADA> <lat> <lon>
// and last "seconds: S" (read + index + match, and write with --write).
#include "bench/bench_sandbox.h"
#include "geotag/gpx/GpsBatch.h"
#include "geotag/gpx/GpxAnalysis.h"
#include "geotag/gpx/GpxReader.h"
#include "geotag/gpx/PhotoScan.h"
#include "geotag/gpx/TrackIndex.h"
#include "platform/metadata/gps.h"
#include "platform/thread_pools.h"
#include "services/ProcesosImagen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage(const char* self)
{
    std::fprintf(stderr, "usage: %s TRACK.gpx PHOTOS_DIR [--hour -1|0|+1] [--tolerance 5|10|20|29] [--write]\n", self);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    BenchSandbox sandbox; // the track index goes to a private temporary folder of its own
    QCoreApplication app(argc, argv);
    if (argc < 3 || !sandbox.valid())
        return usage(argv[0]);
    const QString trackFile = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    int hour = 0;
    int tolerance = 5;
    bool write = false;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--write")) {
            write = true;
        } else if (!std::strcmp(argv[i], "--hour") && i + 1 < argc) {
            hour = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--tolerance") && i + 1 < argc) {
            tolerance = std::atoi(argv[++i]);
        } else {
            return usage(argv[0]);
        }
    }
    if (hour < -1 || hour > 1 || (tolerance != 5 && tolerance != 10 && tolerance != 20 && tolerance != 29))
        return usage(argv[0]);

    QElapsedTimer clock;
    clock.start();

    // The photo scan reads on the probe threads while the track is read here.
    gpx::PhotoScan scan;
    scan.start(folder);
    const gpx::GpxData track = gpx::readGpxFile(trackFile);
    if (!track.ok) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], qPrintable(track.error));
        return 1;
    }
    const double readSeconds = double(clock.nsecsElapsed()) / 1e9;
    QList<gpx::PhotoToMatch> photos;
    for (const gpx::ScannedPhoto& photo : scan.takeAll())
        photos.append({photo.path, photo.capture});
    const double scanSeconds = double(clock.nsecsElapsed()) / 1e9;

    gpx::GpxAnalysis analysis(gpx::TrackIndex::defaultPath(), track.points, photos, {hour, tolerance});
    QList<gpx::MatchResult> results;
    if (analysis.start())
        while (analysis.phase() == gpx::GpxAnalysis::Phase::Indexing)
            analysis.step(QDeadlineTimer(QDeadlineTimer::Forever), &results);
    const double indexSeconds = double(clock.nsecsElapsed()) / 1e9;
    while (analysis.phase() == gpx::GpxAnalysis::Phase::Matching)
        analysis.step(QDeadlineTimer(QDeadlineTimer::Forever), &results);
    const double matchSeconds = double(clock.nsecsElapsed()) / 1e9;
    if (analysis.phase() != gpx::GpxAnalysis::Phase::Done) {
        std::fprintf(stderr, "analysis failed: %s\n", qPrintable(analysis.error()));
        return 1;
    }

    int writeFailures = 0;
    if (write) {
        QList<gpx::GpsWrite> writes;
        for (const gpx::MatchResult& r : std::as_const(results))
            writes.append({r.path, r.match.lat + QLatin1Char(' ') + r.match.lon});
        // As the apply window writes them: several at once on the write threads.
        gpx::GpsApplyRun run(
            writes, [](const QString& path, double lat, double lon) { return meta::writeGps(path, {lat, lon}); },
            [](const QString& path) { return ProcesosImagen::IsOpened(path); }, plat::writePool().maxThreadCount());
        // Every photo not written counts: passed over (in use, read-only,
        // missing) and without a position as well as failed.
        while (!run.finished())
            run.next();
        writeFailures = run.failureCount();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    std::sort(results.begin(), results.end(), [](const gpx::MatchResult& a, const gpx::MatchResult& b) {
        return QFileInfo(a.path).fileName() < QFileInfo(b.path).fileName();
    });
    for (const gpx::MatchResult& r : std::as_const(results))
        std::printf("%s %s %s %s\n", qPrintable(QFileInfo(r.path).fileName()),
                    r.match.state == gpx::MatchState::Exacta ? "EXACTA" : "APROXIMADA", qPrintable(r.match.lat),
                    qPrintable(r.match.lon));
    std::fprintf(stderr, "points: %d, photos: %d, matched: %d%s\n", int(track.points.size()), int(photos.size()),
                 int(results.size()), writeFailures ? qPrintable(QStringLiteral(", not written: %1").arg(writeFailures)) : "");
    std::fprintf(stderr, "track read %.3f s, photo scan done at %.3f s, index done at %.3f s, match done at %.3f s%s\n",
                 readSeconds, scanSeconds, indexSeconds, matchSeconds, write ? ", then written" : "");
    std::printf("seconds: %.3f\n", seconds);
    return writeFailures ? 1 : 0;
}
