#pragma once
// The GPS position of EXIF data Exiv2 has already read (shared by the GPS
// reader and the placeholder values).
#include "platform/metadata/gps.h"

#include <exiv2/exiv2.hpp>

#include <optional>

namespace meta::internal {

std::optional<GpsPosition> positionFrom(const Exiv2::ExifData& exif);

} // namespace meta::internal
