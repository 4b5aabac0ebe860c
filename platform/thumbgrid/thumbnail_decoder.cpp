#include "platform/thumbgrid/thumbnail_decoder.h"

#include "platform/file_kinds.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/thumbgrid/psd_thumbnail.h"
#include "platform/thumbgrid/raw_thumbnail.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace plat {

namespace {

QImage viaJpegDecoder(const QString& path, QSize box)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size <= 0)
        return {};
    // Read, not mapped: a file another program truncates under a mapping
    // would kill the whole program with SIGBUS. The copy costs far less than the decode.
    const QByteArray bytes = file.readAll();
    return thumbs::decodeJpegThumbnail(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       std::size_t(bytes.size()), box);
}

QImage viaQtReader(const QString& path, QSize box, const QByteArray& format = {})
{
    QImageReader reader(path, format);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // The scaled size applies before the orientation is undone.
        const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize storedBox = swaps ? box.transposed() : box;
        const QSize target = thumbs::fittedSize(stored, storedBox);
        if (!target.isEmpty() && target != stored)
            reader.setScaledSize(target);
    }
    const QImage img = reader.read();
    return img.isNull() ? QImage() : thumbs::scaleToFit(img, box);
}

bool qtHasFormat(const QByteArray& format)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(format);
}

bool startsLikeJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(3);
    return head.size() == 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

} // namespace

QImage loadThumbnail(const QString& path, QSize box)
{
    if (path.isEmpty() || box.isEmpty())
        return {};
    switch (fileKind(path)) {
    case FileKind::Jpeg: {
        QImage img = viaJpegDecoder(path, box);
        // CMYK and odd JPEGs that libjpeg-turbo refuses still have Qt's decoder.
        return img.isNull() ? viaQtReader(path, box) : img;
    }
    case FileKind::Psd: {
        if (qtHasFormat("psd")) {
            QImage img = viaQtReader(path, box, "psd");
            if (!img.isNull())
                return img;
        }
        return thumbs::decodePsdThumbnail(path, box);
    }
    case FileKind::Raw:
        return thumbs::decodeRawPreview(path, box);
    case FileKind::Tiff:
    case FileKind::Other:
        break;
    }
    if (startsLikeJpeg(path)) {
        QImage img = viaJpegDecoder(path, box);
        if (!img.isNull())
            return img;
    }
    return viaQtReader(path, box);
}

} // namespace plat
