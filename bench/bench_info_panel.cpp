// What the information panel costs for one selected photo: the capture data,
// the IPTC texts and the histogram of the grid's thumbnail, as the window
// reads them when a photo is picked (thumbnails already decoded, as they are
// for photos on screen). The same data is read by `exiftool -fast2` over the
// same files in the same run, for reference (one process for every file: its
// best case).
//
//   bench_info_panel FOLDER
#include "bench/bench_sandbox.h"
#include "mainwindow/Unit1.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_info_panel FOLDER\n");
        return 2;
    }
    BenchApp sandbox(argc, argv);
    if (!sandbox.ready())
        return 2;
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    TForm1 window;
    Form1 = &window;
    TForm1TestAccess::Argumentos(window) = {folder};
    window.show();
    plat::ThumbnailGrid* grid = TForm1TestAccess::ui(window)->ImageEnFolderMView1;
    QElapsedTimer wait;
    wait.start();
    while ((TForm1TestAccess::isIndexing(window) || grid->imageCount() == 0) && wait.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int count = grid->imageCount();
    if (count == 0) {
        std::fprintf(stderr, "no photos in %s\n", qPrintable(folder));
        return 1;
    }
    // Thumbnails in memory first: the panel's histogram reads the grid's copy.
    for (int i = 0; i < count; ++i)
        grid->ensureImageLoaded(i);

    std::vector<double> ms;
    QElapsedTimer t;
    int withCamera = 0; // photos whose camera model the panel showed: proof the data was read
    for (int i = 0; i < count; ++i) {
        window.gridSetSelectedIndex(i);
        t.start();
        TForm1TestAccess::MuestraHistograma(window);
        TForm1TestAccess::MuestraInfoImagen(window);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        withCamera += TForm1TestAccess::ui(window)->Label20->text() != QLatin1String("N/A");
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double v : ms)
        total += v;
    std::printf("photos: %d (camera model shown for %d)\n", count, withCamera);
    std::printf("orvinta panel: mean %.2f ms, median %.2f ms, slowest %.2f ms per photo\n", total / count,
                sorted[sorted.size() / 2], sorted.back());

    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        std::printf("exiftool -fast2: not installed (Debian libimage-exiftool-perl)\n");
    } else {
        QStringList args = {QStringLiteral("-fast2"), QStringLiteral("-q"),
                            QStringLiteral("-FNumber"), QStringLiteral("-ExposureTime"), QStringLiteral("-ISO"),
                            QStringLiteral("-FocalLength"), QStringLiteral("-DateTimeOriginal"), QStringLiteral("-Model"),
                            QStringLiteral("-ImageWidth"), QStringLiteral("-ImageHeight"),
                            QStringLiteral("-BitsPerSample"), QStringLiteral("-IPTC:ObjectName"),
                            QStringLiteral("-IPTC:By-line"), QStringLiteral("-IPTC:Caption-Abstract")};
        for (int i = 0; i < count; ++i)
            args << grid->fileName(i);
        QProcess p;
        t.start();
        p.start(exiftool, args);
        p.waitForFinished(300000);
        const double exifMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("exiftool -fast2 (one process, %d files): %.2f ms per photo\n", count, exifMs / count);
    }
    std::printf("info_panel_ms_per_photo: %.2f\n", total / count);
    return 0;
}
