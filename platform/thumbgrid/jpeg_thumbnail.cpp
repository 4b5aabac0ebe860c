#include "platform/thumbgrid/jpeg_thumbnail.h"

#include "platform/exif_orientation.h"
#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/image_fit.h"

#include <QSysInfo>

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace plat::thumbs {

namespace {

struct TjHandleDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

// One decompressor per thread: creating one per image costs more than a
// small thumbnail decode.
tjhandle threadDecompressor()
{
    thread_local std::unique_ptr<void, TjHandleDeleter> handle(tjInitDecompress());
    return handle.get();
}

// Scaling factors libjpeg-turbo offers, smallest first, only those <= 1.
const std::vector<tjscalingfactor>& downscaleFactors()
{
    static const std::vector<tjscalingfactor> factors = [] {
        int n = 0;
        const tjscalingfactor* all = tjGetScalingFactors(&n);
        std::vector<tjscalingfactor> out;
        for (int i = 0; i < n; ++i)
            if (all[i].num <= all[i].denom)
                out.push_back(all[i]);
        std::sort(out.begin(), out.end(), [](const tjscalingfactor& a, const tjscalingfactor& b) {
            return a.num * b.denom < b.num * a.denom;
        });
        return out;
    }();
    return factors;
}

// The smallest scaled size of a w x h image that is at least `need` both ways.
QSize coveringScaledSize(int w, int h, QSize need)
{
    for (const tjscalingfactor& f : downscaleFactors()) {
        const int sw = TJSCALED(w, f), sh = TJSCALED(h, f);
        if (sw >= need.width() && sh >= need.height())
            return {sw, sh};
    }
    return {w, h};
}

} // namespace

QImage decodeJpegThumbnail(const unsigned char* data, std::size_t size, QSize box, int orientation, JpegOutcome* outcome)
{
    JpegOutcome unused;
    JpegOutcome& result = outcome ? *outcome : unused;
    result = JpegOutcome::Unsupported;
    if (!data || size < 4 || box.isEmpty())
        return {};
    tjhandle tj = threadDecompressor();
    if (!tj)
        return {};
    unsigned char* src = const_cast<unsigned char*>(data);  // turbojpeg 2.1 takes a non-const pointer
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, src, static_cast<unsigned long>(size), &width, &height, &subsamp, &colorspace) != 0)
        return {};
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || width <= 0 || height <= 0)
        return {};

    if (orientation == kOrientationFromExif)
        orientation = exifOrientationFromBytes(data, size);
    // The box applies to the upright picture; work in stored orientation here.
    const QSize storedBox = swapsAxes(orientation) ? box.transposed() : box;
    const QSize target = fittedSize({width, height}, storedBox);
    const QSize scaled = coveringScaledSize(width, height, target);
    const qint64 bytes = bufferBytes(scaled.width(), scaled.height(), 4);
    if (qint64(scaled.width()) * scaled.height() > maxScaledJpegPixels(box) || bytes > kMaxDecodeBytes
        || qint64(width) * height > kMaxClaimedPixels) {
        result = JpegOutcome::TooLarge;
        return {};
    }
    const DecodeHold hold(bytes);

    const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    QImage image(scaled, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (tjDecompress2(tj, src, static_cast<unsigned long>(size), image.bits(), scaled.width(),
                      int(image.bytesPerLine()), scaled.height(), format,
                      TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
        // A warning (e.g. truncated data) still leaves a usable picture.
        if (tjGetErrorCode(tj) != TJERR_WARNING)
            return {};
    }
    result = JpegOutcome::Decoded;
    return applyOrientation(scaleToFit(image, storedBox), orientation);
}

} // namespace plat::thumbs
