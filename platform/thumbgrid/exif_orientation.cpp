#include "platform/thumbgrid/exif_orientation.h"

#include <cstdint>
#include <cstring>

namespace plat::thumbs {

namespace {

struct TiffReader {
    const unsigned char* base;
    std::size_t size;
    bool bigEndian;

    bool u16(std::size_t at, std::uint16_t& out) const
    {
        if (at + 2 > size)
            return false;
        out = bigEndian ? std::uint16_t(base[at] << 8 | base[at + 1]) : std::uint16_t(base[at + 1] << 8 | base[at]);
        return true;
    }
    bool u32(std::size_t at, std::uint32_t& out) const
    {
        if (at + 4 > size)
            return false;
        const unsigned char* p = base + at;
        out = bigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                        : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        return true;
    }
};

// Orientation from a TIFF structure (the body of an "Exif\0\0" segment).
int orientationFromTiff(const unsigned char* tiff, std::size_t size)
{
    if (size < 8)
        return 1;
    TiffReader r{tiff, size, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        r.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    std::uint16_t magic = 0;
    std::uint32_t ifd = 0;
    if (!r.u16(2, magic) || magic != 42 || !r.u32(4, ifd))
        return 1;
    std::uint16_t count = 0;
    if (!r.u16(ifd, count))
        return 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        std::uint16_t tag = 0, type = 0, value = 0;
        if (!r.u16(entry, tag) || !r.u16(entry + 2, type))
            return 1;
        if (tag != 0x0112)
            continue;
        if (type != 3 || !r.u16(entry + 8, value))  // SHORT, stored inline
            return 1;
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

} // namespace

int jpegExifOrientation(const unsigned char* data, std::size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 1;
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return 1;
        const unsigned char marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)  // image data starts: no EXIF before it
            return 1;
        const std::size_t length = std::size_t(data[pos + 2]) << 8 | data[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            return 1;
        const unsigned char* body = data + pos + 4;
        const std::size_t bodySize = length - 2;
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
            return orientationFromTiff(body + 6, bodySize - 6);
        pos += 2 + length;
    }
    return 1;
}

} // namespace plat::thumbs
