#pragma once
// The GPS helper of the geotagging windows: writing and deleting a photo's
// EXIF position and making the track index, each reporting its own failures
// to the user. The writes go through the metadata engine (atomic, mode and
// owner kept, read-only files refused); while a photo is rewritten the main
// window does not take the write for an outside change, and afterwards it
// reads the photo's size and thumbnail again (labels and stars stay).
#include "geotag/gpx/GpxAnalysis.h"
#include "platform/metadata/result.h"

#include <QString>

class ToolHost;
class QPlainTextEdit;
class QWidget;
namespace maps { class MapView; }

namespace CGPX {

// Writes the position (decimal degrees, south and west negative) into the
// photo. False, after an error box, when the photo cannot be read (key 4
// "MsgBox1"), not be rewritten (key 26 "MsgBox1"), has no room left in its
// EXIF block (key 26 "MsgBoxSinSitioExif", naming it), was saved by another
// program while it was rewritten (key 26 "MsgBoxCambiada", naming it; that
// program's version stays), or is a link to a photo in another folder (the
// box names it; nothing is written through it).
bool GPX_Save_GPS_Coords(ToolHost& host, const QString& path, double latitude, double longitude,
                         QWidget* owner = nullptr);

// Removes the photo's GPS data; a photo without any counts as done. Failures
// as GPX_Save_GPS_Coords.
bool GPX_Delete_GPS_Coords(ToolHost& host, const QString& path, QWidget* owner = nullptr);
// The same, giving the engine's status: Ok, or the failure the user was told of.
meta::WriteStatus BorraGps(ToolHost& host, const QString& path, QWidget* owner = nullptr);

// Tells the user that a GPS write or deletion of this photo failed (the
// same messages as the two operations above) and logs why.
void InformaFalloGps(ToolHost& host, const QString& path, const meta::WriteResult& result, QWidget* owner = nullptr);

// Makes the empty track index for an analysis and starts it; false, after
// the database error box (key 5 "MsgBox1"), when the index cannot be made.
bool GPX_Indexa_WayPoints(ToolHost& host, gpx::GpxAnalysis& analysis, QWidget* owner = nullptr);

// ---- Map pages (written into the temporary folder, shown in a map view) ----

// Copies the program's "photo.png" beside the page (the marker picture),
// puts the page's parts into the window's hidden memo (cleared first) and
// saves the memo to the temporary folder's `fileName` in UTF-8, then shows
// that page in `view`. False (nothing shown) when the file cannot be saved.
bool EscribePaginaMapa(QPlainTextEdit& memo, const QStringList& parts, const QString& fileName, maps::MapView& view);
// The program's marker picture copied into the temporary folder (overwriting).
void CopiaIconoMapa();

// The GPS panel's page (its map type and zoom) under the map page name, in
// the review window's map.
void GPS_WebHTML_Genera(const QString& lat, const QString& lon);
// The GPX window's page ("map.html"); the LAT and LON labels show the centre.
void GPX_WebHTML_Genera(const QString& lat, const QString& lon);
// Calls on the GPS panel's map. A coordinate that is not a plain number in
// range makes no call; the address goes in as one string literal.
void GPS_GotoLatLng(const QString& lat, const QString& lon);
void GPS_AddMarker(const QString& lat, const QString& lon);
void GPS_ClearMarkers();
void GPS_BuscaDireccion(const QString& address);
// The same calls on the multi-photo window's map.
void GPS_Multi_GotoLatLng(const QString& lat, const QString& lon);
void GPS_Multi_AddMarker(const QString& lat, const QString& lon);
// A single page of zoom 7, hybrid, without a first marker, in the
// multi-photo window's map (nothing in the program uses it).
void GPS_WebHTML_Multi_Genera(const QString& lat, const QString& lon);

} // namespace CGPX
