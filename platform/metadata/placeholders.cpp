/*
 * Builds the %EXIF-...% placeholders from one fixed table. Each table entry gives the
 * placeholder's name, its EXIF key where a single tag supplies the value, and a Kind that picks
 * how valueOf formats it. readExifPlaceholders opens the photo once, gathers the capture data and
 * GPS position, and fills in a value for every entry. expand then puts those values into label
 * texts, and names() lists the placeholders in table order.
 */
#include "platform/metadata/placeholders.h"

#include "platform/metadata/internal/capture_read.h"
#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/gps_read.h"
#include "platform/metadata/internal/image_access.h"

#include <QRegularExpression>

namespace meta {
namespace {

using namespace internal;

// Picks the branch in valueOf; the kinds used without a key draw on the capture data or the GPS
// position instead of a single tag.
enum class Kind {
    Text,     // a text tag, decoded
    Printed,  // Exiv2's reading of the tag ("Auto", "Flash did not fire")
    DateTime, // an EXIF date-time shown as yyyy-MM-dd HH:mm:ss
    FStop,
    Exposure,
    Iso,
    Focal,
    Width,
    Height,
    Latitude,
    Longitude,
};

struct Placeholder {
    const char* name;
    const char* key; // the EXIF key, where one tag gives the value
    Kind kind;
};

// The order here is the order names() returns. An entry with a null key must use a Kind that
// valueOf handles without a key, because only Text, Printed and DateTime look the key up.
constexpr Placeholder kPlaceholders[] = {
    {"Camera-Make", "Exif.Image.Make", Kind::Text},
    {"Camera-Model", "Exif.Image.Model", Kind::Text},
    {"Lens-Model", "Exif.Photo.LensModel", Kind::Text},
    {"Body-Serial-Number", "Exif.Photo.BodySerialNumber", Kind::Text},
    {"Image-Description", "Exif.Image.ImageDescription", Kind::Text},
    {"Artist", "Exif.Image.Artist", Kind::Text},
    {"Copyright", "Exif.Image.Copyright", Kind::Text},
    {"Software", "Exif.Image.Software", Kind::Text},
    {"User-Comment", "Exif.Photo.UserComment", Kind::Text},
    {"XP-Title", "Exif.Image.XPTitle", Kind::Text},
    {"XP-Subject", "Exif.Image.XPSubject", Kind::Text},
    {"XP-Comment", "Exif.Image.XPComment", Kind::Text},
    {"XP-Author", "Exif.Image.XPAuthor", Kind::Text},
    {"XP-Keywords", "Exif.Image.XPKeywords", Kind::Text},
    {"Original-Date-and-Time", "Exif.Photo.DateTimeOriginal", Kind::DateTime},
    {"Digitized-Date-and-Time", "Exif.Photo.DateTimeDigitized", Kind::DateTime},
    {"Date-and-Time", "Exif.Image.DateTime", Kind::DateTime},
    {"Image-Width", nullptr, Kind::Width},
    {"Image-Height", nullptr, Kind::Height},
    {"Orientation", "Exif.Image.Orientation", Kind::Printed},
    {"X-Resolution", "Exif.Image.XResolution", Kind::Printed},
    {"Y-Resolution", "Exif.Image.YResolution", Kind::Printed},
    {"Resolution-Unit", "Exif.Image.ResolutionUnit", Kind::Printed},
    {"Exposure-Time", nullptr, Kind::Exposure},
    {"F-Stop", nullptr, Kind::FStop},
    {"ISO-Speed-Rating", nullptr, Kind::Iso},
    {"Focal-Length", nullptr, Kind::Focal},
    {"Focal-Length-In-35mm-Film", "Exif.Photo.FocalLengthIn35mmFilm", Kind::Printed},
    {"Exposure-Program", "Exif.Photo.ExposureProgram", Kind::Printed},
    {"Exposure-Mode", "Exif.Photo.ExposureMode", Kind::Printed},
    {"Exposure-Bias", "Exif.Photo.ExposureBiasValue", Kind::Printed},
    {"Max-Aperture", "Exif.Photo.MaxApertureValue", Kind::Printed},
    {"Metering-Mode", "Exif.Photo.MeteringMode", Kind::Printed},
    {"Light-Source", "Exif.Photo.LightSource", Kind::Printed},
    {"Flash", "Exif.Photo.Flash", Kind::Printed},
    {"White-Balance", "Exif.Photo.WhiteBalance", Kind::Printed},
    {"Scene-Capture-Type", "Exif.Photo.SceneCaptureType", Kind::Printed},
    {"Subject-Distance", "Exif.Photo.SubjectDistance", Kind::Printed},
    {"Digital-Zoom-Ratio", "Exif.Photo.DigitalZoomRatio", Kind::Printed},
    {"Contrast", "Exif.Photo.Contrast", Kind::Printed},
    {"Saturation", "Exif.Photo.Saturation", Kind::Printed},
    {"Sharpness", "Exif.Photo.Sharpness", Kind::Printed},
    {"Color-Space", "Exif.Photo.ColorSpace", Kind::Printed},
    {"Exif-Version", "Exif.Photo.ExifVersion", Kind::Printed},
    {"GPS-Latitude", nullptr, Kind::Latitude},
    {"GPS-Longitude", nullptr, Kind::Longitude},
    {"GPS-Altitude", "Exif.GPSInfo.GPSAltitude", Kind::Printed},
};

QString placeholderOf(const char* name)
{
    // Example: "F-Stop" gives "%EXIF-F-Stop%". The name is read as Latin-1.
    return QStringLiteral("%EXIF-") + QLatin1String(name) + QLatin1Char('%');
}

QString valueOf(const Placeholder& entry, Exiv2::Image& image, const CaptureData& capture, const std::optional<GpsPosition>& gps)
{
    const Exiv2::ExifData& exif = image.exifData();
    switch (entry.kind) {
    case Kind::Text:
        // The byte order is passed along so that text tags can be decoded as they are stored.
        return exifText(exif, entry.key, image.byteOrder());
    case Kind::Printed: {
        const Exiv2::Exifdatum* datum = findExif(exif, entry.key);
        return datum ? displayValue(*datum, exif, image.byteOrder()) : QString();
    }
    case Kind::DateTime: {
        const QString text = exifText(exif, entry.key, image.byteOrder());
        const std::optional<QDateTime> reading = parseExifDateTime(text);
        // A date the parser cannot read is shown as stored rather than dropped.
        return reading ? dateTimeText(*reading) : text;
    }
    case Kind::FStop:
        return capture.fNumber ? fNumberText(*capture.fNumber) : QString();
    case Kind::Exposure:
        return capture.exposureTime ? exposureText(*capture.exposureTime) : QString();
    case Kind::Iso:
        return capture.iso ? QString::number(*capture.iso) : QString();
    case Kind::Focal:
        return capture.focalLength ? focalLengthText(*capture.focalLength) : QString();
    case Kind::Width:
    case Kind::Height: {
        // The EXIF pixel dimensions win over the decoded image size, which serves only when they
        // are absent.
        const std::optional<QSize> size = capture.exifPixelSize ? capture.exifPixelSize : capture.imageSize;
        if (!size)
            return {};
        return QString::number(entry.kind == Kind::Width ? size->width() : size->height());
    }
    case Kind::Latitude:
        return gps ? dmsText(gps->latitude, true) : QString();
    case Kind::Longitude:
        return gps ? dmsText(gps->longitude, false) : QString();
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

} // namespace

const QStringList& ExifPlaceholders::names()
{
    // Built once on the first call from the table and shared afterwards; the returned reference
    // stays valid for the rest of the program.
    static const QStringList all = [] {
        QStringList list;
        for (const Placeholder& entry : kPlaceholders)
            list.append(placeholderOf(entry.name));
        return list;
    }();
    return all;
}

bool ExifPlaceholders::contains(const QString& text)
{
    // This is a substring search, so a placeholder embedded in longer text counts. Each call scans
    // the text once per table entry.
    for (const QString& name : names())
        if (text.contains(name))
            return true;
    return false;
}

QString ExifPlaceholders::value(const QString& placeholder) const
{
    return values_.value(placeholder);
}

QString ExifPlaceholders::expand(const QString& text) const
{
    // A cheap exit: text without the common prefix cannot hold a placeholder and is returned
    // unchanged.
    if (!text.contains(QLatin1String("%EXIF-")))
        return text;
    // One pass from left to right: a value that itself looks like a placeholder stays as it is.
    static const QRegularExpression form(QStringLiteral("%EXIF-[A-Za-z0-9-]+%"));
    QString out;
    qsizetype from = 0;
    for (auto it = form.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the literal text between the previous match and this one.
        out += text.mid(from, m.capturedStart() - from);
        const QString name = m.captured();
        // A well-formed name that is not in the table, such as "%EXIF-Foo%", is copied unchanged.
        // A table name missing from values_ gives an empty text. Example: "f %EXIF-F-Stop%" with
        // the value "f/2.8" gives "f f/2.8".
        out += names().contains(name) ? values_.value(name) : name;
        from = m.capturedEnd();
    }
    // Appends whatever follows the last match, or the whole text when there was no match.
    out += text.mid(from);
    return out;
}

std::optional<ExifPlaceholders> readExifPlaceholders(const QString& path)
{
    return guardedRead(path, "EXIF placeholders", [&](Exiv2::Image& image) -> std::optional<ExifPlaceholders> {
        // A photo without EXIF yields nothing rather than a set of empty values.
        if (image.exifData().empty())
            return std::nullopt;
        // The capture data and the position are gathered once and shared by every entry.
        const CaptureData capture = captureFrom(image);
        const std::optional<GpsPosition> gps = positionFrom(image.exifData());
        ExifPlaceholders placeholders;
        for (const Placeholder& entry : kPlaceholders) {
            QString value;
            // An exception from one entry costs only that value. It is logged, the entry keeps an
            // empty text, and the remaining entries are still filled.
            try {
                value = valueOf(entry, image, capture, gps);
            } catch (const std::exception& error) {
                debugLine(QStringLiteral("metadata: %1 of %2 not shown: %3")
                              .arg(placeholderOf(entry.name), path, errorText(error)));
            }
            // Every table name gets a key, even when its value is empty.
            placeholders.values_.insert(placeholderOf(entry.name), value);
        }
        return placeholders;
    });
}

} // namespace meta
