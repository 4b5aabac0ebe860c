#include "platform/metadata/gps.h"

#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/gps_block.h"
#include "platform/metadata/internal/gps_read.h"
#include "platform/metadata/internal/image_access.h"
#include "platform/metadata/internal/text_codec.h"
#include "platform/metadata/internal/xmp_segment.h"
#include "platform/regular_file.h"

#include <cmath>
#include <iterator>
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

namespace {

const QByteArray kExifId("Exif\0\0", 6);

bool startsLikeJpeg(const QString& path)
{
    const plat::FileBytes head = plat::readRegularFileHead(path, 2);
    return head.ok() && head.bytes == QByteArray("\xFF\xD8", 2);
}

std::optional<std::size_t> segmentWithId(const plat::JpegHeadEditor& head, unsigned char marker, const QByteArray& id)
{
    for (std::size_t i = 0; i < head.segments().size(); ++i) {
        const plat::JpegSegment& s = head.segments()[i];
        if (s.marker == marker && qsizetype(s.length) >= id.size()
            && QByteArray::fromRawData(head.original().constData() + s.payload, id.size()) == id)
            return i;
    }
    return std::nullopt;
}

quint32 bigEndian16(const QByteArray& d, qsizetype at)
{
    return quint32(uchar(d[at])) << 8 | uchar(d[at + 1]);
}

// The picture's size from its frame header; nothing without one.
std::optional<QSize> frameSize(const plat::JpegHeadEditor& head)
{
    for (std::size_t i = 0; i < head.segments().size(); ++i) {
        if (!plat::isJpegFrameMarker(head.segments()[i].marker))
            continue;
        const QByteArray p = head.payload(i);
        if (p.size() < 5)
            return std::nullopt;
        return QSize(int(bigEndian16(p, 3)), int(bigEndian16(p, 1)));
    }
    return std::nullopt;
}

bool isJfif(const plat::JpegHeadEditor& head, std::size_t i, const char* id)
{
    return head.segments()[i].marker == 0xE0 && head.payload(i).startsWith(QByteArray(id, 5));
}

// A JFIF header's density, where it gives one in dots per inch or centimetre.
internal::Density densityOf(const plat::JpegHeadEditor& head)
{
    if (head.segments().empty() || !isJfif(head, 0, "JFIF\0"))
        return {};
    const QByteArray p = head.payload(0);
    if (p.size() < 12)
        return {};
    const uchar units = uchar(p[7]);
    const quint32 x = bigEndian16(p, 8), y = bigEndian16(p, 10);
    if ((units != 1 && units != 2) || x == 0 || y == 0)
        return {};
    return {x, y, quint16(units == 1 ? 2 : 3)};
}

// Where a new EXIF segment goes: first, or after a JFIF header that comes
// first (and the JFXX extension that must follow it).
std::size_t newExifPlace(const plat::JpegHeadEditor& head)
{
    std::size_t at = 0;
    if (!head.segments().empty() && isJfif(head, 0, "JFIF\0")) {
        at = 1;
        while (at < head.segments().size() && isJfif(head, at, "JFXX\0"))
            ++at;
    }
    return at;
}

WriteResult damagedBlock(const QString& path)
{
    return failure(WriteStatus::Damaged,
                   QStringLiteral("%1: its EXIF block cannot be read whole; nothing was written into it").arg(path));
}

WriteResult tooLarge(const QString& path)
{
    return failure(WriteStatus::TooLarge,
                   QStringLiteral("%1: its metadata would outgrow the 64 KB a JPEG segment holds; nothing was written").arg(path));
}

// A JPEG's GPS data is changed one head segment at a time (see gps_block.h
// for why the EXIF block is not left to Exiv2). A JPEG whose head cannot be
// read is damaged, not some other kind of file.
WriteResult rewriteJpegGps(const QString& path, const SegmentEdit& edit)
{
    WriteResult result = rewriteJpegSegments(path, edit);
    if (result.status == WriteStatus::UnsupportedFormat)
        result.status = WriteStatus::Damaged;
    return result;
}

bool isXmpGps(const Exiv2::Xmpdatum& datum)
{
    return datum.groupName() == "exif" && datum.tagName().rfind("GPS", 0) == 0;
}

// Takes every XMP copy of the position (exif:GPS...) away; true when there was one.
bool eraseXmpGps(Exiv2::XmpData& xmp)
{
    bool erased = false;
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (isXmpGps(*it)) {
            it = xmp.erase(it);
            erased = true;
        } else {
            ++it;
        }
    }
    return erased;
}

// A coordinate in XMP's own form, "DDD,MM.mmk" ("40,25.008N"): the value
// written into EXIF (the same rounding), its seconds as a fraction of the
// minute with as many decimals as that needs, up to eight.
std::string xmpCoordinate(const Dms& dms, bool latitude)
{
    constexpr quint64 perMinute = 60 * quint64(kGpsSecondsDenominator);
    const quint64 fraction = (quint64(dms.secondsNumerator) * 100000000 + perMinute / 2) / perMinute;
    QString decimals = QStringLiteral("%1").arg(fraction, 8, 10, QLatin1Char('0'));
    while (decimals.size() > 1 && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    const char ref = latitude ? (dms.negative ? 'S' : 'N') : (dms.negative ? 'W' : 'E');
    return QStringLiteral("%1,%2.%3%4").arg(dms.degrees).arg(dms.minutes).arg(decimals).arg(QLatin1Char(ref)).toStdString();
}

bool setXmpText(Exiv2::XmpData& xmp, const char* key, const std::string& text)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end() && it->typeId() == Exiv2::xmpText && it->toString() == text)
        return false;
    const Exiv2::XmpTextValue value(text);
    if (it != xmp.end())
        it->setValue(&value);
    else
        xmp.add(Exiv2::XmpKey(key), &value);
    return true;
}

// The XMP copy of the position made to say what the EXIF now says, where the
// packet has one: its latitude and longitude become the new ones, its
// version 2.2, and what described the old fix (altitude, time, datum ...)
// goes, as it went from EXIF. A packet without a position gets none.
bool moveXmpGps(Exiv2::XmpData& xmp, const Dms& latitude, const Dms& longitude)
{
    const auto has = [&](const char* key) { return xmp.findKey(Exiv2::XmpKey(key)) != xmp.end(); };
    const bool position = has("Xmp.exif.GPSLatitude") || has("Xmp.exif.GPSLongitude");
    bool changed = false;
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string tag = it->tagName();
        if (isXmpGps(*it) && tag != "GPSLatitude" && tag != "GPSLongitude" && tag != "GPSVersionID") {
            it = xmp.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (position) {
        changed = setXmpText(xmp, "Xmp.exif.GPSLatitude", xmpCoordinate(latitude, true)) || changed;
        changed = setXmpText(xmp, "Xmp.exif.GPSLongitude", xmpCoordinate(longitude, false)) || changed;
    }
    if (has("Xmp.exif.GPSVersionID"))
        changed = setXmpText(xmp, "Xmp.exif.GPSVersionID", "2.2.0.0") || changed;
    return changed;
}

// The XMP packet of a JPEG whose GPS data is changed follows it (the one
// way the main packet is edited, see xmp_segment.h). A packet that would
// outgrow its segment is, for the GPS commands, metadata too large.
WriteResult editXmpGps(plat::JpegHeadEditor& head, const QString& path, const XmpEdit& edit)
{
    const Session session;
    WriteResult result = editJpegXmp(head, path, edit);
    if (result.status == WriteStatus::BadValue)
        return tooLarge(path);
    return result;
}

} // namespace

WriteResult writeGps(const QString& path, const GpsPosition& position)
{
    if (!validCoordinate(position.latitude, 90) || !validCoordinate(position.longitude, 180))
        return failure(WriteStatus::BadValue, QStringLiteral("%1, %2 is no position on Earth")
                                                  .arg(coordinateText(position.latitude), coordinateText(position.longitude)));
    const Dms latitude = toDms(position.latitude);
    const Dms longitude = toDms(position.longitude);
    if (startsLikeJpeg(path)) {
        return rewriteJpegGps(path, [&](plat::JpegHeadEditor& head) -> WriteResult {
            if (const auto exif = segmentWithId(head, 0xE1, kExifId)) {
                QByteArray tiff = head.payload(*exif).mid(kExifId.size());
                if (putGps(tiff, latitude, longitude) == BlockEdit::Damaged)
                    return damagedBlock(path);
                if (!head.replacePayload(*exif, kExifId + tiff))
                    return tooLarge(path);
            } else {
                const std::optional<QSize> frame = frameSize(head);
                if (!frame)
                    return damagedBlock(path);
                if (!head.insert(newExifPlace(head), 0xE1, kExifId + newExifBlock(*frame, densityOf(head), latitude, longitude)))
                    return tooLarge(path);
            }
            return editXmpGps(head, path, [&](Exiv2::XmpData& xmp) { return moveXmpGps(xmp, latitude, longitude); });
        });
    }
    // TIFF and PNG: Exiv2 writes their metadata. The old position's other
    // tags (altitude, time, errors) go with it, as in a JPEG.
    return rewriteFile(path, [&](Exiv2::Image& image, WritableKind, bool*) -> WriteResult {
        Exiv2::ExifData& exif = image.exifData();
        for (auto it = exif.begin(); it != exif.end();)
            it = it->groupName() == "GPSInfo" ? exif.erase(it) : std::next(it);
        Exiv2::DataValue version(Exiv2::unsignedByte);
        version.read("2 2 0 0");
        exif["Exif.GPSInfo.GPSVersionID"].setValue(&version);
        setReference(exif, "Exif.GPSInfo.GPSLatitudeRef", latitude.negative ? 'S' : 'N');
        const Exiv2::URationalValue lat = dmsValue(latitude);
        exif["Exif.GPSInfo.GPSLatitude"].setValue(&lat);
        setReference(exif, "Exif.GPSInfo.GPSLongitudeRef", longitude.negative ? 'W' : 'E');
        const Exiv2::URationalValue lon = dmsValue(longitude);
        exif["Exif.GPSInfo.GPSLongitude"].setValue(&lon);
        if (moveXmpGps(image.xmpData(), latitude, longitude))
            image.writeXmpFromPacket(false);
        return {};
    });
}

WriteResult deleteGps(const QString& path)
{
    if (startsLikeJpeg(path)) {
        return rewriteJpegGps(path, [&](plat::JpegHeadEditor& head) -> WriteResult {
            if (const auto exif = segmentWithId(head, 0xE1, kExifId)) {
                QByteArray tiff = head.payload(*exif).mid(kExifId.size());
                const BlockEdit edit = removeGps(tiff);
                if (edit == BlockEdit::Damaged)
                    return damagedBlock(path);
                if (edit == BlockEdit::Changed && !head.replacePayload(*exif, kExifId + tiff))
                    return tooLarge(path);
            }
            return editXmpGps(head, path, eraseXmpGps);
        });
    }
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
        if (eraseXmpGps(image.xmpData())) {
            *changed = true;
            image.writeXmpFromPacket(false);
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
