// Stepping in the review window: from keypad + to the next photo painted on
// screen, on a folder of 24-megapixel JPEGs, against a full decode of the
// same files by djpeg (libjpeg-turbo's command-line decoder) in the same run.
//
//   bench_review_step FOLDER [DJPEG]
// Two kinds of step are timed: onto a neighbour (read ahead while the user
// looked at the photo before) and a jump (a photo nobody read ahead). Run it
// on a display the size of a real screen (scripts/bench_review_step.sh uses a
// 1920x1080 virtual one). The window is made as in the program, with the
// place of the GPS panel's map (a window of its own, ready for OpenGL). The
// last line is "neighbour_step_over_djpeg: R" (the neighbour step's median
// time over djpeg's).
#include "bench/bench_host.h"
#include "bench/bench_median.h"
#include "bench/bench_sandbox.h"
#include "platform/thread_pools.h"
#include "services/CatalogueService.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "tools/common/PhotoView.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form3_Orvinta.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Lets read-ahead work finish and its results arrive.
void settle()
{
    // (Not waitForDone(): it would end the decode pool's threads.)
    QElapsedTimer waited;
    waited.start();
    while (plat::decodePool().activeThreadCount() > 0 && waited.elapsed() < 10000)
        QThread::msleep(1);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Milliseconds from `act` until the review window has painted a new picture.
double timeToPaint(TForm3& form, const std::function<void()>& act)
{
    bool painted = false;
    const QMetaObject::Connection c =
        QObject::connect(form.ui->ImageEnView1, &PhotoView::picturePainted, [&] { painted = true; });
    QElapsedTimer t;
    t.start();
    act();
    while (!painted && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = t.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    return painted ? ms : -1;
}

double djpegMs(const QString& djpeg, const QString& file)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp sandbox(argc, argv, /*useDisplay=*/true);
    if (argc < 2 || !sandbox.ready()) {
        std::fprintf(stderr, "usage: bench_review_step FOLDER [DJPEG]\n");
        return 2;
    }
    const QString djpeg = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("djpeg");
    QStringList photos;
    for (const QFileInfo& f : QDir(QString::fromLocal8Bit(argv[1])).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos << f.absoluteFilePath();
    if (photos.size() < 8) {
        std::fprintf(stderr, "need at least 8 JPEGs in %s\n", argv[1]);
        return 1;
    }

    // A catalogue of the folder, as the main window would have made it.
    const QString catalogueFile = sandbox.path() + QStringLiteral("/QXFileList-bench");
    {
        CatalogueService c;
        c.setPath(catalogueFile);
        if (!c.create(QStringLiteral("120")).ok())
            return 1;
        for (const QString& p : photos)
            c.addPhoto(p);
    }
    BenchHost host(photos, catalogueFile);
    // With the GPS panel part of the program, the window makes the place of
    // the panel's map (drawn through OpenGL) before it first shows, as in
    // the program: the steps are timed with it there.
    host.commands().addWithFile(cmd::kGpsPanelShow, [](const QString&) {});
    TForm3 form(host);
    QTextStream out(stdout);
    const QSize screen = form.screen()->geometry().size();
    out << "photos: " << photos.size() << ", screen: " << screen.width() << "x" << screen.height()
        << ", decode threads: " << plat::decodePool().maxThreadCount() << "\n";

    // Open on the first photo and wait for it.
    if (timeToPaint(form, [&] { form.MuestraNoModal(0); }) < 0) {
        std::fprintf(stderr, "the first photo was never painted\n");
        return 1;
    }
    const auto drawnThroughOpenGl = [](const QWidget* w) {
        return w && w->windowHandle() && w->windowHandle()->surfaceType() == QSurface::OpenGLSurface ? "yes" : "no";
    };
    out << "review window drawn through OpenGL: " << drawnThroughOpenGl(&form)
        << "; the map's window: " << drawnThroughOpenGl(form.areaMapa()->window()) << "\n";
    out.flush();

    // Steps onto a neighbour: the user looked at the photo before long enough
    // for the read-ahead to end.
    std::vector<double> neighbour;
    for (int i = 0; i < photos.size() - 1; ++i) {
        settle();
        const double ms = timeToPaint(form, [&] { form.FormKeyDown(Qt::Key_Plus, Qt::KeypadModifier); });
        if (ms < 0)
            return 1;
        neighbour.push_back(ms);
    }

    // Jumps: onto photos nobody read ahead (the read-ahead ring is cleared first).
    std::vector<double> jump;
    for (int i = 0; i < 6; ++i) {
        settle();
        form.FormClose();
        form.show();
        const int target = (i * 3 + 4) % int(photos.size());
        const double ms = timeToPaint(form, [&] { form.Carga_Imagen(target); });
        if (ms < 0)
            return 1;
        jump.push_back(ms);
    }
    settle();

    // djpeg: a full decode of the same files, one process each.
    std::vector<double> full;
    for (const QString& p : photos) {
        const double ms = djpegMs(djpeg, p);
        if (ms < 0) {
            std::fprintf(stderr, "djpeg failed on %s (is libjpeg-turbo-progs installed?)\n", qPrintable(p));
            return 1;
        }
        full.push_back(ms);
    }

    const double n = median(neighbour), j = median(jump), d = median(full);
    out << "step onto a neighbour (median of " << neighbour.size() << "): " << QString::number(n, 'f', 1) << " ms\n";
    out << "jump to a photo not read ahead (median of " << jump.size() << "): " << QString::number(j, 'f', 1) << " ms\n";
    out << "djpeg full decode (median of " << full.size() << "): " << QString::number(d, 'f', 1) << " ms\n";
    out << "jump_over_djpeg: " << QString::number(j / d, 'f', 3) << "\n";
    out << "neighbour_step_over_djpeg: " << QString::number(n / d, 'f', 3) << "\n";
    form.hide();
    return 0;
}
