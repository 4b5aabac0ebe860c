#pragma once
// The capture data of an image Exiv2 has already read (shared by the
// capture reader and the placeholder values).
#include "platform/metadata/capture.h"

#include <exiv2/exiv2.hpp>

namespace meta::internal {

// Inside a Session.
CaptureData captureFrom(Exiv2::Image& image);

} // namespace meta::internal
