#pragma once
// Decoding a photo for the review window: a picture about the size of the
// screen, turned upright, from JPEG, TIFF, PSD, camera RAW or anything Qt
// reads. A screen-sized picture is what makes stepping fast: a 24-megapixel
// JPEG is decoded straight to a DCT scale that still covers the screen.
#include <QImage>
#include <QSize>
#include <QString>

namespace review {

struct DecodedPhoto {
    QImage image;          // upright, about the size asked for (never enlarged); null when unreadable
    QSize originalSize;    // the whole picture upright (a RAW: its developed size)
    int bitsPerSample = 0; // of the stored picture: 8, 16...; 0 when unknown
    bool ok() const { return !image.isNull(); }
};

// Pictures larger than this are not decoded at all: a damaged or hostile
// header must not make the program reserve gigabytes.
inline constexpr qint64 kMaxPixels = 400LL * 1000 * 1000;
// Memory a single decode may ask for, in megabytes (Qt readers and LibRaw).
inline constexpr int kMaxDecodeMegabytes = 1024;
// The largest picture handed out (a zoom or a print asks for a photo's full
// size; a larger photo comes scaled down to this).
inline constexpr qint64 kMaxOutputPixels = 100LL * 1000 * 1000;

// `box` shrunk (aspect kept) to at most kMaxOutputPixels.
QSize boundedBox(QSize box);

// Decodes the photo at `path` for a view of `box` pixels: the picture fits
// the box (at most a tenth smaller than fitting it exactly). JPEG decodes at
// the smallest DCT scale that reaches the box and turns upright by the EXIF
// orientation; camera RAW develops at half size with the camera's white
// balance (automatic when the camera recorded none). Safe on any thread.
DecodedPhoto decodeForReview(const QString& path, QSize box);

// The same for JPEG bytes already in memory (benches and tests).
DecodedPhoto decodeJpegForReview(const QByteArray& bytes, QSize box);

} // namespace review
