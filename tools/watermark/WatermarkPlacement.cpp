/*
 * Turns a position code and the photo, watermark and margin sizes into the watermark's top-left
 * corner on the photo. The code list is also what isPositionCode checks against, and every code
 * outside it falls through to the centre.
 */
#include "tools/watermark/WatermarkPlacement.h"

namespace watermark {

const QStringList& positionCodes()
{
    static const QStringList codes{QStringLiteral("UL"),   QStringLiteral("UP"),     QStringLiteral("UR"),
                                   QStringLiteral("LEFT"), QStringLiteral("CENTER"), QStringLiteral("RIGHT"),
                                   QStringLiteral("DL"),   QStringLiteral("DOWN"),   QStringLiteral("DR")};
    return codes;
}

bool isPositionCode(const QString& code) { return positionCodes().contains(code); }

QPoint placeWatermark(const QString& code, QSize photo, QSize mark, int m)
{
    const int W = photo.width(), H = photo.height();
    const int w = mark.width(), h = mark.height();
    const int X0 = 0, Y0 = 0; // the photo is the bottom layer, at the origin
    // Each half is truncated separately: W = 100 and w = 11 give 50 - 5 = 45, one pixel right of
    // (100 - 11) / 2 = 44.
    const int centreX = X0 + W / 2 - w / 2;
    const int centreY = Y0 + H / 2 - h / 2;
    if (code == QLatin1String("UL"))
        return {m, m};
    if (code == QLatin1String("UP"))
        return {centreX, m};
    if (code == QLatin1String("UR"))
        return {W - w - m, m};
    if (code == QLatin1String("LEFT"))
        return {m, H / 2 - h / 2 - m};
    if (code == QLatin1String("RIGHT"))
        return {W - w - m, H / 2 - h / 2 - m};
    if (code == QLatin1String("DL"))
        return {m, H - h - m};
    if (code == QLatin1String("DOWN"))
        return {centreX, H - h - m};
    if (code == QLatin1String("DR"))
        return {W - w - m, H - h - m};
    return {centreX, centreY};
}

} // namespace watermark
