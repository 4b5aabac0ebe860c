#pragma once
// Reads the orientation tag straight from a JPEG's EXIF segment; much cheaper
// than a full metadata parse when only that one value is needed.
#include <cstddef>

namespace plat::thumbs {

// Orientation 1-8 of the JPEG in data[0, size); 1 when there is none or the
// EXIF block is damaged. Never reads outside the buffer.
int jpegExifOrientation(const unsigned char* data, std::size_t size);

} // namespace plat::thumbs
