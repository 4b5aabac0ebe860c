#pragma once
// What the libjpeg-turbo decoders share: a decompressor per thread, the pixel
// format of a QImage::Format_RGB32 and the choice of a DCT scale.
#include <QSize>

#include <turbojpeg.h>

#include <cstddef>
#include <optional>

namespace plat {

// This thread's decompressor, made on first use and kept until the thread
// ends: making one per picture costs more than a small decode. Each call of
// libjpeg-turbo takes the whole JPEG again, so callers may share it. Null
// when libjpeg-turbo cannot make one.
tjhandle threadDecompressor();

// What a JPEG's header says (tjDecompressHeader3).
struct JpegHeader {
    int width = 0;
    int height = 0;
    int subsampling = 0; // TJSAMP_*
    int colourSpace = 0; // TJCS_*
};

// Reads a JPEG's header with this thread's decompressor; nothing when
// libjpeg-turbo refuses it. A header refused half-way (a picture over 65500
// pixels wide, a damaged marker) leaves libjpeg-turbo 2.1's decompressor
// inside it, and the next photo of the thread would fail too: the thread
// gets a new decompressor then.
std::optional<JpegHeader> readJpegHeader(const unsigned char* data, std::size_t size);

// The libjpeg-turbo pixel format with the byte order of QImage::Format_RGB32.
int rgb32PixelFormat();

// The smallest size a `stored` picture decodes to with a DCT scaling factor
// of at most 1 that still covers `need` both ways; `stored` when none does.
QSize coveringScaledSize(QSize stored, QSize need);

} // namespace plat
