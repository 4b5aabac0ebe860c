/*
 * Reads and sets the EXIF orientation through Exiv2, keeping an existing XMP tiff:Orientation in
 * step with the EXIF tag, and hands raw-byte reads to the platform's own parser.
 */
#include "platform/metadata/orientation.h"

#include "platform/exif_orientation.h"
#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/image_access.h"

namespace meta {

using namespace internal;

std::optional<int> readOrientation(const QString& path)
{
    // A missing tag, a value integerAt cannot give, or a number outside 1..8 all read as nothing,
    // the same as no tag.
    return guardedRead(path, "orientation", [](Exiv2::Image& image) -> std::optional<int> {
        const Exiv2::Exifdatum* datum = findExif(image.exifData(), "Exif.Image.Orientation");
        const std::optional<qint64> value = datum ? integerAt(*datum) : std::nullopt;
        if (!value || *value < 1 || *value > 8)
            return std::nullopt;
        return int(*value);
    });
}

WriteResult setOrientation(const QString& path, int orientation)
{
    // The range is checked before the file is opened, so a bad value never starts a rewrite.
    if (orientation < 1 || orientation > 8)
        return failure(WriteStatus::BadValue, QStringLiteral("orientation %1 is not between 1 and 8").arg(orientation));
    return rewriteFile(path, [orientation](Exiv2::Image& image, WritableKind, bool* changed) -> WriteResult {
        Exiv2::ExifData& exif = image.exifData();
        const Exiv2::Exifdatum* current = findExif(exif, "Exif.Image.Orientation");
        Exiv2::XmpData& xmp = image.xmpData();
        const auto xmpCurrent = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        // An equal value stored under a type other than unsigned short still counts as a change,
        // so the tag is rewritten as SHORT; an absent XMP property counts as matching, since none
        // is added.
        const bool exifSame = current && current->typeId() == Exiv2::unsignedShort && integerAt(*current) == orientation;
        const bool xmpSame = xmpCurrent == xmp.end() || xmpCurrent->toString() == std::to_string(orientation);
        if (exifSame && xmpSame) {
            *changed = false;
            return {};
        }
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        if (xmpCurrent != xmp.end()) {
            xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
            // false makes Exiv2 write the edited XMP data instead of the packet as it was read;
            // without it the new value would not reach the file.
            image.writeXmpFromPacket(false);
        }
        return {};
    });
}

int orientationFromBytes(const unsigned char* data, std::size_t size)
{
    return plat::exifOrientationFromBytes(data, size);
}

} // namespace meta
