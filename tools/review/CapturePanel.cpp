#include "tools/review/CapturePanel.h"

#include "services/ProcesosImagen.h"
#include "tools/common/CaptureText.h"

namespace review {

namespace {

QString expanded(const ReviewFrame& frame, const char* placeholder)
{
    return capture_text::shown(frame.exif, QLatin1String(placeholder));
}

QString sizeLine(const ReviewFrame& frame)
{
    QString width, height;
    if (frame.exif) {
        width = frame.exif->value(QStringLiteral("%EXIF-Image-Width%"));
        height = frame.exif->value(QStringLiteral("%EXIF-Image-Height%"));
    }
    if ((width.isEmpty() || height.isEmpty()) && frame.photo.originalSize.isValid()) {
        width = QString::number(frame.photo.originalSize.width());
        height = QString::number(frame.photo.originalSize.height());
    }
    if (width.isEmpty() || height.isEmpty())
        return capture_text::notAvailable();
    QString line = width + QLatin1Char('x') + height;
    if (frame.photo.bitsPerSample > 0)
        line += QStringLiteral(" %1 bpp").arg(frame.photo.bitsPerSample);
    return line;
}

} // namespace

CapturePanelTexts capturePanelTexts(const ReviewFrame& frame)
{
    CapturePanelTexts t;
    t.fStop = expanded(frame, "%EXIF-F-Stop%");
    t.iso = expanded(frame, "%EXIF-ISO-Speed-Rating%");
    t.exposure = expanded(frame, "%EXIF-Exposure-Time%");
    t.make = expanded(frame, "%EXIF-Camera-Make%");
    t.model = expanded(frame, "%EXIF-Camera-Model%");
    t.dateTime = expanded(frame, "%EXIF-Original-Date-and-Time%");
    t.focal = expanded(frame, "%EXIF-Focal-Length%");
    t.size = sizeLine(frame);
    t.hasGps = frame.hasGps;
    if (t.hasGps) {
        t.latitude = expanded(frame, "%EXIF-GPS-Latitude%");
        t.longitude = expanded(frame, "%EXIF-GPS-Longitude%");
    }
    t.fileSize = frame.fileSize >= 0 ? ProcesosImagen::Transforma_bytes(frame.fileSize) : capture_text::notAvailable();
    return t;
}

} // namespace review
