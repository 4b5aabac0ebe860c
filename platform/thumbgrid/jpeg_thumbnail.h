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
QImage decodeJpegThumbnail(const unsigned char* data, std::size_t size, QSize box,
                           int orientation = kOrientationFromExif, JpegOutcome* outcome = nullptr);

} // namespace plat::thumbs
