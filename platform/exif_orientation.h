#pragma once
// The EXIF orientation read straight from the bytes of a JPEG or TIFF file:
// far cheaper than a full metadata parse when only that one value is needed
// (thumbnails, lossless turns). The metadata engine offers the same reader as
// meta::orientationFromBytes; this is its one implementation.
#include <cstddef>

namespace plat {

// Orientation 1-8 of the JPEG (APP1 "Exif" segment) or TIFF (first IFD) in
// data[0, size); 1 when there is none, the value is out of range or the block
// is damaged. Never reads outside the buffer.
int exifOrientationFromBytes(const unsigned char* data, std::size_t size);

// The same for a bare TIFF structure (the body of an EXIF segment after "Exif\0\0").
int tiffOrientation(const unsigned char* tiff, std::size_t size);

} // namespace plat
