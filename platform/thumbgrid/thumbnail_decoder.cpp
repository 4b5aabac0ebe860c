#include "platform/thumbgrid/thumbnail_decoder.h"

#include "platform/file_kinds.h"
#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/thumbgrid/psd_thumbnail.h"
#include "platform/thumbgrid/raw_thumbnail.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace plat {

namespace {

// The start of a JPEG that holds its header and EXIF block (APP segments,
// tables, frame and scan headers): far more than a camera writes before its
// picture data.
constexpr qint64 kJpegHeadBytes = 256 * 1024;

QImage viaJpegDecoder(const QString& path, QSize box, thumbs::JpegOutcome* outcome)
{
    *outcome = thumbs::JpegOutcome::Unsupported;
    const std::unique_ptr<QFile> file = openRegularQFile(path);
    if (!file)
        return {};
    const qint64 size = file->size();
    if (size <= 0)
        return {};
    if (size > thumbs::kLongestThumbnailRead) {
        *outcome = thumbs::JpegOutcome::TooLarge;
        return {};
    }
    // Read, not mapped: a file another program truncates under a mapping
    // would kill the whole program with SIGBUS. The copy costs far less than the decode.
    // Its head tells what the pixels take, so that the file and the pixels
    // are asked for at once; a header past the head (or none) asks for the most.
    QByteArray bytes = file->read(std::min(size, kJpegHeadBytes));
    const auto planOf = [&bytes, box] {
        return thumbs::planJpegThumbnail(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         std::size_t(bytes.size()), box);
    };
    const thumbs::JpegThumbnailPlan fromHead = planOf();
    if (fromHead.outcome == thumbs::JpegOutcome::TooLarge) {
        *outcome = thumbs::JpegOutcome::TooLarge;
        return {};
    }
    const qint64 pixels = fromHead.outcome == thumbs::JpegOutcome::Decoded ? fromHead.bytes
                                                                            : thumbs::largestJpegThumbnailBytes(box);
    thumbs::DecodeHold hold(size + pixels);
    if (bytes.size() < size) {
        const qint64 head = bytes.size();
        bytes.resize(size);
        const qint64 rest = file->read(bytes.data() + head, size - head);
        bytes.resize(head + std::max<qint64>(0, rest));
    }
    // The whole file says again (another program may have changed it since its head was read).
    const thumbs::JpegThumbnailPlan plan = planOf();
    if (plan.outcome != thumbs::JpegOutcome::Decoded) {
        *outcome = plan.outcome;
        return {};
    }
    if (plan.bytes > pixels) {
        *outcome = thumbs::JpegOutcome::TooLarge; // not what was asked for: shown next time it is read
        return {};
    }
    hold.shrinkTo(size + plan.bytes);
    return thumbs::decodePlannedJpegThumbnail(plan, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                              std::size_t(bytes.size()), box, outcome);
}

// Bytes a pixel of this format takes (a 16-bit TIFF reads as 8).
int bytesPerPixel(QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return depth <= 0 ? 4 : std::max(1, (depth + 7) / 8);
}

QImage viaQtReader(const QString& path, QSize box, const QByteArray& format = {})
{
    // Opened here, not by Qt: Qt would open a named pipe and wait on it.
    const std::unique_ptr<QFile> file = openRegularQFile(path);
    if (!file)
        return {};
    QImageReader reader(file.get(), format);
    // Qt's readers refuse a picture above this on their own; it is set here
    // so that it stays the program's limit whatever Qt's default becomes.
    reader.setAllocationLimit(int(thumbs::kMaxDecodeBytes / (1024 * 1024)));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    qint64 bytes = thumbs::kMaxDecodeBytes; // a picture that does not tell its size may take the most
    if (stored.isValid()) {
        // The scaled size applies before the orientation is undone.
        const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize storedBox = swaps ? box.transposed() : box;
        const QSize target = thumbs::fittedSize(stored, storedBox);
        if (qint64(stored.width()) * stored.height() > thumbs::kMaxClaimedPixels)
            return {};
        const bool scales = reader.supportsOption(QImageIOHandler::ScaledSize);
        if (!target.isEmpty() && target != stored)
            reader.setScaledSize(target);
        // A reader that scales while it decodes fills no more than the box
        // (PNG reads row by row), or at least an eighth of each side (JPEG,
        // by DCT scaling); the others fill the whole picture first.
        const bool byDct = reader.format() == "jpeg" || reader.format() == "jpg";
        const QSize filled = !scales || target.isEmpty() ? stored
            : byDct ? QSize(std::max(target.width(), (stored.width() + 7) / 8), std::max(target.height(), (stored.height() + 7) / 8))
                    : target;
        bytes = thumbs::bufferBytes(filled.width(), filled.height(), bytesPerPixel(reader.imageFormat()));
        if (bytes > thumbs::kMaxDecodeBytes)
            return {};
    }
    const thumbs::DecodeHold hold(bytes);
    const QImage img = reader.read();
    return img.isNull() ? QImage() : thumbs::scaleToFit(img, box);
}

bool qtHasFormat(const QByteArray& format)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(format);
}

QImage decodeThumbnail(const QString& path, QSize box)
{
    switch (fileKind(path)) {
    case FileKind::Jpeg: {
        thumbs::JpegOutcome outcome;
        QImage img = viaJpegDecoder(path, box, &outcome);
        // CMYK and odd JPEGs that libjpeg-turbo refuses still have Qt's
        // decoder; one too large for the limits has none.
        return outcome == thumbs::JpegOutcome::Unsupported ? viaQtReader(path, box) : img;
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
    if (isJpegFile(path)) {
        thumbs::JpegOutcome outcome;
        QImage img = viaJpegDecoder(path, box, &outcome);
        if (outcome != thumbs::JpegOutcome::Unsupported)
            return img;
    }
    return viaQtReader(path, box);
}

} // namespace

QImage loadThumbnail(const QString& path, QSize box)
{
    if (path.isEmpty() || box.isEmpty())
        return {};
    // A decoder that fails by throwing (no memory for a damaged file's
    // claims) makes the photo unreadable, never ends the worker thread.
    try {
        return decodeThumbnail(path, box);
    } catch (...) {
        return {};
    }
}

} // namespace plat
