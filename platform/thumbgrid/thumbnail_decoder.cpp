#include "platform/thumbgrid/thumbnail_decoder.h"

#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/thumbgrid/psd_thumbnail.h"
#include "platform/thumbgrid/raw_thumbnail.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace plat {

namespace {

enum class Route { Jpeg, Psd, Raw, Other };

Route routeFor(const QString& path)
{
    static const QSet<QString> jpeg{"jpg", "jpeg", "jpe", "jfif"};
    static const QSet<QString> psd{"psd", "psb"};
    // Camera formats LibRaw reads; their previews are the only thing we decode.
    static const QSet<QString> raw{"3fr", "ari", "arw", "bay", "bmq", "cap", "cine", "cr2", "cr3", "crw", "cs1",
                                   "dc2", "dcr", "dng", "drf", "dsc", "erf", "fff", "ia",  "iiq", "k25", "kc2",
                                   "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf", "pef", "ptx", "pxn",
                                   "qtk", "raf", "raw", "rdc", "rw2", "rwl", "rwz", "sr2", "srf", "srw", "sti",
                                   "x3f"};
    const QString ext = QFileInfo(path).suffix().toLower();
    if (jpeg.contains(ext))
        return Route::Jpeg;
    if (psd.contains(ext))
        return Route::Psd;
    if (raw.contains(ext))
        return Route::Raw;
    return Route::Other;
}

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
    switch (routeFor(path)) {
    case Route::Jpeg: {
        QImage img = viaJpegDecoder(path, box);
        // CMYK and odd JPEGs that libjpeg-turbo refuses still have Qt's decoder.
        return img.isNull() ? viaQtReader(path, box) : img;
    }
    case Route::Psd: {
        if (qtHasFormat("psd")) {
            QImage img = viaQtReader(path, box, "psd");
            if (!img.isNull())
                return img;
        }
        return thumbs::decodePsdThumbnail(path, box);
    }
    case Route::Raw:
        return thumbs::decodeRawPreview(path, box);
    case Route::Other:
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
