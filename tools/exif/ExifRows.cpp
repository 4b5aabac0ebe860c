#include "tools/exif/ExifRows.h"

#include "platform/metadata/placeholders.h"

namespace exif_viewer {

QList<ExifRow> exifRows(const QString& path, bool* readable)
{
    const std::optional<meta::ExifPlaceholders> values = path.isEmpty() ? std::nullopt : meta::readExifPlaceholders(path);
    if (readable)
        *readable = values.has_value();
    const meta::ExifPlaceholders none;
    const meta::ExifPlaceholders& from = values ? *values : none;
    QList<ExifRow> rows;
    for (const QString& name : meta::ExifPlaceholders::names())
        rows.append({name, from.value(name)});
    return rows;
}

} // namespace exif_viewer
