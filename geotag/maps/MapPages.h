#pragma once
// The texts of the map pages and of the calls that drive them. A page keeps
// the shape the geotagging windows have always written (a head that loads the
// map script, the page's own functions, hidden inputs for what the user
// clicked); the map script behind "/maps/api/js" is served by the program
// itself (MapEngine). Coordinates and names pass the checks of MapText.
#include <QString>

#include <optional>

namespace maps {

// Where the pages load the map script from: the program's own scheme.
QString mapScriptUrl();

// The four map types of the windows' radio buttons.
inline constexpr const char* kMapTypes[] = {"ROADMAP", "SATELLITE", "HYBRID", "TERRAIN"};
// A known map type, else HYBRID (the layouts' default).
QString checkedMapType(const QString& type);

enum class SinglePageKind {
    Marker,      // the GPS panel's and the GPX window's page: one marker, moved by clicks
    MultiUnused, // the multi-photo window's unused single page: no first marker, markers pile up
};

// The single-marker page centred on (lat, lon): coordinates that are not
// plain numbers in range are written empty (a map without a position).
// Zoom is kept within 1..19.
QString singleMarkerPage(const QString& lat, const QString& lon, int zoom, const QString& mapType,
                         SinglePageKind kind = SinglePageKind::Marker);

// The multi-marker page in its three parts: the start centres the map (zoom
// 9, hybrid) on the first listed photo; each marker carries its list index
// and the photo's file name (no folder) as its title.
QString multiMarkerPageStart(double lat, double lon);
QString multiMarkerEntry(int index, double lat, double lon, const QString& fileName);
QString multiMarkerPageEnd();

// Calls of the pages' own functions; nothing when a coordinate is not a
// plain number in range (the call is then not made).
std::optional<QString> gotoLatLngCall(const QString& lat, const QString& lon);
std::optional<QString> addMarkerCall(const QString& lat, const QString& lon);
QString clearMarkersCall();
// The address as one string literal, whatever it holds.
QString buscaDireccionCall(const QString& address);

} // namespace maps
