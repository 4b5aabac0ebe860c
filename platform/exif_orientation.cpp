#include "platform/exif_orientation.h"

#include "platform/jpeg_segments.h"

#include <cstdint>
#include <cstring>

namespace plat {
namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

struct TiffReader {
    const unsigned char* base;
    std::size_t size;
    bool bigEndian;

    bool u16(std::size_t at, std::uint16_t& out) const
    {
        if (at > size || size - at < 2)
            return false;
        out = bigEndian ? std::uint16_t(base[at] << 8 | base[at + 1]) : std::uint16_t(base[at + 1] << 8 | base[at]);
        return true;
    }
    bool u32(std::size_t at, std::uint32_t& out) const
    {
        if (at > size || size - at < 4)
            return false;
        const unsigned char* p = base + at;
        out = bigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                        : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        return true;
    }
};

bool isTiffHeader(const unsigned char* data, std::size_t size)
{
    return size >= 4
           && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0)
               || (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

} // namespace

int tiffOrientation(const unsigned char* tiff, std::size_t size)
{
    if (!tiff || size < 8 || !isTiffHeader(tiff, size))
        return 1;
    const TiffReader r{tiff, size, tiff[0] == 'M'};
    std::uint32_t ifd = 0;
    std::uint16_t count = 0;
    if (!r.u32(4, ifd) || !r.u16(ifd, count))
        return 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        std::uint16_t tag = 0, type = 0, value = 0;
        std::uint32_t n = 0;
        if (!r.u16(entry, tag) || !r.u16(entry + 2, type) || !r.u32(entry + 4, n))
            return 1;
        if (tag != kTagOrientation)
            continue;
        if (type != kTypeShort || n < 1 || !r.u16(entry + 8, value)) // one SHORT, stored inline
            return 1;
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

int exifOrientationFromBytes(const unsigned char* data, std::size_t size)
{
    if (!data)
        return 1;
    if (isTiffHeader(data, size))
        return tiffOrientation(data, size);
    for (const JpegSegment& s : jpegHeaderSegments(data, size))
        if (s.marker == 0xE1 && s.length >= 6 && std::memcmp(data + s.payload, "Exif\0\0", 6) == 0)
            return tiffOrientation(data + s.payload + 6, s.length - 6);
    return 1;
}

} // namespace plat
