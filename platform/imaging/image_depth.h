#pragma once
// How deep a decoded picture is: bits per channel of a QImage format.
#include <QImage>

namespace plat {

// 1 for the one-bit formats, 16 for the 16-bit integer and half-float ones,
// 32 for the float ones, 0 for Format_Invalid and 8 for all the others.
int bitsPerChannel(QImage::Format format);

} // namespace plat
