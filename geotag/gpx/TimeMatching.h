#pragma once
// Which track point a photo gets: its capture time is looked up first to the
// second and then within a tolerance, in windows tried in a fixed order: the
// photo's own minute, then the next minute when the tolerance reaches into
// it, then the previous one. The first window that holds a point gives it,
// and within a window the point that comes first in the file wins, not the
// nearest in time. Windows are whole date-times, so they cross hours, days
// and years.
#include "geotag/gpx/TrackIndex.h"

#include <QList>
#include <QString>

#include <optional>

namespace gpx {

enum class MatchState {
    Exacta,     // a point at the very second
    Aproximada, // a point within the tolerance
    Modificada, // moved on the map by the user
};

struct LookupWindow {
    qint64 from = 0; // seconds, both ends included
    qint64 to = 0;
    MatchState state = MatchState::Aproximada;
    bool operator==(const LookupWindow&) const = default;
};

// The windows tried for a capture time, in order. The tolerance is in seconds (0..59).
QList<LookupWindow> lookupWindows(qint64 capture, int tolerance);

struct PointMatch {
    qint64 pointId = 0;
    QString lat;
    QString lon;
    MatchState state = MatchState::Exacta;
};

// The point for a capture time, or nothing. A failed query also gives
// nothing and leaves index.failed() set: the caller stops there.
std::optional<PointMatch> matchCapture(TrackIndex& index, qint64 capture, int tolerance);

// The tolerance of an entry of the window's tolerance list ("5 segundos" ...
// "29 segundos"); 29 when none is chosen.
int toleranceOfChoice(int item);
// The hour correction of an entry of the correction list ("-1 hora",
// "Original", "+1 Hora"); none when nothing is chosen.
int hourCorrectionOfChoice(int item);

} // namespace gpx
