/*
 * Reads and writes the print resolution and the EXIF pixel dimensions through the shared
 * guardedRead and rewriteFile helpers. Resolution writes are limited to JPEG, where a second
 * callback also patches the JFIF density in the file's bytes.
 */
#include "platform/metadata/resolution.h"

#include "platform/metadata/internal/exif_edits.h"
#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/image_access.h"

namespace meta {

using namespace internal;

std::optional<Resolution> readResolution(const QString& path)
{
    return guardedRead(path, "resolution", [](Exiv2::Image& image) -> std::optional<Resolution> {
        const Exiv2::ExifData& exif = image.exifData();
        const Exiv2::Exifdatum* x = findExif(exif, "Exif.Image.XResolution");
        const Exiv2::Exifdatum* y = findExif(exif, "Exif.Image.YResolution");
        // Both axes are required; a file with only one of them is treated as having no resolution.
        if (!x || !y)
            return std::nullopt;
        const double xValue = numberAt(*x).value_or(0);
        const double yValue = numberAt(*y).value_or(0);
        // Written as !(v > 0) so that NaN, zero, negatives and unreadable values (0 from value_or)
        // are all rejected.
        if (!(xValue > 0) || !(yValue > 0))
            return std::nullopt;
        // Inch is the unit unless the unit tag holds 1..3. Example: a unit of 3 replaces it, while
        // a unit of 5 or a missing tag leaves Inch.
        Resolution resolution{xValue, yValue, ResolutionUnit::Inch};
        if (const Exiv2::Exifdatum* unit = findExif(exif, "Exif.Image.ResolutionUnit"))
            if (const auto value = integerAt(*unit); value && *value >= 1 && *value <= 3)
                resolution.unit = ResolutionUnit(*value);
        return resolution;
    });
}

WriteResult writeResolution(const QString& path, const Resolution& resolution)
{
    // Checked before the file is opened, so an invalid value never starts a rewrite.
    if (!validResolution(resolution))
        return failure(WriteStatus::BadValue, QStringLiteral("%1 x %2 is no print resolution")
                                                  .arg(QString::number(resolution.x), QString::number(resolution.y)));
    return rewriteFile(
        path,
        [&](Exiv2::Image& image, WritableKind kind, bool*) -> WriteResult {
            // Every other writable kind is refused with UnsupportedFormat and the
            // kResolutionKeptByEncoder message.
            if (kind != WritableKind::Jpeg)
                return failure(WriteStatus::UnsupportedFormat, kResolutionKeptByEncoder.arg(path));
            applyResolution(image.exifData(), resolution);
            return {};
        },
        [&](QByteArray& bytes, WritableKind kind) {
            // This callback works on the file's bytes and acts only on JPEGs, keeping the JFIF
            // header's density in step with the EXIF values.
            if (kind == WritableKind::Jpeg)
                patchJfifDensity(bytes, resolution);
        });
}

std::optional<QSize> readExifPixelSize(const QString& path)
{
    return guardedRead(path, "pixel size", [](Exiv2::Image& image) -> std::optional<QSize> {
        return sizeFromExif(image.exifData(), "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension");
    });
}

WriteResult writeExifPixelSize(const QString& path, QSize size)
{
    // QSize::isEmpty is true when either side is zero or negative, so 0 x 480 is refused.
    if (size.isEmpty())
        return failure(WriteStatus::BadValue, QStringLiteral("%1 x %2 is no picture size").arg(size.width()).arg(size.height()));
    // Unlike the resolution, the pixel size is written for every kind rewriteFile accepts. The
    // change flag is not set here.
    return rewriteFile(path, [size](Exiv2::Image& image, WritableKind, bool*) -> WriteResult {
        applyPixelSize(image.exifData(), size);
        return {};
    });
}

} // namespace meta
