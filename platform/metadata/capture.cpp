/*
 * Reads a photo's capture values from Exiv2's EXIF data and turns them into display texts that do
 * not depend on the locale. readCapture opens the file through guardedRead and passes the image to
 * captureFrom, which fills a CaptureData one field at a time. Each field comes from a helper that
 * tries the standard tags in order and, where one exists, falls back to a value derived from an
 * APEX tag. A JPEG's bit depth is read from its frame header bytes rather than from EXIF. The text
 * helpers share oneDecimal, so numbers use a point and drop a trailing ".0".
 */
#include "platform/metadata/capture.h"

#include "platform/jpeg_segments.h"
#include "platform/metadata/internal/capture_read.h"
#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/image_access.h"

#include <QRegularExpression>

#include <cmath>
#include <numeric>

namespace meta {
namespace {

using namespace internal;

// A number with one decimal at most, without a trailing ".0"; never a comma.
QString oneDecimal(double value)
{
    // QString::number ignores the locale, so the separator is always a point: 2.8 gives "2.8", and
    // 8.0 gives "8.0", which is trimmed to "8".
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

// Returns the first listed key that is present and holds a positive, finite number. A key holding
// zero, a negative value or an unreadable value does not end the search, so a later key can still
// supply the value.
std::optional<double> firstNumber(const Exiv2::ExifData& exif, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (const Exiv2::Exifdatum* datum = findExif(exif, key))
            if (const auto value = numberAt(*datum); value && std::isfinite(*value) && *value > 0)
                return value;
    return std::nullopt;
}

// A stored ratio is returned as it is (10/2500 stays 10/2500, and exposureText reduces it later).
// Only when neither tag holds a positive ratio is a value derived from the APEX shutter speed.
std::optional<Rational> exposureOf(const Exiv2::ExifData& exif)
{
    for (const char* key : {"Exif.Photo.ExposureTime", "Exif.Image.ExposureTime"})
        if (const Exiv2::Exifdatum* datum = findExif(exif, key))
            if (const auto ratio = ratioAt(*datum); ratio && ratio->numerator > 0 && ratio->denominator > 0)
                return Rational{ratio->numerator, ratio->denominator};
    // APEX shutter speed: t = 2^-v.
    if (const Exiv2::Exifdatum* datum = findExif(exif, "Exif.Photo.ShutterSpeedValue"))
        if (const auto apex = numberAt(*datum); apex && std::isfinite(*apex) && std::abs(*apex) < 30) {
            // For example, v = 8 gives 2^-8, returned as 1/256; v = -1 gives 2 s, returned as
            // 20/10.
            const double seconds = std::pow(2.0, -*apex);
            // Below one second the result is a unit fraction. From one second upward it is kept in
            // tenths, so 1.3 s is not rounded to 1/1.
            if (seconds < 1.0)
                return Rational{1, qint64(std::llround(1.0 / seconds))};
            return Rational{qint64(std::llround(seconds * 10)), 10};
        }
    return std::nullopt;
}

std::optional<double> fNumberOf(const Exiv2::ExifData& exif)
{
    if (const auto f = firstNumber(exif, {"Exif.Photo.FNumber", "Exif.Image.FNumber"}))
        return f;
    // APEX aperture: N = 2^(v/2).
    if (const Exiv2::Exifdatum* datum = findExif(exif, "Exif.Photo.ApertureValue"))
        if (const auto apex = numberAt(*datum); apex && std::isfinite(*apex) && *apex >= 0 && *apex < 40)
            return std::round(std::pow(2.0, *apex / 2.0) * 10.0) / 10.0;
    return std::nullopt;
}

std::optional<int> isoOf(const Exiv2::ExifData& exif)
{
    // The tags are tried in this order. The first one holding 1 to 65534 wins; zero and unreadable
    // values are skipped as well.
    for (const char* key : {"Exif.Photo.ISOSpeedRatings", "Exif.Image.ISOSpeedRatings", "Exif.Photo.RecommendedExposureIndex",
                            "Exif.Photo.ISOSpeed"})
        if (const Exiv2::Exifdatum* datum = findExif(exif, key))
            // 65535 means "too high for this field": a later tag may hold the real value.
            if (const auto value = integerAt(*datum); value && *value > 0 && *value < 65535)
                return int(*value);
    return std::nullopt;
}

// The sample precision of a JPEG's frame header (8, or 12 for rare 12-bit
// files), from the head of the bytes Exiv2 was given.
std::optional<int> jpegPrecision(Exiv2::BasicIo& io)
{
    // The io must open before it can be mapped. After that, the loop only breaks or continues, so
    // munmap and close run on every path, including when mmap gave nothing.
    if (io.open() != 0)
        return std::nullopt;
    const Exiv2::byte* data = io.mmap();
    std::optional<int> precision;
    if (data)
        for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(io.size()))) {
            if (!plat::isJpegFrameMarker(s.marker))
                continue;
            if (s.length >= 1)
                precision = int(data[s.payload]);
            break;
        }
    io.munmap();
    io.close();
    return precision;
}

std::optional<int> bitsOf(const Exiv2::ExifData& exif, Exiv2::Image& image)
{
    // A JPEG is answered from its frame header alone, even when its EXIF records BitsPerSample.
    if (image.mimeType() == "image/jpeg")
        return jpegPrecision(image.io());
    if (const Exiv2::Exifdatum* datum = findExif(exif, "Exif.Image.BitsPerSample")) {
        qint64 deepest = 0;
        // Takes the deepest channel: "16 16 16" gives 16, and "8 8 8 16" gives 16. Unreadable
        // components count as 0, and a result outside 1 to 64 gives nothing.
        for (long n = 0; n < datum->count(); ++n)
            deepest = std::max(deepest, integerAt(*datum, n).value_or(0));
        if (deepest > 0 && deepest <= 64)
            return int(deepest);
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> parseExifDateTime(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{4})[:\\-](\\d{2})[:\\-](\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})"));
    // Only the leading date and time are matched; anything after the seconds (subseconds, an
    // offset) is ignored.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // "0000:00:00 00:00:00" matches the pattern, but month 0 makes the QDate invalid, so zeros
    // give nothing.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

namespace internal {

CaptureData captureFrom(Exiv2::Image& image)
{
    const Exiv2::ExifData& exif = image.exifData();
    const Exiv2::ByteOrder order = image.byteOrder();
    CaptureData data;
    data.make = exifText(exif, "Exif.Image.Make", order);
    data.model = exifText(exif, "Exif.Image.Model", order);
    data.lens = exifText(exif, "Exif.Photo.LensModel", order);
    data.fNumber = fNumberOf(exif);
    data.exposureTime = exposureOf(exif);
    data.iso = isoOf(exif);
    data.focalLength = firstNumber(exif, {"Exif.Photo.FocalLength", "Exif.Image.FocalLength"});
    data.originalDateTimeText = exifText(exif, "Exif.Photo.DateTimeOriginal", order);
    data.originalDateTime = parseExifDateTime(data.originalDateTimeText);
    data.exifPixelSize = sizeFromExif(exif, "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension");
    // The size Exiv2 reads from the picture's header is preferred. The EXIF ImageWidth and
    // ImageLength are used only when the header gives no positive size.
    if (image.pixelWidth() > 0 && image.pixelHeight() > 0)
        data.imageSize = QSize(image.pixelWidth(), image.pixelHeight());
    else
        data.imageSize = sizeFromExif(exif, "Exif.Image.ImageWidth", "Exif.Image.ImageLength");
    data.bitsPerSample = bitsOf(exif, image);
    return data;
}

} // namespace internal

std::optional<CaptureData> readCapture(const QString& path)
{
    return guardedRead(path, "capture data", [&](Exiv2::Image& image) -> std::optional<CaptureData> {
        // A file without EXIF gives nothing, rather than a CaptureData of empty fields, even when
        // its header has a size.
        if (image.exifData().empty())
            return std::nullopt;
        return internal::captureFrom(image);
    });
}

QString fNumberText(double fNumber)
{
    return QStringLiteral("f/") + oneDecimal(fNumber);
}

QString exposureText(const Rational& exposure)
{
    if (exposure.numerator <= 0 || exposure.denominator <= 0)
        return {};
    const double seconds = exposure.value();
    // The 0.00001 margin lets exactly 1/4 s, and values a rounding error above it, still show as a
    // fraction.
    if (seconds < 0.25001) {
        const qint64 divisor = std::gcd(exposure.numerator, exposure.denominator);
        // The ratio is reduced first: 10/2500 has gcd 10 and becomes 1/250, so it shows as "1/250
        // s".
        if (exposure.numerator / divisor == 1)
            return QStringLiteral("1/%1 s").arg(exposure.denominator / divisor);
        // A ratio that does not reduce to numerator 1 shows its rounded reciprocal: 3/1000 gives
        // 1000/3 ≈ 333, so "1/333 s".
        return QStringLiteral("1/%1 s").arg(std::llround(1.0 / seconds));
    }
    // 13/10 gives "1.3 s", and 20/10 gives "2 s".
    return oneDecimal(seconds) + QStringLiteral(" s");
}

QString focalLengthText(double millimetres)
{
    return oneDecimal(millimetres) + QStringLiteral(" mm");
}

QString dateTimeText(const QDateTime& reading)
{
    return reading.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace meta
