/*
 * Builds per-channel level counts from a picture: computeHistogram reads each pixel once as RGB
 * and bins it into red, green, blue, the luma from greyLevel and, through hueDegrees, hue.
 */
#include "platform/histogram.h"

#include <algorithm>

namespace plat {

int greyLevel(int r, int g, int b)
{
    // Integer form of 0.299 R + 0.587 G + 0.114 B with rounding.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

int hueDegrees(int r, int g, int b)
{
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int delta = max - min;
    if (delta == 0)
        return -1;
    int h = 0;
    // When two channels tie for the largest, the first matching branch wins, red before green
    // before blue.
    if (max == r)
        h = (60 * (g - b)) / delta;
    else if (max == g)
        h = 120 + (60 * (b - r)) / delta;
    else
        h = 240 + (60 * (r - g)) / delta;
    // Truncating division can leave h negative: r=255, g=0, b=128 gives h=-30, and adding 360
    // before the modulo turns that into 330.
    return (h + 360) % 360;
}

Histogram computeHistogram(const QImage& image)
{
    Histogram h;
    if (image.isNull())
        return h;
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            ++h.red[r];
            ++h.green[g];
            ++h.blue[b];
            ++h.grey[greyLevel(r, g, b)];
            const int hue = hueDegrees(r, g, b);
            // Hue 359 maps to level 255 and 330 to level 234, so the index always stays within
            // 0..255.
            if (hue >= 0)
                ++h.hue[hue * 256 / 360];
        }
    }
    h.pixels = quint64(rgb.width()) * quint64(rgb.height());
    return h;
}

} // namespace plat
