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
class QWidget;

namespace CGPX {

// Writes the position (decimal degrees, south and west negative) into the
// photo. False, after an error box, when the photo cannot be read (key 4
// "MsgBox1") or not be rewritten (key 26 "MsgBox1").
bool GPX_Save_GPS_Coords(ToolHost& host, const QString& path, double latitude, double longitude,
                         QWidget* owner = nullptr);

// Removes the photo's GPS data; a photo without any counts as done. Failures
// as GPX_Save_GPS_Coords.
bool GPX_Delete_GPS_Coords(ToolHost& host, const QString& path, QWidget* owner = nullptr);

// Tells the user that a GPS write or deletion of this photo failed (the
// same messages as the two operations above) and logs why.
void InformaFalloGps(ToolHost& host, const QString& path, const meta::WriteResult& result, QWidget* owner = nullptr);

// Makes the empty track index for an analysis and starts it; false, after
// the database error box (key 5 "MsgBox1"), when the index cannot be made.
bool GPX_Indexa_WayPoints(ToolHost& host, gpx::GpxAnalysis& analysis, QWidget* owner = nullptr);

} // namespace CGPX
