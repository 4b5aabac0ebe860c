#pragma once
// Whole-picture JPEG decoding and encoding through libjpeg-turbo, for the
// tools that rewrite photos (watermarks). Pixels travel as Format_RGB32 so
// nothing is converted between the decoder, QPainter and the encoder, and a
// photo encoded again at its own subsampling keeps its chroma exactly where
// nothing was drawn (chroma is repeated on decoding, averaged on encoding).
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace plat {

// How much colour detail an encoded JPEG keeps.
enum class JpegChroma {
    Full,    // 4:4:4
    Half,    // 4:2:2
    Quarter, // 4:2:0
    Grey,    // one grey channel
};

// The largest picture a whole-picture decode accepts: 250 megapixels (the
// largest camera photos have about 200). A header claiming more is refused
// before anything is allocated.
inline constexpr qint64 kMaxJpegPixels = 250LL * 1000 * 1000;

// Width and height from a JPEG's header; empty when it is no JPEG.
QSize jpegPictureSize(const QByteArray& data);

struct DecodedJpeg {
    QImage image;                         // Format_RGB32, upright; null on failure
    int orientation = 1;                  // the EXIF orientation that was applied
    JpegChroma chroma = JpegChroma::Quarter; // the stored subsampling (4:4:0 and 4:1:1 count as Quarter)
    // libjpeg-turbo warned while decoding (a file cut short, corrupt data in
    // a scan): the picture is whole in size, but parts of it are grey or smeared.
    bool damaged = false;
};

// Decodes a whole JPEG and turns it upright by its EXIF orientation. A null
// image for what libjpeg-turbo cannot turn into RGB (damaged data, CMYK, more
// than kMaxJpegPixels, no memory for it):
// callers fall back to Qt's reader. A truncated file still gives its picture.
// Safe to call from any thread. A `canvas` of the stored size in RGB32 that
// nothing else shares is decoded into instead of new memory (a batch hands
// each photo's picture back for the next one: no fresh pages every time).
DecodedJpeg decodeJpegUpright(const QByteArray& data, QImage canvas = QImage());

// Whether the whole JPEG decodes without a single warning of the decoder
// (no data missing at its end, no corrupt data or stray marker in its
// scans), whatever its colour space. Reads a row at a time:
// little memory whatever the size. For callers that keep what they decode
// in place of the file and must not keep the grey of a damaged part.
bool jpegDecodesCleanly(const QByteArray& data);

// Encodes `image` as a JPEG of the given quality (1-100): baseline with
// optimised Huffman tables, or progressive by spectral selection (the DC of
// all components, then each component's AC band). Any format is accepted (converted to
// RGB32 first; alpha is dropped onto black). Empty on failure, with a reason.
QByteArray encodeJpeg(const QImage& image, int quality, bool progressive, JpegChroma chroma,
                      QString* error = nullptr);

} // namespace plat
