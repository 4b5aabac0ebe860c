#include "platform/metadata/thumbnail.h"

#include "platform/metadata/internal/image_access.h"

namespace meta {

using namespace internal;

std::optional<QImage> readExifThumbnail(const QString& path)
{
    return guardedRead(path, "EXIF thumbnail", [](Exiv2::Image& image) -> std::optional<QImage> {
        const Exiv2::ExifThumbC thumb(image.exifData());
        const Exiv2::DataBuf data = thumb.copy();
        if (data.size_ <= 0)
            return std::nullopt;
        QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(data.pData_), int(data.size_));
        if (decoded.isNull())
            return std::nullopt;
        return decoded;
    });
}

} // namespace meta
