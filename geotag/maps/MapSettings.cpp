/*
 * Builds MapSettings from the defaults, the stored columns and the environment, and checks tile
 * and geocoder addresses before taking them. A stored value replaces its default only when it
 * passes these checks, so a bad entry leaves the default in place.
 */
#include "geotag/maps/MapSettings.h"

#include "services/SettingsStore.h"

#include <QUrl>

namespace maps {
namespace {
// Column suffixes in the order of kMapTypes.
constexpr const char* kTypeColumns[] = {"roadmap", "satellite", "hybrid", "terrain"};
} // namespace

MapSettings MapSettings::defaults()
{
    // Only the road map (index 0) gets a source. The other three stay empty, so configured() is
    // false for them.
    MapSettings s;
    s.tiles[0] = {QString::fromUtf8(kDefaultRoadTiles), QString::fromUtf8(kDefaultRoadAttribution)};
    s.geocoderUrl = QString::fromUtf8(kDefaultGeocoder);
    s.offline = offlineByEnvironment();
    return s;
}

bool MapSettings::usableTileUrl(const QString& url)
{
    QString sample = url.trimmed();
    sample.replace(QLatin1String("{s}"), QLatin1String("a"))
        .replace(QLatin1String("{z}"), QLatin1String("1"))
        .replace(QLatin1String("{x}"), QLatin1String("1"))
        .replace(QLatin1String("{y}"), QLatin1String("1"))
        .replace(QLatin1String("{r}"), QString());
    const QUrl parsed(sample, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty() && url.contains(QLatin1String("{z}")) && url.contains(QLatin1String("{x}"))
        && url.contains(QLatin1String("{y}"));
}

QString MapSettings::tileHost(const QString& url)
{
    // Takes the text between "://" and the next "/" (all of it when there is no "/"). It then
    // drops everything up to the last "@", and a ":port" unless the host starts with "[". Without
    // "://" the result is empty.
    const qsizetype start = url.indexOf(QLatin1String("://"));
    if (start < 0)
        return {};
    QString host = url.mid(start + 3);
    host = host.left(host.indexOf(QLatin1Char('/')));
    if (host.contains(QLatin1Char('@')))
        host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
    if (!host.startsWith(QLatin1Char('[')) && host.contains(QLatin1Char(':')))
        host = host.left(host.indexOf(QLatin1Char(':')));
    return host.toLower();
}

bool MapSettings::offlineByEnvironment() { return qEnvironmentVariable("ORVINTA_MAPS_OFFLINE") == QLatin1String("1"); }

MapSettings MapSettings::read(const SettingsStore& store)
{
    MapSettings s = defaults();
    for (int i = 0; i < 4; ++i) {
        const QString suffix = QLatin1String(kTypeColumns[i]);
        const QString url = store.text(QStringLiteral("mapa_teselas_") + suffix, QString()).trimmed();
        // The attribution is taken only together with a usable address, and it replaces the
        // default even when its own column is empty.
        if (!url.isEmpty() && usableTileUrl(url)) {
            s.tiles[i].url = url;
            s.tiles[i].attribution = store.text(QStringLiteral("mapa_atribucion_") + suffix, QString()).trimmed();
        }
    }
    const QString geocoder = store.text(QStringLiteral("mapa_geocodificador"), QString()).trimmed();
    const QUrl geocoderUrl(geocoder, QUrl::StrictMode);
    if (geocoderUrl.isValid() && (geocoderUrl.scheme() == QLatin1String("http") || geocoderUrl.scheme() == QLatin1String("https"))
        && !geocoderUrl.host().isEmpty())
        s.geocoderUrl = geocoder;
    // The stored column can only turn offline on; it cannot turn it off against the environment.
    s.offline = s.offline || store.text(QStringLiteral("mapa_sin_red"), QString()) == QLatin1String("1");
    return s;
}

} // namespace maps
