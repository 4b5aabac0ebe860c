// The geocoder's requests to a Nominatim-compatible service, against a
// server of the test's own on 127.0.0.1: the address arrives exactly as
// typed, the program names itself, and requests keep their distance.
#include "geotag/maps/Geocoder.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using testing_support::HttpReply;
using testing_support::LoopbackHttpServer;

TEST(GeocoderService, AddressesArriveExactlyWithTheProgramsNameAndKeepTheirDistance)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    HttpReply found;
    found.body = R"([{"lat": "40.4168", "lon": "-3.7038", "display_name": "Puerta del Sol, Madrid"}])";
    found.headers = {{"Content-Type", "application/json"}};
    server.route("/search", found);

    maps::Geocoder geocoder;
    geocoder.setOffline(false);
    geocoder.setServiceUrl(server.url().toString() + QStringLiteral("search"));
    constexpr int kIntervalMs = 250;
    geocoder.setMinimumInterval(kIntervalMs);

    const QStringList addresses = {QStringLiteral("Calle O'Donnell 5 & \"Sol\" + más"),
                                   QStringLiteral("Plaza Mayor, Madrid"), QStringLiteral("a=b?c#d%20e")};
    QList<maps::GeocodeAnswer> answers;
    QList<qint64> answeredAt; // on the same steady clock as the geocoder's send times
    for (const QString& address : addresses)
        geocoder.lookup(address, [&](const maps::GeocodeAnswer& a) {
            answers << a;
            QElapsedTimer now;
            now.start();
            answeredAt << now.msecsSinceReference();
        });
    ASSERT_TRUE(testing_support::waitUntil([&] { return answers.size() == addresses.size(); }, 20000));

    ASSERT_EQ(server.requests().size(), size_t(addresses.size()));
    for (int i = 0; i < addresses.size(); ++i) {
        const auto& request = server.requests()[size_t(i)];
        EXPECT_EQ(request.method, QByteArray("GET"));
        EXPECT_EQ(request.header("User-Agent"), maps::Geocoder::userAgent());
        EXPECT_TRUE(request.header("User-Agent").startsWith("Orvinta/"));
        const QUrlQuery query(QUrl(QString::fromLatin1(request.path)).query());
        EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), addresses[i]) << i;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
        EXPECT_EQ(answers[i].status, QStringLiteral("OK"));
        ASSERT_EQ(answers[i].places.size(), 1);
        EXPECT_DOUBLE_EQ(answers[i].places[0].lat, 40.4168);
        EXPECT_DOUBLE_EQ(answers[i].places[0].lng, -3.7038);
    }
    // Each request waited for the one before it and for the interval.
    const QList<qint64> sent = geocoder.sendTimes();
    ASSERT_EQ(sent.size(), addresses.size());
    for (int i = 1; i < sent.size(); ++i) {
        EXPECT_GE(sent[i] - sent[i - 1], kIntervalMs) << i;
        EXPECT_GE(sent[i], answeredAt[i - 1] - 5) << "request " << i << " went out before the answer before it";
    }
}

TEST(GeocoderService, NothingFoundAndAFailingServiceGiveThePagesStatuses)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    HttpReply none;
    none.body = "[]";
    server.route("/search", none);
    HttpReply broken;
    broken.status = 500;
    broken.body = "oops";
    server.route("/broken", broken);

    maps::Geocoder geocoder;
    geocoder.setOffline(false);
    geocoder.setMinimumInterval(0);
    QStringList statuses;
    geocoder.setServiceUrl(server.url().toString() + QStringLiteral("search"));
    geocoder.lookup(QStringLiteral("Nowhere at all"), [&](const maps::GeocodeAnswer& a) { statuses << a.status; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return statuses.size() == 1; }));
    geocoder.setServiceUrl(server.url().toString() + QStringLiteral("broken"));
    geocoder.lookup(QStringLiteral("Madrid"), [&](const maps::GeocodeAnswer& a) { statuses << a.status; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return statuses.size() == 2; }));
    // An empty address asks nobody.
    geocoder.lookup(QStringLiteral("  "), [&](const maps::GeocodeAnswer& a) { statuses << a.status; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return statuses.size() == 3; }));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("ZERO_RESULTS"), QStringLiteral("UNKNOWN_ERROR"),
                                     QStringLiteral("INVALID_REQUEST")}));
    EXPECT_EQ(server.requests().size(), 2u);
}

} // namespace
