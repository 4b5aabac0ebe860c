#pragma once
// Where the maps come from: a tile address per map type, the geocoder's
// address and the offline switch. Read from the settings (QXConfig.db), with
// defaults for anything missing: the road map from OpenStreetMap's public
// tiles, the other three types unset (they show the road map with a note),
// and OpenStreetMap's Nominatim as geocoder.
//
// Offline (the column mapa_sin_red = '1', or ORVINTA_MAPS_OFFLINE=1 in the
// environment): blank tiles and a geocoder stub, both served by the program,
// and no request leaves the machine.
#include <QString>

#include <array>

class SettingsStore;

namespace maps {

struct TileSource {
    QString url;         // "https://host/{z}/{x}/{y}.png" ({s} for subdomains a, b, c)
    QString attribution; // plain text shown in the map's corner
    bool configured() const { return !url.isEmpty(); }
};

struct MapSettings {
    std::array<TileSource, 4> tiles; // in the order of kMapTypes
    QString geocoderUrl;             // a Nominatim-compatible search address
    bool offline = false;

    static MapSettings defaults();
    // The settings as stored; missing, empty or unusable values fall back to the defaults.
    static MapSettings read(const SettingsStore& store);
    // A tile address the map can use: http(s) with {z}, {x} and {y}.
    static bool usableTileUrl(const QString& url);
    // The host of a tile address, {s} left in place ("{s}.tile.example.org").
    static QString tileHost(const QString& url);
    // The offline switch of the environment (ORVINTA_MAPS_OFFLINE=1).
    static bool offlineByEnvironment();
};

inline constexpr const char* kDefaultRoadTiles = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* kDefaultRoadAttribution = "\u00a9 OpenStreetMap contributors";
inline constexpr const char* kDefaultGeocoder = "https://nominatim.openstreetmap.org/search";

} // namespace maps
