#pragma once
// Print resolution (EXIF XResolution, YResolution, ResolutionUnit) and the
// pixel size the EXIF block states (PixelXDimension, PixelYDimension).
#include "platform/metadata/result.h"

#include <QSize>
#include <QString>

#include <optional>

namespace meta {

// The values of the EXIF ResolutionUnit tag.
enum class ResolutionUnit { None = 1, Inch = 2, Centimetre = 3 };

struct Resolution {
    double x = 72;
    double y = 72;
    ResolutionUnit unit = ResolutionUnit::Inch;
    bool operator==(const Resolution&) const = default;
};

// The EXIF resolution. A missing unit reads as inches (the EXIF default).
// Nothing when either value is missing or not positive, or the file is
// missing, unreadable or damaged.
std::optional<Resolution> readResolution(const QString& path);

// Sets the EXIF resolution of a JPEG in place, and the density of its JFIF
// header (where it has one) to the same values, so every reader sees one
// resolution. BadValue for values that are not positive and finite, or above
// 1000000. UnsupportedFormat for anything but JPEG: a TIFF or PNG holds its
// resolution in its picture data (set QImage::setDotsPerMeterX/Y before
// encoding it).
WriteResult writeResolution(const QString& path, const Resolution& resolution);

// The same for a JPEG held in memory (an export's copy before it is written).
// Where the EXIF block already holds the three tags, their values are
// changed where they lie, so every other byte stays as it was; otherwise the
// EXIF block is rebuilt with them. The JFIF density follows where there is a
// JFIF header. `jpeg` is changed only on success. BadValue as above;
// UnsupportedFormat when the data is no JPEG; Damaged when its metadata
// cannot be read.
WriteResult setJpegResolution(QByteArray& jpeg, const Resolution& resolution);

// PixelXDimension x PixelYDimension; nothing when either is missing.
std::optional<QSize> readExifPixelSize(const QString& path);

// Sets PixelXDimension and PixelYDimension in place. BadValue for an empty size.
WriteResult writeExifPixelSize(const QString& path, QSize size);

} // namespace meta
