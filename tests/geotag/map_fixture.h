#pragma once
// Helpers for the tests that drive real map pages in the embedded browser
// (offscreen, offline: blank tiles and the geocoder stub of the program).
#include "geotag/maps/Geocoder.h"
#include "geotag/maps/MapEngine.h"
#include "geotag/maps/MapView.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_until.h"

#include <QPoint>
#include <QVariant>

#include <optional>

namespace geotag_testing {

// Runs a script on the view's page and waits for its result (nothing on timeout).
std::optional<QVariant> evalJs(maps::MapView& view, const QString& script, int ms = 10000);
// Waits until the view's current page finished loading; false on timeout or a failed load.
bool waitLoaded(maps::MapView& view, int ms = 20000);
// Waits until the page's tiles and markers are drawn.
bool waitPainted(maps::MapView& view, int ms = 20000);
// The number of marker pictures on the map.
int markerCount(maps::MapView& view);
// Where a position lies in the view's widget coordinates.
std::optional<QPoint> pointOf(maps::MapView& view, double lat, double lon);
// A real mouse click on the map at that position (through the browser's input).
bool clickAt(maps::MapView& view, double lat, double lon, int dy = 0);
// A real click on the middle of the marker picture that stands on that position.
inline bool clickMarker(maps::MapView& view, double lat, double lon) { return clickAt(view, lat, lon, -18); }
// Script errors of the pages and requests that left, or tried to leave, the machine.
QStringList pageTrouble();

} // namespace geotag_testing
