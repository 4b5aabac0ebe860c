// Turning photos: how long a selection of large photos takes and how long
// the window's event loop waits meanwhile, and what one turn costs. Run the
// single turns under /usr/bin/time -v for the peak memory of the process.
//
//   bench_rotate [PHOTOS]          turn PHOTOS photos of 6000 x 4000 (default 12) from the grid
//   bench_rotate one WIDTH HEIGHT  turn one photo of that size (4:2:0), made first
//   bench_rotate file PATH         turn the JPEG at PATH (a copy of it), nothing else
//   bench_rotate claimed           turn a small photo whose frame claims 40000 x 40000 pixels
#include "bench/bench_arguments.h"
#include "bench/bench_heartbeat.h"
#include "bench/bench_sandbox.h"
#include "mainwindow/Unit1.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"
#include "platform/jpeg_segments.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>

namespace {

// A photo-like picture: gradients and detail, so that it compresses as a photo does.
QByteArray photoJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 255) / width, (y * 255) / height, ((x ^ y) & 0x3F) + 96);
    }
    return plat::encodeJpeg(image, 90, false, plat::JpegChroma::Quarter);
}

bool write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

int turnOne(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QString error;
    plat::JpegTurnFailure failure = plat::JpegTurnFailure::None;
    const bool ok = plat::rotateJpegLossless(path, 1, &error, &failure);
    std::printf("turn: %s in %.0f ms%s%s\n", ok ? "done" : "refused", t.nsecsElapsed() / 1e6, ok ? "" : ": ",
                qPrintable(error));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp sandbox(argc, argv);
    if (!sandbox.ready())
        return 2;
    const QString folder = sandbox.path() + QStringLiteral("/shoot");
    QDir().mkpath(folder);

    if (argc > 1 && std::strcmp(argv[1], "one") == 0) {
        const int width = countArgument(argc, argv, 2, 6000), height = countArgument(argc, argv, 3, 4000);
        const QString path = folder + QStringLiteral("/one.jpg");
        if (!write(path, photoJpeg(width, height)))
            return 2;
        return turnOne(path);
    }
    if (argc > 2 && std::strcmp(argv[1], "file") == 0) {
        const QString path = folder + QStringLiteral("/file.jpg");
        if (!QFile::copy(QFile::decodeName(argv[2]), path))
            return 2;
        return turnOne(path);
    }
    if (argc > 1 && std::strcmp(argv[1], "claimed") == 0) {
        QByteArray jpeg = photoJpeg(64, 48);
        const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
        for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size())))
            if (s.marker == 0xC0)
                jpeg.replace(qsizetype(s.payload) + 1, 4, QByteArray("\x9C\x40\x9C\x40", 4)); // 40000 x 40000
        jpeg.append(QByteArray(350 * 1024, '\0')); // the size of the file that was reported
        const QString path = folder + QStringLiteral("/claimed.jpg");
        if (!write(path, jpeg))
            return 2;
        turnOne(path);
        return 0;
    }

    const int photos = countArgument(argc, argv, 1, 12);
    const QByteArray jpeg = photoJpeg(6000, 4000);
    for (int i = 0; i < photos; ++i)
        if (!write(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')), jpeg))
            return 2;
    auto window = std::make_unique<TForm1>();
    Form1 = window.get();
    window->SetDirectory(folder);
    while (TForm1TestAccess::isIndexing(*window))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    TForm1TestAccess::gridSelectAll(*window);

    EventLoopHeartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer t;
    t.start();
    TForm1TestAccess::RotaralaDerecha1Click(*window);
    const double command = t.nsecsElapsed() / 1e6;
    while (TForm1TestAccess::Giros(*window)->ocupada())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const double total = t.nsecsElapsed() / 1e6;
    heartbeat.stop();
    std::printf("%d photos of 6000 x 4000: the command returned in %.1f ms, all turned in %.0f ms, "
                "longest wait of the event loop %lld ms\n",
                photos, command, total, static_cast<long long>(heartbeat.longestGapMs()));
    return 0;
}
