/*
 * Turns a photo's capture time into its ordered lookup windows and queries the track index window
 * by window. It also maps the window's list choices to a tolerance and an hour correction.
 */
#include "geotag/gpx/TimeMatching.h"

#include <algorithm>

namespace gpx {

QList<LookupWindow> lookupWindows(qint64 capture, int tolerance)
{
    const qint64 c = std::clamp(tolerance, 0, 59);
    // s is the second within the minute, kept in 0..59 even for times before the epoch, so
    // minuteStart is always the first second of the capture's minute.
    qint64 s = capture % 60;
    if (s < 0)
        s += 60;
    const qint64 minuteStart = capture - s;
    QList<LookupWindow> windows;
    windows.append({capture, capture, MatchState::Exacta});
    windows.append({std::max(capture - c, minuteStart), std::min(capture + c, minuteStart + 59), MatchState::Aproximada});
    // Example: with s 50 and tolerance 20, the own-minute window is [capture-20, capture+9] and
    // this one is [capture+10, capture+20]; no previous-minute window follows.
    if (s + c >= 60)
        windows.append({minuteStart + 60, capture + c, MatchState::Aproximada});
    if (s - c < 0)
        windows.append({capture - c, minuteStart - 1, MatchState::Aproximada});
    return windows;
}

std::optional<PointMatch> matchCapture(TrackIndex& index, qint64 capture, int tolerance)
{
    for (const LookupWindow& window : lookupWindows(capture, tolerance)) {
        if (const auto row = index.firstBetween(window.from, window.to))
            return PointMatch{row->id, row->lat, row->lon, window.state};
        // A failed query ends the search so no later window runs on a broken index.
        if (index.failed())
            return std::nullopt;
    }
    return std::nullopt;
}

int toleranceOfChoice(int item)
{
    static constexpr int kSeconds[] = {5, 10, 20, 29};
    return item >= 0 && item < 4 ? kSeconds[item] : 29;
}

int hourCorrectionOfChoice(int item)
{
    if (item == 0)
        return -1;
    if (item == 2)
        return 1;
    return 0;
}

} // namespace gpx
