#pragma once
// The embedded browser behind every map view: one off-the-record profile,
// made on first use (the browser engine takes a while to start), with
//  - the program's scheme "qxmap://app/": the map pages written into the
//    temporary folder ("/page/<name>", so the extensionless "QXMAP-<n>"
//    loads as HTML), the map script ("/maps/api/js", Leaflet from beside the
//    program plus our adapter), Leaflet's stylesheet and pictures, blank
//    tiles ("/tiles/...") and the geocoder ("/geocode?q=...");
//  - a guard on every request: our scheme and loopback pass; online, the
//    hosts of the configured tile sources pass too; everything else is
//    blocked and recorded (offline: everything that is not loopback).
#include "geotag/maps/MapSettings.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWebEngineProfile;

namespace maps {

class Geocoder;
class MapRequestGuard;
class MapSchemeHandler;

class MapEngine : public QObject {
    Q_OBJECT
public:
    // The engine, started on the first call (interface thread only).
    static MapEngine& instance();
    // Whether the engine was started.
    static bool started();

    QWebEngineProfile* profile() const { return profile_; }
    Geocoder& geocoder() const { return *geocoder_; }

    // The settings for pages loaded from now on.
    void configure(const MapSettings& settings);
    const MapSettings& settings() const { return settings_; }
    bool offline() const { return settings_.offline; }
    // The note shown over a map type without a source of its own.
    void setUnconfiguredNote(const QString& text) { note_ = text; }

    // The address of a page file of the temporary folder; `serial` tells
    // one load of the page from the next.
    static QUrl pageUrl(const QString& fileName, int serial);
    // Page files the scheme serves from the temporary folder.
    static bool servedPageName(const QString& fileName);

    // ---- What the guard saw ----
    // Requests stopped (neither ours nor loopback nor a configured tile host).
    QStringList blockedRequests() const;
    // Requests that went to another machine (online only; always empty offline).
    QStringList externalRequests() const;
    void clearRecords();
    // Messages of the pages' scripts at warning level or above.
    QStringList scriptErrors() const;
    void recordScriptError(const QString& text);

    // The map script as served: settings, the channel, Leaflet, our adapter.
    QByteArray mapScript() const;

private:
    MapEngine();
    ~MapEngine() override;
    friend class MapRequestGuard;
    bool allowsExternalHost(const QString& host) const;
    void record(bool blocked, const QString& url);

    QWebEngineProfile* profile_ = nullptr;
    MapSchemeHandler* scheme_ = nullptr;
    MapRequestGuard* guard_ = nullptr;
    Geocoder* geocoder_ = nullptr;
    MapSettings settings_;
    QString note_;
    mutable QMutex mutex_; // the guard runs on the browser's network thread
    QStringList blocked_;
    QStringList external_;
    QStringList tileHosts_;
    bool offlineForGuard_ = false;
    QStringList scriptErrors_;
};

// Whether a host is this machine (127.0.0.0/8, ::1, localhost).
bool isLoopbackHost(const QString& host);

} // namespace maps
