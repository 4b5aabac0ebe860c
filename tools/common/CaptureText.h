#pragma once
// How the capture-data panels (the information panel beside the grid and the
// review window) show an EXIF value: what the photo records, else "N/A". One
// rule, so the two panels never disagree about a missing value.
#include "platform/metadata/placeholders.h"

#include <QString>

#include <optional>

namespace capture_text {

inline QString notAvailable() { return QStringLiteral("N/A"); }

// The placeholder's value; "N/A" without EXIF or when the photo lacks the tag.
QString shown(const std::optional<meta::ExifPlaceholders>& exif, const QString& placeholder);

} // namespace capture_text
