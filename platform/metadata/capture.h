#pragma once
// The capture data of a photo (camera, exposure, date) as plain values for
// the info panel, the review window and time matching. Display texts are
// built by the helpers below, never by the reader, so nothing depends on the
// user's locale.
#include <QDateTime>
#include <QSize>
#include <QString>

#include <optional>

namespace meta {

struct Rational {
    qint64 numerator = 0;
    qint64 denominator = 1;
    double value() const { return denominator == 0 ? 0.0 : double(numerator) / double(denominator); }
    bool operator==(const Rational&) const = default;
};

struct CaptureData {
    QString make;  // "Canon", trimmed; empty when not recorded
    QString model;
    QString lens;  // the lens model where the camera records one
    std::optional<double> fNumber;        // 2.8
    std::optional<Rational> exposureTime; // seconds, as stored (1/250, 10/2500, 30/1)
    std::optional<int> iso;
    std::optional<double> focalLength;    // millimetres, as on the lens (not 35 mm equivalent)
    // DateTimeOriginal: the camera's clock reading, seconds and midnight kept.
    // Cameras record no time zone, so the reading is carried as Qt::UTC only
    // to keep daylight-saving rules from shifting it: format and compare it,
    // never convert it. Nothing when the tag is missing or not a valid date.
    std::optional<QDateTime> originalDateTime;
    QString originalDateTimeText;         // the tag as stored ("2024:05:17 14:03:22"), even when unparsable
    std::optional<QSize> exifPixelSize;   // PixelXDimension x PixelYDimension
    std::optional<QSize> imageSize;       // the picture's own size from its header
    std::optional<int> bitsPerSample;     // 8 for ordinary JPEG, 16 for deep TIFF; nothing when unknown
};

// The capture data of the photo at path. Nothing when the file is missing,
// unreadable, damaged or has no EXIF block at all.
std::optional<CaptureData> readCapture(const QString& path);

// "f/2.8", "f/8" (one decimal at most).
QString fNumberText(double fNumber);
// "1/250 s" below a quarter second, "0.5 s", "2 s", "1.3 s" above it.
QString exposureText(const Rational& exposure);
// "50 mm", "5.8 mm".
QString focalLengthText(double millimetres);
// "2024-05-17 14:03:22", independent of the locale.
QString dateTimeText(const QDateTime& reading);

// An EXIF date-time text ("YYYY:MM:DD HH:MM:SS"; dashes accepted in the
// date) as a clock reading in Qt::UTC (see CaptureData::originalDateTime).
// Nothing for blanks, zeros or impossible dates.
std::optional<QDateTime> parseExifDateTime(const QString& text);

} // namespace meta
