/*
 * Lists every EXIF datum of a photo with its key, names, tag number, type, component count and
 * readable value, in the order Exiv2 holds them. guardedRead opens the file and returns nothing
 * for files it cannot read, so a readable file with no EXIF gives an empty list.
 */
#include "platform/metadata/exif_list.h"

#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/image_access.h"

namespace meta {

using namespace internal;

std::optional<QList<ExifEntry>> readExifList(const QString& path)
{
    return guardedRead(path, "EXIF list", [&](Exiv2::Image& image) -> std::optional<QList<ExifEntry>> {
        const Exiv2::ExifData& exif = image.exifData();
        const Exiv2::ByteOrder order = image.byteOrder();
        QList<ExifEntry> entries;
        // Reserved once, since every datum becomes exactly one entry.
        entries.reserve(qsizetype(exif.count()));
        for (const Exiv2::Exifdatum& datum : exif) {
            ExifEntry entry;
            entry.key = QString::fromStdString(datum.key());
            entry.group = QString::fromStdString(datum.groupName());
            entry.tagName = QString::fromStdString(datum.tagName());
            entry.label = QString::fromStdString(datum.tagLabel());
            entry.tagId = datum.tag();
            entry.typeName = QString::fromLatin1(datum.typeName() ? datum.typeName() : "");
            entry.count = datum.count();
            try {
                // If the value cannot be shown, value stays empty while the entry's other fields
                // remain filled.
                entry.value = displayValue(datum, exif, order);
            } catch (const std::exception& error) {
                // One odd value (a maker's note Exiv2 cannot explain) does not hide the rest.
                debugLine(QStringLiteral("metadata: %1 of %2 not shown: %3").arg(entry.key, path, errorText(error)));
            }
            // The entry is appended even when its value failed, so the list keeps one row per
            // datum.
            entries.append(entry);
        }
        return entries;
    });
}

} // namespace meta
