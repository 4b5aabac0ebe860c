/*
 * Writes the HTML of the map pages and the one-line script calls that drive them, all as plain
 * text. Every page starts with the same head, which loads the map script from the program's
 * scheme. Each page then adds its own script and hidden inputs that hold what the user clicked.
 * The multi-marker page is built from three pieces that must be joined in order: the start, one
 * entry per photo, then the end. Coordinates pass through coordinateLiteral and any other text
 * through jsString before they go into a page or a call.
 */
#include "geotag/maps/MapPages.h"

#include "geotag/maps/MapText.h"
#include "platform/metadata/gps.h"

#include <algorithm>

namespace maps {
namespace {

// The head shared by every page, up to (not including) the page's own script.
QString pageHead()
{
    // The head ends right after the map script's tag and leaves head open, so each page builder
    // adds its own script element and closes head itself.
    return QStringLiteral(
               "<html>\n"
               "<head>\n"
               "<meta charset=\"utf-8\">\n"
               "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
               "<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=no\">\n"
               "<style type=\"text/css\">\n"
               "html, body { height: 99.2%; margin: 0; padding: 0; }\n"
               "#map_canvas { height: 100%; border-color:black; border-style:groove; border-width:1px; }\n"
               "#content { width: 270px; background-color:green; color:white; }\n"
               "</style>\n"
               "<script type=\"text/javascript\" src=\"")
        + mapScriptUrl() + QStringLiteral("\"></script>\n");
}

QString number(double value) { return meta::coordinateText(value); }

} // namespace

QString mapScriptUrl() { return QStringLiteral("qxmap://app/maps/api/js?sensor=true"); }

// The match is exact and case-sensitive, so "TERRAIN" is kept while "terrain", an empty text or
// any other name gives HYBRID. This means only one of the four names can follow
// google.maps.MapTypeId. in a page.
QString checkedMapType(const QString& type)
{
    for (const char* known : kMapTypes)
        if (type == QLatin1String(known))
            return type;
    return QStringLiteral("HYBRID");
}

QString singleMarkerPage(const QString& lat, const QString& lon, int zoom, const QString& mapType, SinglePageKind kind)
{
    const bool marker = kind == SinglePageKind::Marker;
    QString page = pageHead();
    page += QStringLiteral("<script type=\"text/javascript\">\n"
                           "var map;\n"
                           "var markers = [];\n"
                           "var latitud = \"");
    // The coordinates go in as JavaScript strings. One that fails coordinateLiteral is written as
    // an empty string; one that passes holds only digits, signs, "." and an exponent, so it cannot
    // close the quotes. For example, lat "40.4168" gives var latitud = "40.4168"; while "40,4"
    // gives var latitud = "";.
    page += coordinateLiteral(lat, true).value_or(QString());
    page += QStringLiteral("\";\nvar longitud = \"");
    page += coordinateLiteral(lon, false).value_or(QString());
    page += QStringLiteral("\";\n"
                           "function initialize() {\n"
                           "map = new google.maps.Map(document.getElementById('map_canvas'), {\n"
                           "zoom: ");
    // Zoom is clamped before it is written: 0 becomes 1, 25 becomes 19 and 12 stays 12. This
    // matches the maxZoom of 19 written below.
    page += QString::asprintf("%i", std::clamp(zoom, 1, 19));
    page += QStringLiteral(",\ncenter: new google.maps.LatLng(latitud, longitud),\n"
                           "mapTypeId: google.maps.MapTypeId.");
    page += checkedMapType(mapType);
    // A click on the map writes its position into the hidden inputs LatValue and LngValue, then
    // places a marker at the values read back from those inputs.
    page += QStringLiteral(",\n"
                           "disableDefaultUI: false,\n"
                           "zoomControl: true,\n"
                           "maxZoom: 19\n"
                           "});\n"
                           "google.maps.event.addListener(map, 'click', function(event) {\n"
                           "document.getElementById('LatValue').value = event.latLng.lat();\n"
                           "document.getElementById('LngValue').value = event.latLng.lng();\n"
                           "addMarker(document.getElementById('LatValue').value, "
                           "document.getElementById('LngValue').value);\n"
                           "});\n");
    // Only the Marker kind opens with a marker at the centre.
    if (marker)
        page += QStringLiteral("addMarker(latitud, longitud);\n");
    page += QStringLiteral("}\n"
                           "function Busca_Direccion(address) {\n"
                           "var geocoder = new google.maps.Geocoder();\n"
                           "geocoder.geocode({address:address}, function(results, status) {\n");
    // The Marker kind checks the geocoder's status. On success it centres on the first result and
    // marks it; otherwise it alerts the status code, which MapView's alertText turns into words.
    // The other kind goes straight to the first result.
    if (marker)
        page += QStringLiteral("if (status == google.maps.GeocoderStatus.OK) {\n"
                               "GotoLatLng(results[0].geometry.location.lat(), results[0].geometry.location.lng());\n"
                               "addMarker(results[0].geometry.location.lat(), results[0].geometry.location.lng());\n"
                               "} else {\n"
                               "alert(status);\n"
                               "}\n");
    else
        page += QStringLiteral("GotoLatLng(results[0].geometry.location.lat(), results[0].geometry.location.lng());\n"
                               "addMarker(results[0].geometry.location.lat(), results[0].geometry.location.lng());\n");
    page += QStringLiteral("});\n"
                           "}\n"
                           "function GotoLatLng(Lat, Lang) {\n"
                           "map.setCenter(new google.maps.LatLng(Lat,Lang));\n"
                           "}\n"
                           "function ClearMarkers() {\n"
                           "if (markers) {\n"
                           "for (var i = 0; i < markers.length; i++) {\n"
                           "markers[i].setMap(null);\n"
                           "}\n"
                           "}\n"
                           "}\n"
                           "function addMarker(Lat, Long, Client, Image, Direction) {\n");
    // Calling ClearMarkers first means the Marker kind shows one marker at a time. Without it,
    // each addMarker call adds to the markers already on the map.
    if (marker)
        page += QStringLiteral("ClearMarkers();\n");
    page += QStringLiteral("var marker = new google.maps.Marker({\n"
                           "position: new google.maps.LatLng(Lat, Long),\n"
                           "icon: 'photo.png',\n"
                           "draggable: false,\n"
                           "animation: google.maps.Animation.DROP\n"
                           "});\n"
                           "markers.push(marker);\n"
                           "marker.setMap(map);\n"
                           "}\n"
                           "</script>\n"
                           "</head>\n"
                           "<body onload=\"initialize()\">\n"
                           "<div id=\"map_canvas\"></div>\n"
                           "<div id=\"latlong\">\n"
                           "<input type=\"hidden\" id=\"LatValue\">\n"
                           "<input type=\"hidden\" id=\"LngValue\">\n"
                           "</div>\n"
                           "</body>\n"
                           "</html>\n");
    return page;
}

// Opens initialize() and leaves it open. The entries and then multiMarkerPageEnd must follow,
// since the end's first "}" closes this function.
QString multiMarkerPageStart(double lat, double lon)
{
    return pageHead()
        + QStringLiteral("<script type=\"text/javascript\">\n"
                         "var map;\n"
                         "function initialize() {\n"
                         "var myLatlngInicial = new google.maps.LatLng(")
        + number(lat) + QLatin1Char(',') + number(lon)
        + QStringLiteral(");\n"
                         "var myOptions = {\n"
                         "zoom: 9,\n"
                         "center: myLatlngInicial,\n"
                         "mapTypeId: google.maps.MapTypeId.HYBRID\n"
                         "}\n"
                         "map = new google.maps.Map(document.getElementById(\"map_canvas\"), myOptions);\n");
}

// Each entry declares its own marker<index> variable and declares myLatlng again, which var allows
// inside initialize(). For example, index 3 gives marker3, and clicking that marker writes "3"
// into idx_imagen. The index is printed as an integer, so only digits and a sign go inside those
// quotes, and the file name goes in through jsString.
QString multiMarkerEntry(int index, double lat, double lon, const QString& fileName)
{
    const QString i = QString::asprintf("%i", index);
    return QStringLiteral("var myLatlng = new google.maps.LatLng(") + number(lat) + QLatin1Char(',') + number(lon)
        + QStringLiteral(");\nvar marker") + i
        + QStringLiteral(" = new google.maps.Marker({\n"
                         "position: myLatlng,\n"
                         "map: map,\n"
                         "icon: 'photo.png',\n"
                         "title:")
        + jsString(fileName) + QStringLiteral("});\ngoogle.maps.event.addListener(marker") + i
        + QStringLiteral(", 'click', function() { document.getElementById(\"idx_imagen\").value = \"") + i
        + QStringLiteral("\" });\n\n");
}

// Closes initialize(), then adds GotoLatLng and the hidden input idx_imagen that the entries'
// click handlers fill.
QString multiMarkerPageEnd()
{
    return QStringLiteral("}\n"
                          "function GotoLatLng(Lat, Lang) {\n"
                          "map.setCenter(new google.maps.LatLng(Lat,Lang));\n"
                          "}\n"
                          "</script>\n"
                          "</head>\n"
                          "<body onload=\"initialize()\">\n"
                          "<div id=\"map_canvas\"></div>\n"
                          "<div id=\"rutas\">\n"
                          "<input type=\"hidden\" id=\"idx_imagen\">\n"
                          "</div>\n"
                          "</body>\n"
                          "</html>\n");
}

namespace {
// Both coordinates must pass: the latitude within 90 and the longitude within 180, or no call is
// made. Here they go in unquoted, as numbers. For example, "GotoLatLng" with ("40.4", "-3.7")
// gives GotoLatLng(40.4,-3.7), while ("40,4", "-3.7") gives nothing.
std::optional<QString> pairCall(const char* function, const QString& lat, const QString& lon)
{
    const auto la = coordinateLiteral(lat, true);
    const auto lo = coordinateLiteral(lon, false);
    if (!la || !lo)
        return std::nullopt;
    return QLatin1String(function) + QLatin1Char('(') + *la + QLatin1Char(',') + *lo + QLatin1Char(')');
}
} // namespace

std::optional<QString> gotoLatLngCall(const QString& lat, const QString& lon) { return pairCall("GotoLatLng", lat, lon); }

std::optional<QString> addMarkerCall(const QString& lat, const QString& lon) { return pairCall("addMarker", lat, lon); }

QString clearMarkersCall() { return QStringLiteral("ClearMarkers()"); }

// The address may hold anything. For example, a"b becomes Busca_Direccion("a\"b"), and "<" or a
// line break is written as an escape, so the text stays inside its literal.
QString buscaDireccionCall(const QString& address)
{
    return QStringLiteral("Busca_Direccion(") + jsString(address) + QLatin1Char(')');
}

} // namespace maps
