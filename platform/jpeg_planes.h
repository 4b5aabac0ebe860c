#pragma once
// A JPEG photo kept as its own Y, Cb and Cr planes (at the photo's chroma
// subsampling) between decoding and encoding again: no colour conversion and
// no chroma resampling for the pixels nobody draws on, which keeps them as
// stored (apart from the new quantisation) and saves a good part of the work.
// Only what is drawn goes through RGB.
#include "platform/jpeg_codec.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

namespace plat {

struct JpegPlanes {
    int width = 0;
    int height = 0;
    JpegChroma chroma = JpegChroma::Quarter; // Full, Half or Quarter
    int hSub = 2, vSub = 2;                  // luma samples per chroma sample, across and down
    std::array<std::vector<unsigned char>, 3> plane;
    std::array<int, 3> stride{};   // bytes per row, padded to whole DCT blocks of the encoder's MCUs
    std::array<int, 3> rows{};     // rows, padded the same way
    // libjpeg-turbo warned while decoding (a file cut short, corrupt data in
    // a scan): parts of the picture are grey or smeared.
    bool damaged = false;
    bool isNull() const { return width <= 0; }
};

// Decodes `data` into planes. Null for a JPEG that needs turning (orientation
// other than 1), is grey, CMYK or of another subsampling than 4:4:4, 4:2:2 or
// 4:2:0, claims more than kMaxJpegPixels, or cannot be read (or held): callers
// take the RGB way then. `reuse` (planes of
// an earlier photo) lends its memory.
JpegPlanes decodeJpegPlanes(const QByteArray& data, JpegPlanes reuse = {});

// Draws `layer` (ARGB32 premultiplied) with its top-left corner at `at` and
// the given opacity. Pixels the layer leaves as they were keep their samples.
void drawOnPlanes(JpegPlanes& planes, const QImage& layer, QPoint at, double opacity);

// The pixels of `area` as RGB32 (for checks and previews).
QImage planesToImage(const JpegPlanes& planes, const QRect& area);

// The planes as a small picture of `size` (a thumbnail): each pixel the
// average of a few samples spread over the part of the picture it stands
// for. Reads a few samples a pixel, not the whole picture.
QImage planesPreview(const JpegPlanes& planes, QSize size);

// Encodes the planes as encodeJpeg does (progressive by spectral selection or
// baseline with optimised tables) at their own subsampling.
QByteArray encodeJpegPlanes(const JpegPlanes& planes, int quality, bool progressive, QString* error = nullptr);

} // namespace plat
