#include "platform/thumbgrid/jpeg_thumbnail.h"

#include "platform/exif_orientation.h"
#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/turbojpeg_support.h"

#include <turbojpeg.h>

#include <algorithm>

namespace plat::thumbs {

JpegThumbnailPlan planJpegThumbnail(const unsigned char* data, std::size_t size, QSize box, int orientation)
{
    JpegThumbnailPlan plan;
    if (!data || size < 4 || box.isEmpty())
        return plan;
    const std::optional<JpegHeader> header = readJpegHeader(data, size);
    if (!header)
        return plan;
    const auto [width, height, subsamp, colorspace] = *header;
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || width <= 0 || height <= 0)
        return plan;

    plan.orientation = orientation == kOrientationFromExif ? exifOrientationFromBytes(data, size) : orientation;
    // The box applies to the upright picture; work in stored orientation here.
    const QSize storedBox = swapsAxes(plan.orientation) ? box.transposed() : box;
    const QSize target = fittedSize({width, height}, storedBox);
    plan.scaled = coveringScaledSize({width, height}, target);
    plan.bytes = bufferBytes(plan.scaled.width(), plan.scaled.height(), 4);
    if (qint64(plan.scaled.width()) * plan.scaled.height() > maxScaledJpegPixels(box) || plan.bytes > kMaxDecodeBytes
        || qint64(width) * height > kMaxClaimedPixels) {
        plan.outcome = JpegOutcome::TooLarge;
        plan.bytes = 0;
        return plan;
    }
    plan.outcome = JpegOutcome::Decoded;
    return plan;
}

qint64 largestJpegThumbnailBytes(QSize box)
{
    return std::min(kMaxDecodeBytes, bufferBytes(maxScaledJpegPixels(box), 1, 4));
}

QImage decodePlannedJpegThumbnail(const JpegThumbnailPlan& plan, const unsigned char* data, std::size_t size,
                                  QSize box, JpegOutcome* outcome)
{
    JpegOutcome unused;
    JpegOutcome& result = outcome ? *outcome : unused;
    result = plan.outcome;
    if (plan.outcome != JpegOutcome::Decoded || !data)
        return {};
    result = JpegOutcome::Unsupported;
    QImage image(plan.scaled, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    tjhandle tj = threadDecompressor();
    unsigned char* src = const_cast<unsigned char*>(data); // turbojpeg 2.1 takes a non-const pointer
    if (tjDecompress2(tj, src, static_cast<unsigned long>(size), image.bits(), plan.scaled.width(),
                      int(image.bytesPerLine()), plan.scaled.height(), rgb32PixelFormat(),
                      TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
        // A warning (e.g. truncated data) still leaves a usable picture.
        if (tjGetErrorCode(tj) != TJERR_WARNING)
            return {};
    }
    result = JpegOutcome::Decoded;
    const QSize storedBox = swapsAxes(plan.orientation) ? box.transposed() : box;
    return applyOrientation(scaleToFit(image, storedBox), plan.orientation);
}

QImage decodeJpegThumbnail(const unsigned char* data, std::size_t size, QSize box, int orientation, JpegOutcome* outcome)
{
    const JpegThumbnailPlan plan = planJpegThumbnail(data, size, box, orientation);
    if (outcome)
        *outcome = plan.outcome;
    if (plan.outcome != JpegOutcome::Decoded)
        return {};
    const DecodeHold hold(plan.bytes);
    return decodePlannedJpegThumbnail(plan, data, size, box, outcome);
}

} // namespace plat::thumbs
