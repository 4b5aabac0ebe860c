/*
 * Answers address lookups for the map pages, either from the offline stub or through a queue of
 * network requests sent one at a time and spaced by the minimum interval. lookup() answers blank
 * and offline queries through finish(), which posts the answer. It queues online queries, and
 * sendNext() sends the front entry or arms the single-shot wait_ timer when the last send is too
 * recent. Each reply is parsed by parseNominatim() and handed to its callback, after which
 * sendNext() takes the next entry.
 */
#include "geotag/maps/Geocoder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <cmath>

namespace maps {

QByteArray GeocodeAnswer::toJson() const
{
    QJsonArray results;
    for (const GeocodePlace& p : places)
        results.append(QJsonObject{{QStringLiteral("lat"), p.lat}, {QStringLiteral("lng"), p.lng},
                                   {QStringLiteral("address"), p.address}});
    return QJsonDocument(QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("results"), results}})
        .toJson(QJsonDocument::Compact);
}

Geocoder::Geocoder(QObject* parent)
    : QObject(parent)
{
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, &Geocoder::sendNext);
}

Geocoder::~Geocoder() = default;

QByteArray Geocoder::userAgent()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Orvinta/%1 (photo geotagging; Qt %2)")
        .arg(version.isEmpty() ? QStringLiteral("1.2.0") : version, QString::fromLatin1(qVersion()))
        .toUtf8();
}

GeocodeAnswer Geocoder::parseNominatim(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Malformed JSON or anything other than an array gives UNKNOWN_ERROR; an array with no usable
    // place gives ZERO_RESULTS.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {QStringLiteral("UNKNOWN_ERROR"), {}};
    GeocodeAnswer answer{QStringLiteral("ZERO_RESULTS"), {}};
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        bool okLat = false;
        bool okLon = false;
        // Coordinates are read as JSON strings. An entry whose lat or lon is missing, not numeric,
        // not finite or out of range is skipped.
        const double lat = o.value(QStringLiteral("lat")).toString().toDouble(&okLat);
        const double lon = o.value(QStringLiteral("lon")).toString().toDouble(&okLon);
        if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180)
            continue;
        answer.places.append({lat, lon, o.value(QStringLiteral("display_name")).toString()});
    }
    if (!answer.places.isEmpty())
        answer.status = QStringLiteral("OK");
    return answer;
}

void Geocoder::lookup(const QString& address, Done done)
{
    queries_ << address;
    // Blank addresses are still recorded in queries() but never reach the stub or the network.
    if (address.trimmed().isEmpty()) {
        finish(done, {QStringLiteral("INVALID_REQUEST"), {}});
        return;
    }
    if (offline_) {
        const auto it = stub_.constFind(address);
        GeocodeAnswer answer{QStringLiteral("ZERO_RESULTS"), {}};
        // The stub matches the address exactly as typed; its point holds lat in x and lng in y.
        if (it != stub_.constEnd())
            answer = {QStringLiteral("OK"), {{it->x(), it->y(), address}}};
        finish(done, answer);
        return;
    }
    queue_.push_back({address, std::move(done)});
    // While a request is in flight or the wait timer runs, the new entry is picked up later by the
    // reply handler or the timer.
    if (!busy_ && !wait_.isActive())
        sendNext();
}

void Geocoder::finish(const Done& done, const GeocodeAnswer& answer)
{
    // Always later, as a network answer would be.
    QTimer::singleShot(0, this, [done, answer] { done(answer); });
}

void Geocoder::sendNext()
{
    if (busy_ || queue_.empty())
        return;
    // Example: an interval of 1000 ms with 300 ms since the last send arms the timer for 700 ms,
    // which then calls sendNext() again.
    if (sinceLast_.isValid() && sinceLast_.elapsed() < intervalMs_) {
        wait_.start(int(intervalMs_ - sinceLast_.elapsed()));
        return;
    }
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    QUrl url(serviceUrl_);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("5"));
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(next.address)));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(15000);
    busy_ = true;
    // The interval is measured from each send, not from its reply.
    sinceLast_.start();
    sendTimes_ << sinceLast_.msecsSinceReference();
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(next.done)] {
        reply->deleteLater();
        // busy_ is cleared before done runs, so a lookup made from inside done can queue and
        // schedule its own request.
        busy_ = false;
        const GeocodeAnswer answer = reply->error() == QNetworkReply::NoError ? parseNominatim(reply->readAll())
                                                                               : GeocodeAnswer{QStringLiteral("UNKNOWN_ERROR"), {}};
        done(answer);
        sendNext();
    });
}

} // namespace maps
