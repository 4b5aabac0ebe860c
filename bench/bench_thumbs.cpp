// Thumbnail throughput of the grid's loader: every image of FOLDER decoded
// for 290x300 cells on the grid's own thread pool (all cores), results
// delivered through the event loop exactly as the grid receives them.
//
//   bench_thumbs FOLDER
// The last line is "thumbnails/s: N".

#include "platform/thumbgrid/thumb_geometry.h"
#include "platform/thumbgrid/thumbnail_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_thumbs FOLDER\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no files in %s\n", argv[1]);
        return 1;
    }

    const QSize box = plat::thumbs::decodeBox(QSize(290, 300));
    plat::ThumbnailLoader loader;
    QList<plat::ThumbnailRequest> requests;
    for (const QFileInfo& f : files)
        requests.append({f.absoluteFilePath(), f.absoluteFilePath(), box});

    int done = 0, failed = 0;
    QElapsedTimer timer;
    QObject::connect(&loader, &plat::ThumbnailLoader::loaded, &app,
                     [&](const QString&, const QString&, const QImage& img) {
                         if (img.isNull())
                             ++failed;
                         if (++done == requests.size())
                             app.quit();
                     });
    timer.start();
    loader.setQueue(requests);
    app.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;

    QTextStream out(stdout);
    out << "files: " << done << " (failed " << failed << "), threads: " << loader.threadCount()
        << ", box: " << box.width() << "x" << box.height() << ", seconds: " << QString::number(seconds, 'f', 3)
        << "\n";
    out << "thumbnails/s: " << QString::number(done / seconds, 'f', 1) << "\n";
    return failed ? 1 : 0;
}
