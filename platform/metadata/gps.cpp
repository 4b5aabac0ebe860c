#include "platform/metadata/gps.h"

#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/gps_read.h"
#include "platform/metadata/internal/image_access.h"
#include "platform/metadata/internal/text_codec.h"

#include <cmath>
#include <vector>

namespace meta {
namespace {

using namespace internal;

// Degrees from the three components of a GPS coordinate; "0/0" counts as 0.
std::optional<double> coordinate(const Exiv2::Exifdatum& datum)
{
    if (datum.count() < 1 || datum.count() > 3)
        return std::nullopt;
    double degrees = 0;
    double scale = 1;
    for (long n = 0; n < datum.count(); ++n, scale *= 60) {
        const std::optional<Ratio> part = ratioAt(datum, n);
        if (!part)
            return std::nullopt;
        if (part->numerator == 0)
            continue;
        if (part->denominator == 0)
            return std::nullopt;
        const double value = double(part->numerator) / double(part->denominator);
        if (!std::isfinite(value) || value < 0)
            return std::nullopt;
        degrees += value / scale;
    }
    return degrees;
}

// +1 or -1 for the reference letter, nothing for anything else.
std::optional<int> referenceSign(const Exiv2::ExifData& exif, const char* key, char positive, char negative)
{
    const Exiv2::Exifdatum* datum = findExif(exif, key);
    if (!datum)
        return std::nullopt;
    const QByteArray ref = withoutTrailingNuls(rawBytes(*datum)).trimmed().toUpper();
    if (ref.size() != 1)
        return std::nullopt;
    if (ref[0] == positive)
        return 1;
    if (ref[0] == negative)
        return -1;
    return std::nullopt;
}

std::optional<double> signedCoordinate(const Exiv2::ExifData& exif, const char* valueKey, const char* refKey,
                                       char positive, char negative, double limit)
{
    const Exiv2::Exifdatum* datum = findExif(exif, valueKey);
    if (!datum)
        return std::nullopt;
    const std::optional<double> value = coordinate(*datum);
    const std::optional<int> sign = referenceSign(exif, refKey, positive, negative);
    if (!value || !sign || *value > limit)
        return std::nullopt;
    return *sign * *value;
}

bool validCoordinate(double value, double limit)
{
    return std::isfinite(value) && std::abs(value) <= limit;
}

Exiv2::URationalValue dmsValue(const Dms& dms)
{
    Exiv2::URationalValue value;
    value.value_.push_back({dms.degrees, 1});
    value.value_.push_back({dms.minutes, 1});
    value.value_.push_back({dms.secondsNumerator, kGpsSecondsDenominator});
    return value;
}

// A GPS reference as EXIF defines it and cameras write it: ASCII, count 2,
// the letter and its terminating NUL. (Exiv2's AsciiValue constructor keeps
// the text without the NUL; read() adds it.)
void setReference(Exiv2::ExifData& exif, const char* key, char letter)
{
    Exiv2::AsciiValue value;
    value.read(std::string(1, letter));
    exif[key].setValue(&value);
}

} // namespace

namespace internal {

std::optional<GpsPosition> positionFrom(const Exiv2::ExifData& exif)
{
    const auto latitude = signedCoordinate(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'N', 'S', 90);
    const auto longitude = signedCoordinate(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'E', 'W', 180);
    if (!latitude || !longitude)
        return std::nullopt;
    return GpsPosition{*latitude, *longitude};
}

} // namespace internal

std::optional<GpsPosition> readGps(const QString& path)
{
    return guardedRead(path, "GPS position",
                       [](Exiv2::Image& image) { return internal::positionFrom(image.exifData()); });
}

bool hasGps(const QString& path)
{
    return readGps(path).has_value();
}

Dms toDms(double degrees)
{
    Dms dms;
    if (!std::isfinite(degrees))
        return dms;
    dms.negative = degrees < 0;
    constexpr qint64 perMinute = 60 * qint64(kGpsSecondsDenominator);
    constexpr qint64 perDegree = 60 * perMinute;
    const qint64 units = std::llround(std::abs(degrees) * double(perDegree));
    dms.degrees = std::uint32_t(units / perDegree);
    dms.minutes = std::uint32_t(units % perDegree / perMinute);
    dms.secondsNumerator = std::uint32_t(units % perMinute);
    return dms;
}

WriteResult writeGps(const QString& path, const GpsPosition& position)
{
    if (!validCoordinate(position.latitude, 90) || !validCoordinate(position.longitude, 180))
        return failure(WriteStatus::BadValue, QStringLiteral("%1, %2 is no position on Earth")
                                                  .arg(coordinateText(position.latitude), coordinateText(position.longitude)));
    const Dms latitude = toDms(position.latitude);
    const Dms longitude = toDms(position.longitude);
    return rewriteFile(path, [&](Exiv2::Image& image, WritableKind, bool*) -> WriteResult {
        Exiv2::ExifData& exif = image.exifData();
        Exiv2::DataValue version(Exiv2::unsignedByte);
        version.read("2 2 0 0");
        exif["Exif.GPSInfo.GPSVersionID"].setValue(&version);
        setReference(exif, "Exif.GPSInfo.GPSLatitudeRef", latitude.negative ? 'S' : 'N');
        const Exiv2::URationalValue lat = dmsValue(latitude);
        exif["Exif.GPSInfo.GPSLatitude"].setValue(&lat);
        setReference(exif, "Exif.GPSInfo.GPSLongitudeRef", longitude.negative ? 'W' : 'E');
        const Exiv2::URationalValue lon = dmsValue(longitude);
        exif["Exif.GPSInfo.GPSLongitude"].setValue(&lon);
        return {};
    });
}

WriteResult deleteGps(const QString& path)
{
    return rewriteFile(path, [](Exiv2::Image& image, WritableKind, bool* changed) -> WriteResult {
        *changed = false;
        Exiv2::ExifData& exif = image.exifData();
        for (auto it = exif.begin(); it != exif.end();) {
            if (it->groupName() == "GPSInfo") {
                it = exif.erase(it);
                *changed = true;
            } else {
                ++it;
            }
        }
        Exiv2::XmpData& xmp = image.xmpData();
        for (auto it = xmp.begin(); it != xmp.end();) {
            if (it->groupName() == "exif" && it->tagName().rfind("GPS", 0) == 0) {
                it = xmp.erase(it);
                *changed = true;
                image.writeXmpFromPacket(false);
            } else {
                ++it;
            }
        }
        return {};
    });
}

QString coordinateText(double degrees)
{
    return QString::number(degrees, 'g', 15);
}

QString dmsText(double degrees, bool latitude)
{
    const Dms dms = toDms(degrees);
    QString seconds = QString::number(dms.seconds(), 'f', 2);
    const QChar ref = latitude ? (dms.negative ? QLatin1Char('S') : QLatin1Char('N'))
                               : (dms.negative ? QLatin1Char('W') : QLatin1Char('E'));
    return QStringLiteral("%1° %2' %3\" %4").arg(dms.degrees).arg(dms.minutes).arg(seconds).arg(ref);
}

} // namespace meta
