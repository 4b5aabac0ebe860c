#pragma once
// The one JPEG encoder behind encodeJpeg (packed pixels) and
// encodeJpegPlanes (Y, Cb, Cr planes): libjpeg-turbo's libjpeg interface,
// for its scan scripts and raw plane input.
#include <QByteArray>
#include <QString>

namespace plat::jpeg_compress {

struct Input {
    int width = 0;
    int height = 0;
    enum class Kind { Grey, Bgrx, Xrgb, Planes } kind = Kind::Bgrx;
    // Planes: luma samples per chroma sample, across and down (1 or 2).
    int hSub = 2, vSub = 2;
    // Packed pixels: rows at base[0], stride[0] apart. Planes: Y, Cb, Cr, each
    // padded to whole MCUs (replicated edges) so that every row and column an
    // MCU reads is there.
    const unsigned char* base[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
};

// Encodes at quality 1-100, progressive by spectral selection (the DC of all
// components, then each component's AC band) or baseline with optimised
// Huffman tables; packed colour gets the subsampling hSub x vSub. Empty on
// failure, with a reason.
QByteArray compress(const Input& input, int quality, bool progressive, QString* error = nullptr);

} // namespace plat::jpeg_compress
