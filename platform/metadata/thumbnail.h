#pragma once
// The small preview a camera stores in the EXIF block of a photo.
#include <QImage>
#include <QString>

#include <optional>

namespace meta {

// The embedded EXIF thumbnail, decoded as stored (not turned by the
// orientation tag). Reads only the file's metadata, never its picture, so it
// costs about the same for a 24-megapixel photo as for a small one. Nothing
// when the photo has no thumbnail, it cannot be decoded, or the file is
// missing, unreadable or damaged. Safe on any thread.
std::optional<QImage> readExifThumbnail(const QString& path);

} // namespace meta
