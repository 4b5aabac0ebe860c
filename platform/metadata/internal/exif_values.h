#pragma once
// Reading single EXIF values out of Exiv2's containers, exactly and without
// throwing on odd types: rationals as numerator and denominator, texts
// decoded the way photographers' files actually store them.
#include <QSize>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <optional>

namespace meta::internal {

struct Ratio {
    qint64 numerator = 0;
    qint64 denominator = 1;
};

// The datum of key, or null.
const Exiv2::Exifdatum* findExif(const Exiv2::ExifData& exif, const char* key);

// Component n of a rational or integer value; nothing for other types or a
// missing component.
std::optional<Ratio> ratioAt(const Exiv2::Exifdatum& datum, long n = 0);
// The same as a number; nothing for a zero denominator.
std::optional<double> numberAt(const Exiv2::Exifdatum& datum, long n = 0);
std::optional<qint64> integerAt(const Exiv2::Exifdatum& datum, long n = 0);

// widthKey x heightKey as a size; nothing unless both are positive integers.
std::optional<QSize> sizeFromExif(const Exiv2::ExifData& exif, const char* widthKey, const char* heightKey);

// The value's bytes as stored.
QByteArray rawBytes(const Exiv2::Exifdatum& datum);

// A text tag as the photographer wrote it: ASCII fields as UTF-8 or
// Windows-1252, comments after their 8-byte character-set prefix, the
// Windows "XP" tags as UTF-16. Empty for a missing tag.
QString exifText(const Exiv2::ExifData& exif, const char* key, Exiv2::ByteOrder order);

// How the viewer shows any value: the texts above decoded, long binary
// blocks summarised, everything else as Exiv2 interprets it ("F2.8", "1/250 s").
QString displayValue(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif, Exiv2::ByteOrder order);

} // namespace meta::internal
