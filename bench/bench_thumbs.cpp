// Filling the thumbnail grid, against the bare work it cannot avoid.
//
// Each round shows the JPEGs of FOLDER in the grid (290x300 cells, on the
// program's decode pool, results painted through the event loop), paging
// down as soon as every thumbnail on screen is there, as a user going
// through a shoot would; a heartbeat on the event loop meanwhile measures
// the longest time the window could not answer. Before and after it, every
// file is decoded by libjpeg-turbo alone at 1/8 scale on every core (one
// thread per core, nothing else: the most the machine can do), at the decode
// pool's priority, so that other programs on the machine take from both
// alike; the grid is compared with the mean of the two, so that a change of
// the machine's load during the round weighs less.
//
//   bench_thumbs FOLDER [ROUNDS]
// Prints each round, the longest stall of a control fill whose decoders take
// no processor time (what the rest of the machine causes), then the median
// thumbnails/s of the grid, the longest interface stall of all rounds and,
// last, "grid_over_bare_decode: R" (the median of the rounds' ratios).
#include "bench/bench_arguments.h"
#include "bench/bench_heartbeat.h"
#include "platform/thread_pools.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "platform/turbojpeg_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Round {
    double bare = 0;      // thumbnails/s of the bare decode
    double grid = 0;      // thumbnails/s of the grid
    qint64 stallMs = 0;   // longest gap of the event loop while the grid filled
    int failed = 0;
};

// Every file read and decoded at 1/8 by libjpeg-turbo, one thread per core
// at the decode pool's priority.
double bareDecode(const QStringList& files, int* failed)
{
    std::atomic<int> next = 0;
    std::atomic<int> bad = 0;
    const int threads = std::max(1, QThread::idealThreadCount());
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), plat::kDecodeNice);
            tjhandle tj = tjInitDecompress();
            std::vector<unsigned char> pixels;
            for (int i = next++; i < files.size(); i = next++) {
                QFile file(files.at(i));
                QByteArray bytes;
                if (file.open(QIODevice::ReadOnly))
                    bytes = file.readAll();
                auto* data = reinterpret_cast<unsigned char*>(bytes.data());
                const auto size = static_cast<unsigned long>(bytes.size());
                int w = 0, h = 0, subsamp = 0, colorspace = 0;
                if (bytes.isEmpty() || tjDecompressHeader3(tj, data, size, &w, &h, &subsamp, &colorspace) != 0) {
                    ++bad;
                    continue;
                }
                const tjscalingfactor eighth{1, 8};
                const int sw = TJSCALED(w, eighth), sh = TJSCALED(h, eighth);
                pixels.resize(size_t(sw) * sh * 4);
                if (tjDecompress2(tj, data, size, pixels.data(), sw, sw * 4, sh, plat::rgb32PixelFormat(),
                                  TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0 && tjGetErrorCode(tj) != TJERR_WARNING)
                    ++bad;
            }
            tjDestroy(tj);
        });
    for (std::thread& w : workers)
        w.join();
    *failed = bad;
    return files.size() / (timer.nsecsElapsed() / 1e9);
}

// The grid shows the files and pages down whenever the screen is complete.
// With `sleepMs` its decoders only wait that long per file (one thread per
// core) and take no processor time: what stalls then is the machine's own.
double fillGrid(const QStringList& files, qint64* stallMs, int* failed, int sleepMs = 0)
{
    plat::ThumbnailGrid grid;
    grid.resize(1520, 940); // five columns, three rows
    grid.setThumbnailSize(QSize(290, 300));
    if (sleepMs > 0)
        grid.setThumbnailDecoder(
            [sleepMs](const QString&, QSize box) {
                QThread::msleep(sleepMs);
                QImage picture(box, QImage::Format_RGB32);
                picture.fill(Qt::darkGray);
                return picture;
            },
            QThread::idealThreadCount());
    grid.show();
    QCoreApplication::processEvents();

    int loaded = 0;
    int bad = 0;
    QObject::connect(&grid, &plat::ThumbnailGrid::thumbnailLoaded, [&](int index) {
        ++loaded;
        if (!grid.isThumbnailReady(index))
            ++bad;
    });
    // Every cell on screen painted with its picture: the next page.
    const auto pageDone = [&] {
        const QRect screen = grid.viewport()->rect();
        for (int i = std::max(0, grid.imageAt(QPoint(1, 1))); i < grid.imageCount(); ++i) {
            const QRect cell = grid.cellRect(i);
            if (cell.top() >= screen.bottom())
                break;
            if (cell.intersects(screen) && !grid.isThumbnailReady(i))
                return false;
        }
        return true;
    };
    // Checked whenever a thumbnail arrives, and once after each page down
    // (the new page may be there already).
    QTimer pager;
    pager.setSingleShot(true);
    pager.setInterval(0);
    const auto nextPage = [&] {
        QScrollBar* bar = grid.verticalScrollBar();
        if (bar->value() < bar->maximum() && pageDone()) {
            bar->setValue(bar->value() + grid.viewport()->height());
            pager.start();
        }
    };
    QObject::connect(&pager, &QTimer::timeout, nextPage);
    QObject::connect(&grid, &plat::ThumbnailGrid::thumbnailLoaded, nextPage);

    // Beats 200 times a second: a beat on every turn would keep a core busy.
    EventLoopHeartbeat heartbeat(5);
    QElapsedTimer timer;
    timer.start();
    heartbeat.start();
    grid.appendImages(files);
    // A loop that sleeps between events: polling would keep a core busy.
    QEventLoop loop;
    QObject::connect(&grid, &plat::ThumbnailGrid::thumbnailLoaded, &loop, [&] {
        if (loaded >= files.size())
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    heartbeat.stop();
    *stallMs = heartbeat.longestGapMs();
    *failed = bad + int(files.size()) - loaded;
    return loaded / seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_thumbs FOLDER [ROUNDS]\n");
        return 2;
    }
    QStringList files;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files, QDir::Name))
        files.append(f.absoluteFilePath());
    if (files.isEmpty()) {
        std::fprintf(stderr, "no JPEG files in %s\n", argv[1]);
        return 1;
    }
    const int rounds = countArgument(argc, argv, 2, 3);

    std::printf("files: %lld, cores: %d, decode pool threads: %d at nice %d\n", static_cast<long long>(files.size()),
                QThread::idealThreadCount(), plat::decodePool().maxThreadCount(), plat::kDecodeNice);
    std::vector<Round> done;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        int bareFailed[2] = {0, 0};
        const double before = bareDecode(files, &bareFailed[0]);
        round.grid = fillGrid(files, &round.stallMs, &round.failed);
        const double after = bareDecode(files, &bareFailed[1]);
        round.bare = (before + after) / 2;
        round.failed += bareFailed[0] + bareFailed[1];
        std::printf("round %d: bare 1/8 decode %.1f/s, grid %.1f/s (%.2f), longest stall %lld ms%s\n", r + 1,
                    round.bare, round.grid, round.grid / round.bare, static_cast<long long>(round.stallMs),
                    round.failed ? " (FAILURES)" : "");
        std::fflush(stdout);
        done.push_back(round);
    }

    std::vector<double> grid, ratio, bare;
    qint64 stall = 0;
    bool failed = false;
    for (const Round& r : done) {
        grid.push_back(r.grid);
        bare.push_back(r.bare);
        ratio.push_back(r.grid / r.bare);
        stall = std::max(stall, r.stallMs);
        failed = failed || r.failed > 0;
    }
    // On a shared machine other programs stall the window too: the same fill
    // with decoders that only sleep as long as a decode takes shows how much.
    qint64 noise = 0;
    int noiseFailed = 0;
    const int decodeMs = int(1000.0 * QThread::idealThreadCount() / median(bare));
    fillGrid(files, &noise, &noiseFailed, std::max(1, decodeMs));
    std::printf("control, decoders that only sleep %d ms: longest stall %lld ms\n", decodeMs,
                static_cast<long long>(noise));
    std::printf("thumbnails/s: %.1f\n", median(grid));
    std::printf("longest interface stall ms: %lld\n", static_cast<long long>(stall));
    std::printf("grid_over_bare_decode: %.2f\n", median(ratio));
    return failed ? 1 : 0;
}
