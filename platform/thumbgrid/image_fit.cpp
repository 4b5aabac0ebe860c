#include "platform/thumbgrid/image_fit.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace plat::thumbs {

QSize fittedSize(QSize source, QSize box)
{
    if (source.isEmpty() || box.isEmpty())
        return {};
    if (source.width() <= box.width() && source.height() <= box.height())
        return source;
    const double scale = std::min(double(box.width()) / source.width(), double(box.height()) / source.height());
    return {std::max(1, int(std::lround(source.width() * scale))),
            std::max(1, int(std::lround(source.height() * scale)))};
}

QImage scaleToFit(const QImage& image, QSize box)
{
    if (image.isNull())
        return {};
    QImage out = image;
    const QSize target = fittedSize(image.size(), box);
    if (!target.isEmpty() && target != image.size())
        out = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage::Format fast = out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (out.format() != fast)
        out.convertTo(fast);
    return out;
}

QImage applyOrientation(const QImage& image, int orientation)
{
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);  // transpose
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(90)).mirrored(false, true);  // transverse
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

} // namespace plat::thumbs
