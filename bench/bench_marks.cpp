// Speed of marking a full grid: labelling and rating every photo of a
// 2,000-photo folder (one statement each) and rewriting the grid order.
// Prints the median and the slowest of the runs, in milliseconds.
//
//   bench_marks [REPEATS]
#include "bench/bench_arguments.h"
#include "bench/bench_sandbox.h"
#include "mainwindow/Unit1.h"
#include "services/CatalogueStatements.h"
#include "services/ProcesosImagen.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double median;
    double slowest;
};

Figures measure(int repeats, const std::function<void(int)>& run)
{
    std::vector<double> ms;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        run(r);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp sandbox(argc, argv);
    if (!sandbox.ready())
        return 2;
    const int repeats = countArgument(argc, argv, 1, 11);

    constexpr int kPhotos = 2000;
    // Long-ish real-world names: the statement carries two copies of each.
    const QString folder = sandbox.path() + QStringLiteral("/Fotos de la boda de Ana y Luis/Sesión de tarde");
    QDir().mkpath(folder);
    for (int i = 0; i < kPhotos; ++i) {
        QFile f(folder + QStringLiteral("/IMG_%1_retocada.jpg").arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }

    auto window = std::make_unique<TForm1>();
    Form1 = window.get();
    window->SetDirectory(folder);
    while (TForm1TestAccess::isIndexing(*window))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (window->gridImageCount() != kPhotos) {
        std::fprintf(stderr, "grid holds %d of %d photos\n", window->gridImageCount(), kPhotos);
        return 1;
    }
    TForm1TestAccess::gridSelectAll(*window);

    static const char* const codes[] = {"COLOR1", "COLOR2", "COLOR3", "NEGRO"};
    const Figures label
        = measure(repeats, [&](int r) { TForm1TestAccess::Set_BDD_Color(*window, QLatin1String(codes[r % 4])); });
    const Figures stars = measure(repeats, [&](int r) { TForm1TestAccess::Set_BDD_Puntuacion(*window, 1 + r % 5); });
    const Figures order = measure(repeats, [&](int) { TForm1TestAccess::Update_BDD_Orden(*window); });

    // Where the time of a label goes. The codes alternate so that every run
    // really changes the rows (SQLite skips writing rows that stay the same).
    const QStringList paths = TForm1TestAccess::gridFiles(*window);
    QStringList statements;
    const Figures build = measure(repeats, [&](int r) {
        statements << catalogue_sql::setForPaths(QStringLiteral("Color"), paths, QLatin1String(codes[r % 4]));
    });
    const Figures exec = measure(repeats, [&](int r) { window->catalogExec(statements.at(r)); });
    const Figures log = measure(repeats, [&](int r) { window->Log(statements.at(r)); });

    std::printf("%d photos selected, %d runs (ms)      median   slowest   limit\n", kPhotos, repeats);
    std::printf("label every photo (Set_BDD_Color)      %8.1f  %8.1f  %6d\n", label.median, label.slowest, 50);
    std::printf("rate every photo (Set_BDD_Puntuacion)  %8.1f  %8.1f  %6d\n", stars.median, stars.slowest, 50);
    std::printf("rewrite the order (Update_BDD_Orden)   %8.1f  %8.1f  %6d\n", order.median, order.slowest, 100);

    std::printf("  of a label: building the statement   %8.1f  %8.1f\n", build.median, build.slowest);
    std::printf("  of a label: running it               %8.1f  %8.1f\n", exec.median, exec.slowest);
    std::printf("  of a label: the debug memo line      %8.1f  %8.1f\n", log.median, log.slowest);

    TForm1TestAccess::Timer1(*window).stop();
    window.reset();
    Form1 = nullptr;
    return 0;
}
