#include "tools/common/CaptureText.h"

namespace capture_text {

QString shown(const std::optional<meta::ExifPlaceholders>& exif, const QString& placeholder)
{
    const QString text = exif ? exif->expand(placeholder) : QString();
    return text.trimmed().isEmpty() ? notAvailable() : text;
}

} // namespace capture_text
