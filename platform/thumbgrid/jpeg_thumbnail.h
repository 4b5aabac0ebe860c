#pragma once
// JPEG thumbnails through libjpeg-turbo's DCT scaling.
#include <QImage>
#include <QSize>

#include <cstddef>

namespace plat::thumbs {

// Orientation to take from the JPEG's own EXIF block.
inline constexpr int kOrientationFromExif = -1;

// How a JPEG decode ended.
enum class JpegOutcome {
    Decoded,
    Unsupported, // damaged data, CMYK...: another decoder may try
    TooLarge,    // even the smallest scale would pass the decode limits: no decoder should try
};

// Decodes the JPEG in data[0, size) straight to the smallest DCT scale that
// still covers `box`, then scales it to fit and turns it upright by
// `orientation` (1-8, or the file's own tag). Null for anything libjpeg-turbo
// cannot turn into RGB (damaged data, CMYK), and for a picture whose scaled
// decode would pass the limits of decode_budget.h (its header may claim any size).
// Takes its pixels' share of the decode budget itself: for a caller that
// holds none.
QImage decodeJpegThumbnail(const unsigned char* data, std::size_t size, QSize box,
                           int orientation = kOrientationFromExif, JpegOutcome* outcome = nullptr);

// For a caller that holds one share of the budget for its whole decode (the
// file it read and the pixels): what the decode will take, read from the
// JPEG's header and EXIF block alone, so `data` may be only the start of the
// file. `outcome` Decoded means it can be decoded so.
struct JpegThumbnailPlan {
    JpegOutcome outcome = JpegOutcome::Unsupported;
    int orientation = 1; // upright by this (1-8)
    QSize scaled;        // the DCT scale libjpeg-turbo decodes to
    qint64 bytes = 0;    // its pixels
};
JpegThumbnailPlan planJpegThumbnail(const unsigned char* data, std::size_t size, QSize box,
                                    int orientation = kOrientationFromExif);

// The most the pixels of any JPEG thumbnail for `box` may take: what to hold
// before the header is known.
qint64 largestJpegThumbnailBytes(QSize box);

// Decodes as planned (from the same JPEG, whole), taking nothing from the
// budget: the caller's share covers plan.bytes.
QImage decodePlannedJpegThumbnail(const JpegThumbnailPlan& plan, const unsigned char* data, std::size_t size,
                                  QSize box, JpegOutcome* outcome = nullptr);

} // namespace plat::thumbs
