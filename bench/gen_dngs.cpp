// Writes COUNT small camera RAW files (DNG: a black sensor picture with a
// coloured embedded preview) into OUTDIR for the benches that need RAW files.
//
//   gen_dngs OUTDIR COUNT
#include "tests/platform/thumbgrid_fixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_dngs OUTDIR COUNT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        QImage preview(1616, 1080, QImage::Format_RGB32);
        preview.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        const QString path = out + QStringLiteral("/raw_%1.dng").arg(i, 4, 10, QLatin1Char('0'));
        if (!thumbgrid_test::writeFile(path, thumbgrid_test::dngWithPreview(preview, 1))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
