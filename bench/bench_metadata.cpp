// Speed of the metadata engine on a folder of camera-like JPEG photos: the
// GPS badge probe as the grid runs it (two pool threads), the info panel's
// reads of one photo (capture data, placeholders, IPTC texts) and an IPTC
// write in place. Prints the median of the runs; the per-photo badge probe
// time comes last.
//
//   bench_metadata [PHOTOS]
#include "bench/bench_arguments.h"
#include "platform/metadata/capture.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "platform/metadata/placeholders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int repeats, const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int photos = countArgument(argc, argv, 1, 400, 10);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;

    // 1200 x 800 pictures with an orientation, a position and IPTC texts, half of them located.
    QImage picture(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    QStringList paths;
    for (int i = 0; i < photos; ++i) {
        const QString path = dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        if (!picture.save(path, "JPG", 90) || !meta::setOrientation(path, 1 + i % 8).ok()
            || !meta::writeIptc(path, {{meta::iptc::ObjectName, {QStringLiteral("Foto %1").arg(i)}},
                                       {meta::iptc::Keywords, {QStringLiteral("boda"), QStringLiteral("Toledo")}}})
                    .ok()
            || (i % 2 == 0 && !meta::writeGps(path, {40.4 + i * 1e-4, -3.7 - i * 1e-4}).ok())) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 2;
        }
        paths.append(path);
    }

    // The grid's badge probes: every photo once, on a pool of two threads.
    std::atomic<int> located{0};
    const double probeAll = medianMs(5, [&] {
        located = 0;
        QThreadPool pool;
        pool.setMaxThreadCount(2);
        for (const QString& path : std::as_const(paths))
            pool.start([&located, path] { located += meta::hasGps(path) ? 1 : 0; });
        pool.waitForDone();
    });
    if (located != (photos + 1) / 2) {
        std::fprintf(stderr, "the probe found %d located photos instead of %d\n", located.load(), (photos + 1) / 2);
        return 1;
    }

    // What the info panel reads when a photo is picked.
    int next = 0;
    const double panel = medianMs(51, [&] {
        const QString& path = paths[next++ % paths.size()];
        const auto capture = meta::readCapture(path);
        const auto placeholders = meta::readExifPlaceholders(path);
        const auto iptc = meta::readIptc(path);
        if (!iptc)
            std::abort();
        (void)capture;
        (void)placeholders;
    });

    // One IPTC write in place (read, rewrite in memory, atomic replacement).
    const double write = medianMs(21, [&] {
        const QString& path = paths[next++ % paths.size()];
        if (!meta::writeIptc(path, meta::iptc::Caption, {QStringLiteral("Descripción %1").arg(next)}).ok())
            std::abort();
    });

    std::printf("photos: %d (1200x800 JPEG)\n", photos);
    std::printf("info_panel_reads_ms: %.3f\n", panel);
    std::printf("iptc_write_ms: %.3f\n", write);
    std::printf("badge_probe_all_ms: %.1f\n", probeAll);
    std::printf("badge_probe_ms_per_photo: %.4f\n", probeAll / photos);
    return 0;
}
