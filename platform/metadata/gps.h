#pragma once
// The EXIF GPS position: read, written and deleted. Coordinates are decimal
// degrees, south and west negative; no text in the user's locale is involved
// anywhere (a decimal comma changes nothing).
#include "platform/metadata/result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace meta {

struct GpsPosition {
    double latitude = 0;  // -90 .. 90
    double longitude = 0; // -180 .. 180
    bool operator==(const GpsPosition&) const = default;
};

// The position in the photo's EXIF. Nothing when the file has no latitude or
// longitude, when a reference is missing or not N/S (E/W), when a value is not
// finite or out of range, or when the file is missing, unreadable or damaged.
// A "0/0" component counts as 0.
std::optional<GpsPosition> readGps(const QString& path);

// Whether readGps would find a position (for the grid's GPS badge; safe on
// pool threads like every engine call).
bool hasGps(const QString& path);

// Writes the position in place: GPSVersionID 2.2.0.0, the references (N/S,
// E/W) and the absolute values as degrees, minutes and seconds (rationals,
// seconds in units of 1/kGpsSecondsDenominator). The GPS data holds nothing
// else: an old fix's other tags (altitude, time, errors) no longer describe
// the photo and go with it. In a JPEG nothing but the GPS data changes: every
// other byte of the EXIF block keeps its value at its offset (maker notes
// stay valid) and every other segment its bytes; a file without EXIF gets a
// block holding the tags EXIF requires of a JPEG. Where the photo's XMP
// holds a copy of the position (exif:GPSLatitude, exif:GPSLongitude), it is
// made to say the same ("40,25.008N") and loses the old fix's other
// properties with the EXIF; XMP without a position gets none. BadValue for a
// coordinate that is not finite or out of range; Damaged for an EXIF block
// that cannot be walked whole; TooLarge when the block (or the XMP packet)
// would outgrow its segment.
WriteResult writeGps(const QString& path, const GpsPosition& position);

// Removes every EXIF GPS tag (in a JPEG: IFD0's link to them, their bytes
// zeroed) and the XMP copies of the position (exif:GPS...), in place; an XMP
// packet that held nothing else goes with its segment. A file without any is
// left alone and counts as done.
WriteResult deleteGps(const QString& path);

// Seconds are written in whole units of this fraction of a second (about 3 mm).
inline constexpr std::uint32_t kGpsSecondsDenominator = 10000;

// A coordinate as it is written: the absolute value rounded once to whole
// units of 1/kGpsSecondsDenominator second, then split (10.1 gives 10° 6' 0",
// never 10° 5' 60").
struct Dms {
    std::uint32_t degrees = 0;
    std::uint32_t minutes = 0;
    std::uint32_t secondsNumerator = 0; // over kGpsSecondsDenominator
    bool negative = false;              // south or west
    double seconds() const { return double(secondsNumerator) / kGpsSecondsDenominator; }
};
Dms toDms(double degrees);

// "40.4168", "-3.7038": up to 15 significant digits, always with a point.
QString coordinateText(double degrees);
// "40° 25' 0.48\" N" (latitude) or "3° 42' 13.68\" W" (longitude).
QString dmsText(double degrees, bool latitude);

} // namespace meta
