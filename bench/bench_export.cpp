// Export throughput through the export window's own engine: every JPEG photo
// of SRC resized to SIDE pixels on its longer side, encoded at QUALITY, with
// DPI as print resolution (0 keeps the photos' own), named by PATTERN into
// DST, with all the work the window's export does (metadata carried, each
// output staged, flushed to disk and put in place in list order). Prints the
// rate last.
//
//   bench_export SRC DST SIDE QUALITY DPI PATTERN
#include "tools/export/ExportCheck.h"
#include "tools/export/ExportJob.h"
#include "tools/export/ExportNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_export SRC DST SIDE QUALITY DPI PATTERN\n");
        return 2;
    }
    const QDir src(QString::fromLocal8Bit(argv[1]));
    const QString dst = QString::fromLocal8Bit(argv[2]);
    export_images::ExportForm form;
    form.resize = true;
    form.side = QString::fromLocal8Bit(argv[3]);
    form.quality = QString::fromLocal8Bit(argv[4]).toInt();
    const QString dpi = QString::fromLocal8Bit(argv[5]);
    form.dpi = dpi != QLatin1String("0");
    form.dpiText = dpi;
    form.pattern = QString::fromLocal8Bit(argv[6]);
    form.destination = dst;

    QStringList sources, names;
    for (const QString& name : src.entryList(QDir::Files, QDir::Name)) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
            sources << src.filePath(name);
            names << name;
        }
    }
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no JPEG photos in %s\n", argv[1]);
        return 1;
    }
    QDir().mkpath(dst);
    export_images::ExportSettings settings;
    const QStringList outputs = export_images::outputNames(form.pattern, names);
    QString problem = export_images::checkForm(form, &settings);
    if (problem.isEmpty())
        problem = export_images::checkOutputs(sources, dst, outputs);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "the export window would refuse this (%s)\n", qPrintable(problem));
        return 2;
    }
    const QStringList targets = export_images::targetPaths(dst, outputs);
    QList<export_images::ExportItem> items;
    for (qsizetype i = 0; i < sources.size(); ++i)
        items.append({sources[i], targets[i]});

    export_images::ExportJob job(items, settings);
    int failures = 0, notCarried = 0;
    QObject::connect(&job, &export_images::ExportJob::failed, &app, [&] { ++failures; });
    QObject::connect(&job, &export_images::ExportJob::metadataNotCarried, &app, [&] { ++notCarried; });
    QObject::connect(&job, &export_images::ExportJob::logLine, &app,
                     [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    QObject::connect(&job, &export_images::ExportJob::finished, &app, [&] { app.quit(); });
    QElapsedTimer timer;
    timer.start();
    job.start();
    app.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("photos: %d of %lld, failed: %d, metadata not carried: %d, seconds: %.3f\n", job.done(),
                static_cast<long long>(items.size()), failures, notCarried, seconds);
    std::printf("photos/s: %.1f\n", job.done() / seconds);
    return failures ? 1 : 0;
}
