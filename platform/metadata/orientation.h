#pragma once
// The EXIF orientation (1 = upright ... 8), read and set.
#include "platform/metadata/result.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace meta {

// The orientation tag of the photo at path, 1 to 8. Nothing when the tag is
// missing or out of range, or the file is missing, unreadable or damaged
// (all of which mean "show as stored").
std::optional<int> readOrientation(const QString& path);

// Sets the orientation tag (and the XMP tiff:Orientation where the file has
// one) to 1..8, in place. BadValue outside 1..8; a file without EXIF gets an
// EXIF block holding the tag. JPEG, TIFF and PNG only.
WriteResult setOrientation(const QString& path, int orientation);

// The orientation straight from the bytes of a JPEG or TIFF file, without a
// metadata parse (for thumbnails and quick checks): 1 when there is none, the
// block is damaged or the value is out of range. Never reads outside data.
int orientationFromBytes(const unsigned char* data, std::size_t size);

} // namespace meta
