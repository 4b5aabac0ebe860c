#pragma once
// What the libjpeg-turbo decoders share: a decompressor per thread, the pixel
// format of a QImage::Format_RGB32 and the choice of a DCT scale.
#include <QSize>

#include <turbojpeg.h>

namespace plat {

// This thread's decompressor, made on first use and kept until the thread
// ends: making one per picture costs more than a small decode. Each call of
// libjpeg-turbo takes the whole JPEG again, so callers may share it. Null
// when libjpeg-turbo cannot make one.
tjhandle threadDecompressor();

// The libjpeg-turbo pixel format with the byte order of QImage::Format_RGB32.
int rgb32PixelFormat();

// The smallest size a `stored` picture decodes to with a DCT scaling factor
// of at most 1 that still covers `need` both ways; `stored` when none does.
QSize coveringScaledSize(QSize stored, QSize need);

} // namespace plat
