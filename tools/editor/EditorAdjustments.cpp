#include "tools/editor/EditorAdjustments.h"

#include <algorithm>
#include <cmath>

namespace editor {

int adjustedLevel(int level, int contrast, int offset)
{
    const double factor = 1.0 + std::clamp(contrast, -50, 50) / 50.0;
    const double v = (level - 128) * factor + 128 + std::clamp(offset, -255, 255);
    return std::clamp(int(std::lround(v)), 0, 255);
}

void applyAdjustments(QImage& pixels, const Adjustments& a)
{
    if (a.isNeutral() || pixels.isNull())
        return;
    if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32)
        pixels.convertTo(QImage::Format_RGB32);
    std::array<std::array<unsigned char, 256>, 3> lut{};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            lut[std::size_t(c)][std::size_t(v)] = static_cast<unsigned char>(adjustedLevel(v, a.contrast, a.offset[std::size_t(c)]));
    for (int y = 0; y < pixels.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(lut[0][std::size_t(qRed(p))], lut[1][std::size_t(qGreen(p))],
                            lut[2][std::size_t(qBlue(p))], qAlpha(p));
        }
    }
}

QImage toGrey(const QImage& photo)
{
    if (photo.isNull())
        return {};
    return photo.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

} // namespace editor
