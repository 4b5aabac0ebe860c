// IPTC writes through the metadata editor's own write path: the same six
// texts (title, creator, caption, keywords, city, country) written into every
// JPEG photo of FOLDER, in place, as "Aplicar a todas las imagenes" does it
// (the editor's batch, a few photos at a time), each rewrite crash-safe
// (temporary file, fsync, rename). Prints the rate last.
//
//   bench_iptc FOLDER
#include "tools/iptc/IptcBatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_iptc FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QStringList photos;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
            photos << folder.filePath(name);
    }
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no JPEG photos in %s\n", argv[1]);
        return 1;
    }

    iptc_editor::FieldTexts texts;
    texts[iptc_editor::Title] = QStringLiteral("Café d'été");
    texts[iptc_editor::Creator] = QStringLiteral("José O'Brien");
    texts[iptc_editor::Caption] = QStringLiteral("Ceremonia en la iglesia de San Ginés");
    texts[iptc_editor::Keywords] = QStringLiteral("boda, iglesia, Madrid");
    texts[iptc_editor::City] = QStringLiteral("Madrid");
    texts[iptc_editor::Country] = QStringLiteral("España");

    int failed = 0;
    iptc_editor::IptcBatch batch(photos, iptc_editor::FieldEdit::allTyped(texts));
    QObject::connect(&batch, &iptc_editor::IptcBatch::photoWritten, &app,
                     [&](int, const QString& photo, const meta::WriteResult& result) {
                         if (!result.ok()) {
                             ++failed;
                             std::fprintf(stderr, "%s: %s\n", qPrintable(photo), qPrintable(result.message));
                         }
                     });
    QObject::connect(&batch, &iptc_editor::IptcBatch::finished, &app, [&] { app.quit(); });
    QElapsedTimer timer;
    timer.start();
    batch.start();
    app.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("photos: %lld, failed: %d, seconds: %.3f\n", static_cast<long long>(photos.size()), failed, seconds);
    std::printf("photos/s: %.1f\n", photos.size() / seconds);
    return failed ? 1 : 0;
}
