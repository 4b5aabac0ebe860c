#include "platform/thumbgrid/jpeg_thumbnail.h"

#include "platform/exif_orientation.h"
#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/turbojpeg_support.h"

#include <turbojpeg.h>

namespace plat::thumbs {

QImage decodeJpegThumbnail(const unsigned char* data, std::size_t size, QSize box, int orientation, JpegOutcome* outcome)
{
    JpegOutcome unused;
    JpegOutcome& result = outcome ? *outcome : unused;
    result = JpegOutcome::Unsupported;
    if (!data || size < 4 || box.isEmpty())
        return {};
    const std::optional<JpegHeader> header = readJpegHeader(data, size);
    if (!header)
        return {};
    tjhandle tj = threadDecompressor();
    unsigned char* src = const_cast<unsigned char*>(data);  // turbojpeg 2.1 takes a non-const pointer
    const auto [width, height, subsamp, colorspace] = *header;
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || width <= 0 || height <= 0)
        return {};

    if (orientation == kOrientationFromExif)
        orientation = exifOrientationFromBytes(data, size);
    // The box applies to the upright picture; work in stored orientation here.
    const QSize storedBox = swapsAxes(orientation) ? box.transposed() : box;
    const QSize target = fittedSize({width, height}, storedBox);
    const QSize scaled = coveringScaledSize({width, height}, target);
    const qint64 bytes = bufferBytes(scaled.width(), scaled.height(), 4);
    if (qint64(scaled.width()) * scaled.height() > maxScaledJpegPixels(box) || bytes > kMaxDecodeBytes
        || qint64(width) * height > kMaxClaimedPixels) {
        result = JpegOutcome::TooLarge;
        return {};
    }
    const DecodeHold hold(bytes);

    QImage image(scaled, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (tjDecompress2(tj, src, static_cast<unsigned long>(size), image.bits(), scaled.width(),
                      int(image.bytesPerLine()), scaled.height(), rgb32PixelFormat(),
                      TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
        // A warning (e.g. truncated data) still leaves a usable picture.
        if (tjGetErrorCode(tj) != TJERR_WARNING)
            return {};
    }
    result = JpegOutcome::Decoded;
    return applyOrientation(scaleToFit(image, storedBox), orientation);
}

} // namespace plat::thumbs
