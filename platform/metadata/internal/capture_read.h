#pragma once
// The capture data of an image Exiv2 has already read (shared by the
// capture reader and the placeholder values).
#include "platform/metadata/capture.h"

#include <exiv2/exiv2.hpp>

namespace meta::internal {

// Inside a Session; path is the image's file (for the JPEG frame header).
CaptureData captureFrom(Exiv2::Image& image, const QString& path);

} // namespace meta::internal
