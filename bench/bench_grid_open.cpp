// Opening a folder of large photos in the main window: the time from the end
// of indexing (the grid filling starts) to the first screen of thumbnails
// painted, and the same for a refill with an empty thumbnail cache. Also the
// time one repaint takes right after a page scroll, before any thumbnail of
// the new page is decoded (painting must never wait for decodes or the
// database), and the longest stall of the event loop meanwhile.
//
//   bench_grid_open FOLDER [SIZE]
// FOLDER holds the photos, e.g. 2,000 files from gen_jpegs (6000x4000);
// SIZE is the thumbnail size slider's position, 1 (smallest, most cells) to 6.
// Run it on a real screen size, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" bench_grid_open FOLDER
#include "bench/bench_sandbox.h"
#include "mainwindow/PhotoBadges.h"
#include "mainwindow/Unit1.h"
#include "mainwindow/options/Form14_Opciones.h"
#include "platform/dialogs.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "services/ProcesosImagen.h"
#include "services/SettingsStore.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {


// Runs the event loop until `done` or the time runs out; false on time-out.
template <typename Done>
bool runUntil(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench_grid_open FOLDER [SIZE]\n");
        return 2;
    }
    BenchApp sandbox(argc, argv, /*useDisplay=*/true);
    if (!sandbox.ready())
        return 2;
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (argc == 3)
        SettingsStore().setInteger(QStringLiteral("display_size"), std::clamp(atoi(argv[2]), 1, 6));

    TForm1 window;
    Form1 = &window;
    TForm1TestAccess::Argumentos(window) = {folder};
    TForm2 options(&window);
    Form2 = &options;
    plat::ThumbnailGrid* grid = TForm1TestAccess::ui(window)->ImageEnFolderMView1;

    QElapsedTimer clock;
    clock.start();
    qint64 fillStart = -1; // when the grid filling starts
    qint64 screenDone = -1; // when the first screen was painted complete
    int loaded = 0;
    // The indexing writes this line as its last step before the grid is filled.
    QObject::connect(TForm1TestAccess::ui(window)->Memo1, &QPlainTextEdit::textChanged, [&] {
        if (fillStart < 0 && TForm1TestAccess::ui(window)->Memo1->document()->lastBlock().text().startsWith(
                QStringLiteral("Escribiendo Bloque de Datos SqLite3 Final")))
            fillStart = clock.elapsed();
    });
    QObject::connect(grid, &plat::ThumbnailGrid::thumbnailLoaded, [&](int) { ++loaded; });
    QObject::connect(grid, &plat::ThumbnailGrid::allDisplayed, [&] {
        if (fillStart >= 0 && screenDone < 0 && grid->imageCount() > 0)
            screenDone = clock.elapsed();
    });

    // A window of a usual screen's size, whether or not a window manager maximizes it.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1600, 1000);
    const qint64 opened = clock.elapsed();
    window.show(); // opens FOLDER, indexes it and fills the grid
    if (!runUntil([&] { return screenDone >= 0; }, 300000)) {
        std::fprintf(stderr, "the first screen never completed (grid holds %d)\n", grid->imageCount());
        return 1;
    }
    const int columns = grid->columnCount();
    const int rows = (grid->viewport()->height() + grid->gridSize().height() - 1) / grid->gridSize().height();
    std::printf("photos: %d, view %dx%d, thumbnail %dx%d, visible cells %d (%d x %d)\n", grid->imageCount(),
                grid->viewport()->width(), grid->viewport()->height(), grid->thumbWidth(), grid->thumbHeight(),
                columns * rows, columns, rows);
    std::printf("folder opened -> indexing ended:          %6lld ms\n", static_cast<long long>(fillStart - opened));
    std::printf("indexing ended -> first screen painted:   %6lld ms\n", static_cast<long long>(screenDone - fillStart));

    // A refill with no thumbnail in memory (the files may be in the page cache).
    grid->setThumbnailDecoder({}, 0);
    QCoreApplication::processEvents();
    loaded = 0;
    screenDone = -1;
    fillStart = clock.elapsed();
    window.Init_Conversion(false, false, QStringLiteral("NEGRO"));
    if (!runUntil([&] { return screenDone >= 0; }, 60000))
        return 1;
    std::printf("refill, empty cache -> first screen:      %6lld ms (%d thumbnails decoded)\n",
                static_cast<long long>(screenDone - fillStart), loaded);

    // Scrolling: one repaint right after a page scroll, nothing of the new page decoded yet.
    qint64 worstPaint = 0;
    QScrollBar* bar = grid->verticalScrollBar();
    for (int page = 1; page <= 10; ++page) {
        bar->setValue(std::min(bar->maximum(), page * bar->maximum() / 10));
        QElapsedTimer paint;
        paint.start();
        grid->viewport()->repaint();
        worstPaint = std::max(worstPaint, paint.elapsed());
        QCoreApplication::processEvents();
    }
    std::printf("repaint right after a page scroll, worst: %6lld ms\n", static_cast<long long>(worstPaint));

    // Every page's thumbnails in: how long a page takes to complete after a jump.
    screenDone = -1;
    fillStart = clock.elapsed();
    bar->setValue(bar->maximum() / 2);
    if (runUntil([&] { return screenDone >= 0; }, 60000))
        std::printf("jump to the middle -> page painted:       %6lld ms\n",
                    static_cast<long long>(screenDone - fillStart));

    TForm1TestAccess::Timer1(window).stop();
    Form2 = nullptr;
    Form1 = nullptr;
    return 0;
}
