// The GPS panel's map: from the review window's GPS button to the map page
// painted with its marker (tiles drawn, marker picture loaded), the first
// time (the embedded browser starts) and every later time (another photo,
// a new page), with the tiles of the offline switch.
//
//   bench_maps [SHOWINGS]
// The last line is "gps_button_to_map_later_ms: M" (the median of the later showings).
#include "bench/bench_host.h"
#include "bench/bench_median.h"
#include "bench/bench_sandbox.h"
#include "geotag/gpspanel/Form26_GPS.h"
#include "geotag/maps/BrowserProcess.h"
#include "geotag/maps/MapEngine.h"
#include "geotag/maps/MapView.h"
#include "platform/metadata/gps.h"
#include "services/CatalogueService.h"
#include "tools/review/Form3_Orvinta.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds from the GPS button to the map painted with its marker; -1 when it never was.
double gpsButtonToMap(TForm3& review, TForm26& panel)
{
    QElapsedTimer t;
    t.start();
    bool painted = false;
    QMetaObject::Connection c;
    review.Button3Click();
    if (!panel.Mapa())
        return -1;
    const double shown = t.nsecsElapsed() / 1e6;
    double loaded = -1;
    c = QObject::connect(panel.Mapa(), &maps::MapView::painted, [&] { painted = true; });
    const QMetaObject::Connection l =
        QObject::connect(panel.Mapa(), &maps::MapView::loaded, [&] { loaded = t.nsecsElapsed() / 1e6; });
    while (!painted && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QObject::disconnect(c);
    QObject::disconnect(l);
    if (qEnvironmentVariableIsSet("BENCH_MAPS_STEPS"))
        std::printf("  panel shown %.1f ms, page loaded %.1f ms, painted %.1f ms\n", shown, loaded, t.nsecsElapsed() / 1e6);
    return painted ? t.nsecsElapsed() / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchSandbox sandbox(true);
    qputenv("ORVINTA_MAPS_OFFLINE", "1");
    maps::prepareApplicationForBrowser();
    QApplication app(argc, argv);
    if (!sandbox.valid() || !BenchSandbox::installConfig())
        return 1;
    const int showings = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 11;

    QStringList photos;
    for (int i = 0; i < showings; ++i) {
        const QString path = sandbox.path() + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QImage image(1600, 1067, QImage::Format_RGB32);
        image.fill(QColor(60 + i % 100, 90, 140));
        if (!image.save(path, "JPEG", 85) || !meta::writeGps(path, {40.4168 + 0.01 * i, -3.7038 - 0.01 * i}).ok()) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        photos << path;
    }

    BenchHost host(photos, {}, QStringLiteral("QXMAP-424242"));
    TForm3 review(host);
    TForm26 panel(host);
    Form3 = &review;
    Form26 = &panel;
    review.resize(1600, 1000);
    review.MuestraNoModal(0);

    const double first = gpsButtonToMap(review, panel);
    std::vector<double> later;
    for (int i = 1; i < showings; ++i) {
        review.SpeedButton1Click(); // the next photo closes the panel
        while (review.cargando())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        later.push_back(gpsButtonToMap(review, panel));
    }
    // BENCH_MAPS_HOLD=ms keeps the last map on screen (to look at it).
    if (const int hold = qEnvironmentVariableIntValue("BENCH_MAPS_HOLD"); hold > 0) {
        review.Button3Click();
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < hold)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    review.reject();
    Form3 = nullptr;
    Form26 = nullptr;

    const bool offline = maps::MapEngine::instance().externalRequests().isEmpty();
    std::printf("platform: %s, showings: %d, nothing left the machine: %s\n", qPrintable(QGuiApplication::platformName()),
                showings, offline ? "yes" : "NO");
    std::printf("first (browser start): %.1f ms\n", first);
    std::printf("later: median %.1f ms, worst %.1f ms\n", median(later),
                later.empty() ? -1.0 : *std::max_element(later.begin(), later.end()));
    std::printf("gps_button_to_map_later_ms: %.1f\n", median(later));
    return first < 0 || median(later) < 0 ? 1 : 0;
}
