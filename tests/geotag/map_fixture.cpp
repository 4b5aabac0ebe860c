#include "tests/geotag/map_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWebEngineView>

namespace geotag_testing {

std::optional<QVariant> evalJs(maps::MapView& view, const QString& script, int ms)
{
    bool done = false;
    QVariant result;
    view.evaluate(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!testing_support::waitUntil([&] { return done; }, ms))
        return std::nullopt;
    return result;
}

bool waitLoaded(maps::MapView& view, int ms)
{
    if (!testing_support::waitUntil([&] { return view.hasPage() && !view.loading(); }, ms))
        return false;
    // The page's own script has run once google.maps and the map exist.
    const auto ready = evalJs(view, QStringLiteral("typeof map === 'object' && map !== null"), ms);
    return ready && ready->toBool();
}

bool waitPainted(maps::MapView& view, int ms)
{
    return testing_support::waitUntil([&] { return view.pagePainted(); }, ms);
}

int markerCount(maps::MapView& view)
{
    const auto n = evalJs(view, QStringLiteral("document.querySelectorAll('.leaflet-marker-icon').length"));
    return n ? n->toInt() : -1;
}

std::optional<QPoint> pointOf(maps::MapView& view, double lat, double lon)
{
    const auto xy = evalJs(view, QStringLiteral("(function(){ var p = map._leaflet.latLngToContainerPoint([%1, %2]);"
                                                " var r = document.getElementById('map_canvas').getBoundingClientRect();"
                                                " return [Math.round(p.x + r.left), Math.round(p.y + r.top)]; })()")
                                     .arg(lat, 0, 'g', 17)
                                     .arg(lon, 0, 'g', 17));
    if (!xy || xy->toList().size() != 2)
        return std::nullopt;
    return QPoint(xy->toList().at(0).toInt(), xy->toList().at(1).toInt());
}

bool clickAt(maps::MapView& view, double lat, double lon, int dy)
{
    const auto at = pointOf(view, lat, lon);
    QWebEngineView* browser = view.browser();
    if (!at || !browser)
        return false;
    QWidget* input = browser->focusProxy() ? browser->focusProxy() : browser;
    const QPointF local(at->x(), at->y() + dy);
    const QPointF global = input->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(input, &release);
    return true;
}

QStringList pageTrouble()
{
    maps::MapEngine& engine = maps::MapEngine::instance();
    QStringList trouble;
    for (const QString& e : engine.scriptErrors())
        trouble << QStringLiteral("script: ") + e;
    for (const QString& r : engine.externalRequests())
        trouble << QStringLiteral("left the machine: ") + r;
    return trouble;
}

} // namespace geotag_testing
