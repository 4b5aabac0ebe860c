/*
 * Serves the map pages to Qt WebEngine through the private qxmap scheme and polices every request
 * their profile makes. instance() creates one engine parented to the application. Its constructor
 * registers the scheme, builds a profile, installs MapSchemeHandler and MapRequestGuard on it and
 * creates the geocoder. The handler answers pages from the temporary folder, Leaflet's files,
 * blank tiles, the generated map script and geocoding queries. The guard passes the scheme's own,
 * inline and loopback requests, passes and records configured tile hosts while online, and blocks
 * and records the rest; the host list and the records are shared under one mutex.
 */
#include "geotag/maps/MapEngine.h"

#include "geotag/maps/BrowserProcess.h"
#include "geotag/maps/Geocoder.h"
#include "services/ProcesosImagen.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource file is loaded by this helper
// outside maps.
static void initMapResources() { Q_INIT_RESOURCE(maps); }

namespace maps {
namespace {

constexpr char kScheme[] = "qxmap";
constexpr char kHost[] = "app";
// The one engine; its destroyed signal sets this back to null, so started() turns false and
// instance() would build a new one.
MapEngine* g_engine = nullptr;

QString leafletFolder()
{
    // A Leaflet copy beside the executable wins when it holds leaflet.js; otherwise the system
    // folder is returned unchecked, and a missing file shows up later as an empty read.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/leaflet");
    if (QFileInfo(beside + QStringLiteral("/leaflet.js")).isFile())
        return beside;
    return QStringLiteral("/usr/share/javascript/leaflet");
}

// Leaflet's script, the compact form when it is there (it loads faster).
QByteArray leafletScript()
{
    // Read once and kept for the life of the process, an empty result included.
    static const QByteArray script = [] {
        QFile compact(leafletFolder() + QStringLiteral("/leaflet.min.js"));
        if (compact.open(QIODevice::ReadOnly))
            return compact.readAll();
        QFile full(leafletFolder() + QStringLiteral("/leaflet.js"));
        return full.open(QIODevice::ReadOnly) ? full.readAll() : QByteArray();
    }();
    return script;
}

QByteArray readAll(const QString& path)
{
    // An unreadable file and an empty one both give an empty array; callers treat empty as
    // missing.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A pale square: the map's ground while no tile source may be reached.
const QByteArray& blankTile()
{
    // Built once: a 256-pixel square, Leaflet's default tile size, encoded as PNG.
    static const QByteArray png = [] {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0xe8, 0xe6, 0xe1));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

void reply(QWebEngineUrlRequestJob* job, const QByteArray& contentType, const QByteArray& body)
{
    // The buffer is a child of the job, so it is deleted together with the job.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType, buffer);
}

// A tile host pattern ("{s}.tile.example.org") as a regular expression.
QRegularExpression hostPattern(const QString& host)
{
    // escape() turns {s} into \{s\}, which the replace looks for. Example: "{s}.tile.example.org"
    // becomes ^[a-z0-9-]+\.tile\.example\.org$, which matches a.tile.example.org but not
    // tile.example.org.
    QString pattern = QRegularExpression::escape(host.toLower());
    pattern.replace(QStringLiteral("\\{s\\}"), QStringLiteral("[a-z0-9-]+"));
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"));
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    QString h = host.toLower();
    // IPv6 hosts may arrive in brackets, as "[::1]"; the brackets are stripped so QHostAddress can
    // parse the address.
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(h);
    return !address.isNull() && address.isLoopback();
}

// ---------------------------------------------------------------- the scheme

class MapSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    explicit MapSchemeHandler(MapEngine& engine)
        : QWebEngineUrlSchemeHandler(&engine)
        , engine_(engine)
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const QString path = url.path();
        // Only GET requests for the host app are served; any other host or method fails as an
        // invalid URL.
        if (url.host() != QLatin1String(kHost) || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlInvalid);
            return;
        }
        if (path == QLatin1String("/maps/api/js")) {
            reply(job, "application/javascript", engine_.mapScript());
        } else if (path.startsWith(QLatin1String("/page/"))) {
            servePage(job, path.mid(6));
        } else if (path.startsWith(QLatin1String("/leaflet/"))) {
            serveLeaflet(job, path.mid(9));
        } else if (path.startsWith(QLatin1String("/tiles/")) && path.endsWith(QLatin1String(".png"))) {
            reply(job, "image/png", blankTile());
        } else if (path == QLatin1String("/geocode")) {
            const QString address = QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            // The job stays open until the geocoder answers. If the page drops the job first, the
            // QPointer is null and the answer is discarded.
            QPointer<QWebEngineUrlRequestJob> pending(job);
            engine_.geocoder().lookup(address, [pending](const GeocodeAnswer& answer) {
                if (pending)
                    reply(pending, "application/json", answer.toJson());
            });
        } else {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        }
    }

private:
    static void servePage(QWebEngineUrlRequestJob* job, const QString& name)
    {
        // Only names servedPageName() accepts are joined to the temporary folder, and none of them
        // holds a folder separator.
        if (!MapEngine::servedPageName(name)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QString file = ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), name);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The content type follows the extension alone: photo.png goes out as PNG and every other
        // accepted name as HTML.
        const bool picture = name.endsWith(QLatin1String(".png"));
        reply(job, picture ? "image/png" : "text/html", f.readAll());
    }

    static void serveLeaflet(QWebEngineUrlRequestJob* job, const QString& name)
    {
        // Accepts leaflet.css, or a PNG under images/ named with lowercase letters, digits and
        // hyphens only.
        static const QRegularExpression allowed(QStringLiteral("^(leaflet\\.css|images/[a-z0-9-]+\\.png)$"));
        if (!allowed.match(name).hasMatch()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QByteArray body = readAll(leafletFolder() + QLatin1Char('/') + name);
        // An empty file is answered as missing, like an unreadable one.
        if (body.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply(job, name.endsWith(QLatin1String(".css")) ? "text/css" : "image/png", body);
    }

    MapEngine& engine_;
};

// ---------------------------------------------------------------- the guard

class MapRequestGuard final : public QWebEngineUrlRequestInterceptor {
public:
    explicit MapRequestGuard(MapEngine& engine)
        : QWebEngineUrlRequestInterceptor(&engine)
        , engine_(engine)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        // The engine's own scheme and inline data pass without being recorded.
        if (scheme == QLatin1String(kScheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob")
            || scheme == QLatin1String("qrc"))
            return;
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("ws") || scheme == QLatin1String("wss");
        // Loopback hosts pass unrecorded, online or offline.
        if (web && isLoopbackHost(url.host()))
            return;
        // A configured tile host passes only while online, and each such request is kept in
        // externalRequests().
        if (web && engine_.allowsExternalHost(url.host())) {
            engine_.record(false, url.toString());
            return;
        }
        // Anything else is blocked and kept in blockedRequests(), including other schemes such as
        // file and unlisted hosts.
        info.block(true);
        engine_.record(true, url.toString());
    }

private:
    MapEngine& engine_;
};

// ---------------------------------------------------------------- the engine

MapEngine::MapEngine()
{
    initMapResources();
    disableSandboxWhenRoot();
    // The scheme must be known before the browser engine starts.
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                    | QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);

    profile_ = new QWebEngineProfile(this); // no storage name: off the record
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    // External servers see the geocoder's user agent, which names the program, appended to the
    // browser's own.
    profile_->setHttpUserAgent(profile_->httpUserAgent() + QLatin1Char(' ') + QString::fromUtf8(Geocoder::userAgent()));
    scheme_ = new MapSchemeHandler(*this);
    profile_->installUrlSchemeHandler(kScheme, scheme_);
    guard_ = new MapRequestGuard(*this);
    profile_->setUrlRequestInterceptor(guard_);
    geocoder_ = new Geocoder(this);
    // Default settings give mapScript() and the guard something to read before the first
    // configure().
    configure(MapSettings::defaults());
}

MapEngine::~MapEngine() = default;

MapEngine& MapEngine::instance()
{
    if (!g_engine) {
        g_engine = new MapEngine;
        // Gone with the application, before the browser engine shuts down.
        g_engine->setParent(QCoreApplication::instance());
        QObject::connect(g_engine, &QObject::destroyed, [] { g_engine = nullptr; });
    }
    return *g_engine;
}

// Tells whether an engine exists, without creating one.
bool MapEngine::started() { return g_engine != nullptr; }

void MapEngine::configure(const MapSettings& settings)
{
    settings_ = settings;
    // The geocoder takes the offline flag and service URL at once; the guard's copies change under
    // the mutex below.
    geocoder_->setOffline(settings.offline);
    geocoder_->setServiceUrl(settings.geocoderUrl);
    QStringList hosts;
    // Only configured tile sources add a host the guard lets through.
    for (const TileSource& source : settings.tiles)
        if (source.configured())
            hosts << MapSettings::tileHost(source.url);
    QMutexLocker lock(&mutex_);
    tileHosts_ = hosts;
    offlineForGuard_ = settings.offline;
}

bool MapEngine::allowsExternalHost(const QString& host) const
{
    QMutexLocker lock(&mutex_);
    // While offline no external host is allowed, configured or not.
    if (offlineForGuard_)
        return false;
    const QString lower = host.toLower();
    for (const QString& pattern : tileHosts_)
        if (pattern == lower || (pattern.contains(QLatin1String("{s}")) && hostPattern(pattern).match(lower).hasMatch()))
            return true;
    return false;
}

void MapEngine::record(bool blocked, const QString& url)
{
    QMutexLocker lock(&mutex_);
    (blocked ? blocked_ : external_) << url;
}

QStringList MapEngine::blockedRequests() const
{
    QMutexLocker lock(&mutex_);
    return blocked_;
}

QStringList MapEngine::externalRequests() const
{
    QMutexLocker lock(&mutex_);
    return external_;
}

void MapEngine::clearRecords()
{
    QMutexLocker lock(&mutex_);
    blocked_.clear();
    external_.clear();
    // Script errors are cleared together with the request records.
    scriptErrors_.clear();
}

QStringList MapEngine::scriptErrors() const
{
    QMutexLocker lock(&mutex_);
    return scriptErrors_;
}

void MapEngine::recordScriptError(const QString& text)
{
    QMutexLocker lock(&mutex_);
    scriptErrors_ << text;
}

QUrl MapEngine::pageUrl(const QString& fileName, int serial)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(QString::fromLatin1(kHost));
    url.setPath(QStringLiteral("/page/") + fileName);
    // The serial only sets the query, and servePage() reads the path alone, so every serial serves
    // the same file.
    url.setQuery(QStringLiteral("p=%1").arg(serial));
    return url;
}

bool MapEngine::servedPageName(const QString& fileName)
{
    // Accepts QXMAP- with one to ten digits, map.html or photo.png. Example: "QXMAP-42" passes,
    // while "QXMAP-42.html" and "../map.html" fail.
    static const QRegularExpression names(QStringLiteral("^(QXMAP-[0-9]{1,10}|map\\.html|photo\\.png)$"));
    return names.match(fileName).hasMatch();
}

QByteArray MapEngine::mapScript() const
{
    static const char* const types[] = {"ROADMAP", "SATELLITE", "HYBRID", "TERRAIN"};
    QJsonObject tiles;
    for (int i = 0; i < 4; ++i) {
        const TileSource& own = settings_.tiles[i];
        // A type without its own source borrows source 0's url and attribution but reports
        // configured false, and type 0 always reports true. Example: with no SATELLITE source,
        // that type gets ROADMAP's url with configured false.
        const TileSource& used = own.configured() ? own : settings_.tiles[0];
        QJsonObject source{{QStringLiteral("url"), used.url},
                           {QStringLiteral("attribution"), used.attribution},
                           {QStringLiteral("configured"), own.configured() || i == 0}};
        // Offline, every type draws the blank tile served by this scheme, with no attribution.
        if (settings_.offline)
            source = {{QStringLiteral("url"), QStringLiteral("qxmap://app/tiles/{z}/{x}/{y}.png")},
                      {QStringLiteral("attribution"), QString()},
                      {QStringLiteral("configured"), true}};
        tiles.insert(QLatin1String(types[i]), source);
    }
    const QJsonObject config{{QStringLiteral("tiles"), tiles},
                             {QStringLiteral("note"), note_},
                             {QStringLiteral("offline"), settings_.offline},
                             {QStringLiteral("leaflet"), QStringLiteral("qxmap://app/leaflet/")}};
    // The config comes first, so window.__orvintaMaps is set before the web channel, Leaflet and
    // the adapter script run.
    QByteArray script = "window.__orvintaMaps = " + QJsonDocument(config).toJson(QJsonDocument::Compact) + ";\n";
    // A file missing from the resources adds nothing, as readAll() gives an empty array.
    script += readAll(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    script += "\n";
    script += leafletScript();
    script += "\n";
    script += readAll(QStringLiteral(":/maps/map_adapter.js"));
    return script;
}

} // namespace maps
