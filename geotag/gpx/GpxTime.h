#pragma once
// Times of GPX points and of photos as whole seconds on one clock, so that
// matching compares complete date-times: an hour correction or a tolerance
// window that crosses an hour, a day, a month or a year carries as a clock
// does. A GPX time is read as its clock reading, as written (an offset is
// not applied); a camera's DateTimeOriginal is its own clock, which the
// engine carries marked as UTC. Both become seconds since 1970-01-01
// 00:00:00 of their clock and are never converted otherwise: the user's
// hour correction is what brings a track and a camera together.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace gpx {

// The date and time fields of a clock reading.
struct ClockFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const ClockFields&) const = default;
};

// An ISO 8601 time as GPX writes it: "2018-03-14T10:22:33Z", with or without
// fractional seconds (dropped, never rounded up), with "Z", a "+02:00" style
// offset or no zone at all. The date and time are taken as written, whatever
// the zone: "10:22:33+02:00" reads as 10:22:33, which is what a camera set to
// local time shows. Blanks around it are ignored. Nothing for anything else,
// impossible dates and malformed zones included.
std::optional<qint64> parseGpxTime(QStringView text);

ClockFields fieldsOf(qint64 seconds);
qint64 secondsOf(const ClockFields& fields);

// A photo's capture reading (QDateTime marked UTC) on the same clock.
qint64 secondsOf(const QDateTime& reading);

// A number that orders clock readings as time does: YYYYMMDDhhmmss. The
// track index keys its time index on it, computed from its date columns.
qint64 timeKey(const ClockFields& fields);
inline qint64 timeKey(qint64 seconds) { return timeKey(fieldsOf(seconds)); }

// "14/03/2018 10:22:33": the photo list's capture-time text.
QString listText(qint64 seconds);

} // namespace gpx
