#pragma once
// Finds a place for an address the user typed. Online it asks a
// Nominatim-compatible service: at most one request per second, whatever
// the pages ask, with a user agent that names the program. Offline it
// answers from a stub (places a test or a demonstration put there) and
// never touches the network. Answers use the statuses the map pages know
// ("OK", "ZERO_RESULTS", "INVALID_REQUEST", "UNKNOWN_ERROR").
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QNetworkAccessManager;

namespace maps {

struct GeocodePlace {
    double lat = 0;
    double lng = 0;
    QString address;
};

struct GeocodeAnswer {
    QString status;
    QList<GeocodePlace> places;
    // The answer as the map script reads it: {"status": ..., "results": [{lat, lng, address}]}.
    QByteArray toJson() const;
};

class Geocoder : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const GeocodeAnswer&)>;

    explicit Geocoder(QObject* parent = nullptr);
    ~Geocoder() override;

    void setServiceUrl(const QString& url) { serviceUrl_ = url; }
    QString serviceUrl() const { return serviceUrl_; }
    void setOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    // The shortest time between two requests to the service.
    void setMinimumInterval(int ms) { intervalMs_ = ms; }

    // Looks the address up; `done` runs later, on this thread, exactly once
    // (unless the geocoder is destroyed first).
    void lookup(const QString& address, Done done);

    // ---- The offline stub ----
    void setStubPlace(const QString& address, double lat, double lng) { stub_.insert(address, {lat, lng}); }
    void clearStub() { stub_.clear(); }
    // Every address asked for, as received, in order.
    QStringList queries() const { return queries_; }
    void clearQueries() { queries_.clear(); }

    // When each request to the service went out (ms on a steady clock), in order.
    QList<qint64> sendTimes() const { return sendTimes_; }

    static QByteArray userAgent();
    // Reads a Nominatim answer (a JSON array of places with "lat", "lon", "display_name").
    static GeocodeAnswer parseNominatim(const QByteArray& body);

private:
    struct Pending {
        QString address;
        Done done;
    };
    void sendNext();
    void finish(const Done& done, const GeocodeAnswer& answer);

    QNetworkAccessManager* network_ = nullptr;
    QString serviceUrl_;
    bool offline_ = false;
    int intervalMs_ = 1000;
    std::deque<Pending> queue_;
    bool busy_ = false;
    QElapsedTimer sinceLast_;
    QTimer wait_;
    QHash<QString, QPointF> stub_;
    QStringList queries_;
    QList<qint64> sendTimes_;
};

} // namespace maps
