/*
 * Maps a QImage format to bits per channel with one switch over groups of formats; any format it
 * does not name, such as the indexed and packed ones, falls through to the default of 8.
 */
#include "platform/imaging/image_depth.h"

namespace plat {

int bitsPerChannel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
        return 16;
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return 32;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Invalid:
        return 0;
    default:
        return 8;
    }
}

} // namespace plat
