#include "tools/review/ReviewFrame.h"

#include <QFileInfo>

namespace review {

ReviewFrame loadReviewFrame(const QString& path, QSize box)
{
    ReviewFrame frame;
    frame.path = path;
    frame.box = box;
    const QFileInfo info(path);
    if (!info.exists())
        return frame;
    frame.fileSize = info.size();
    // A pipe, a folder or a device under a photo's name is not read at all.
    if (!info.isFile())
        return frame;
    frame.photo = decodeForReview(path, box);
    frame.exif = meta::readExifPlaceholders(path);
    if (frame.exif)
        frame.hasGps = !frame.exif->value(QStringLiteral("%EXIF-GPS-Latitude%")).isEmpty()
                       && !frame.exif->value(QStringLiteral("%EXIF-GPS-Longitude%")).isEmpty();
    return frame;
}

} // namespace review
