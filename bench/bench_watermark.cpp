// Watermark batch throughput: a PNG stamped on every JPEG of SRC into DST
// through the batch's own engine, as the watermark window runs it in its
// other-folder mode (decode, turn upright, stamp, progressive JPEG of quality
// 95, metadata carried, atomic write), on the program's decode pool.
//
//   bench_watermark SRC DST PNG POSITION MARGIN ALPHA
// POSITION: UL UP UR LEFT CENTER RIGHT DL DOWN DR; MARGIN in pixels; ALPHA 0-255.
#include "bench/bench_sandbox.h"
#include "platform/thread_pools.h"
#include "tools/watermark/WatermarkBatch.h"
#include "tools/watermark/WatermarkPlacement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    BenchSandbox sandbox;
    QGuiApplication app(argc, argv);
    plat::setDialogHandler(plat::makePrintingDialogs());
    const QStringList args = app.arguments();
    bool marginOk = false, alphaOk = false;
    const int margin = args.size() == 7 ? args[5].toInt(&marginOk) : 0;
    const int alpha = args.size() == 7 ? args[6].toInt(&alphaOk) : 0;
    if (args.size() != 7 || !watermark::isPositionCode(args[4]) || !marginOk || margin < 0 || !alphaOk || alpha < 0
        || alpha > 255) {
        std::fprintf(stderr, "usage: bench_watermark SRC DST PNG POSITION MARGIN ALPHA\n"
                             "  POSITION one of UL UP UR LEFT CENTER RIGHT DL DOWN DR, MARGIN >= 0, ALPHA 0-255\n");
        return 2;
    }
    const QDir src(args[1]);
    QStringList photos;
    for (const QString& name : src.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                             QDir::Files, QDir::Name | QDir::IgnoreCase))
        photos << src.filePath(name);
    if (photos.isEmpty() || !QDir().mkpath(args[2])) {
        std::fprintf(stderr, "no JPEG in %s, or %s cannot be made\n", qPrintable(args[1]), qPrintable(args[2]));
        return 2;
    }

    watermark::Settings settings;
    settings.kind = watermark::Kind::Picture;
    settings.pngPath = args[3];
    settings.position = args[4];
    settings.margin = margin;
    settings.alpha = alpha;

    watermark::Batch batch;
    QString error;
    QElapsedTimer clock;
    clock.start();
    const auto mode = watermark::OutputMode::OtherFolder;
    if (!batch.start(watermark::planBatch(photos, mode, args[2]), mode, settings, &error)) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(error));
        return 1;
    }
    batch.waitForFinished();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const watermark::BatchSummary& s = batch.summary();
    for (const QString& failure : s.failures)
        std::fprintf(stderr, "failed: %s\n", qPrintable(failure));
    std::printf("photos: %d\nfailed: %d\nthreads: %d\nseconds: %.3f\n", s.written, s.failed,
                plat::decodePool().maxThreadCount(), seconds);
    std::printf("photos/s: %.2f\n", s.written / seconds);
    return s.failed == 0 ? 0 : 1;
}
