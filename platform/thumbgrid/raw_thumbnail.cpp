#include "platform/thumbgrid/raw_thumbnail.h"

#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/raw_stream.h"

#include <libraw/libraw.h>

#include <memory>

namespace plat::thumbs {

int orientationFromLibRawFlip(int flip)
{
    // LibRaw stores EXIF orientation 1..8 as flip 0,1,3,2,4,6,7,5.
    switch (flip) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    case 5: return 8;
    case 6: return 6;
    case 7: return 7;
    default: return 1;
    }
}

namespace {

struct MemImageDeleter {
    void operator()(libraw_processed_image_t* img) const { LibRaw::dcraw_clear_mem(img); }
};

} // namespace

QImage decodeRawPreview(const QString& path, QSize box)
{
    if (box.isEmpty())
        return {};
    qint64 fileSize = 0;
    const std::unique_ptr<RawStream> stream = openRawStream(path, nullptr, &fileSize);
    if (!stream)
        return {};
    // LibRaw keeps large tables inline; keep it off the (thread pool's) stack.
    // Made after the stream, so that it is gone before the stream closes.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (raw->open_datastream(stream.get()) != LIBRAW_SUCCESS)
        return {};
    // The preview's size comes from the file's own claims: a preview longer
    // than the file (or than a thumbnail reads), or a bitmap past the decode
    // limit, is not read at all.
    const libraw_thumbnail_t& claimed = raw->imgdata.thumbnail;
    if (qint64(claimed.tlength) > fileSize || qint64(claimed.tlength) > kLongestThumbnailRead)
        return {};
    const bool bitmap = claimed.tformat == LIBRAW_THUMBNAIL_BITMAP;
    if (bitmap && bufferBytes(claimed.twidth, claimed.theight, 3) > kMaxDecodeBytes)
        return {};
    // Unpacked, then copied once more into the image LibRaw hands out; a JPEG
    // preview's pixels besides, as many as the box may take until its header
    // tells how many (one share for the whole decode).
    const qint64 unpacked = 2 * qint64(claimed.tlength);
    DecodeHold hold(unpacked + (bitmap ? 0 : largestJpegThumbnailBytes(box)));
    if (raw->unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    int err = 0;
    std::unique_ptr<libraw_processed_image_t, MemImageDeleter> thumb(raw->dcraw_make_mem_thumb(&err));
    if (!thumb || err != LIBRAW_SUCCESS)
        return {};

    const int orientation = orientationFromLibRawFlip(raw->imgdata.sizes.flip);
    if (thumb->type == LIBRAW_IMAGE_JPEG) {
        // The preview's own EXIF (if any) describes the preview, not the shot:
        // the RAW's orientation decides.
        const JpegThumbnailPlan plan = planJpegThumbnail(thumb->data, thumb->data_size, box, orientation);
        if (plan.outcome != JpegOutcome::Decoded || unpacked + plan.bytes > hold.bytes())
            return {};
        hold.shrinkTo(unpacked + plan.bytes);
        return decodePlannedJpegThumbnail(plan, thumb->data, thumb->data_size, box);
    }

    if (thumb->type == LIBRAW_IMAGE_BITMAP && thumb->colors == 3 && thumb->bits == 8 && thumb->width > 0
        && thumb->height > 0 && thumb->data_size >= unsigned(thumb->width) * thumb->height * 3u) {
        const QImage view(thumb->data, thumb->width, thumb->height, thumb->width * 3, QImage::Format_RGB888);
        const QSize storedBox = swapsAxes(orientation) ? box.transposed() : box;
        return applyOrientation(scaleToFit(view, storedBox), orientation);  // scaleToFit copies
    }
    return {};
}

} // namespace plat::thumbs
