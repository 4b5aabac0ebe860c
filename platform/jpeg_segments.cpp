#include "platform/jpeg_segments.h"

#include <cstring>

namespace plat {
namespace {

// Lists the segment whose two length bytes start at `pos` (just after its
// marker) and moves past it; false, listing nothing, when its length is no
// length or runs past the data.
bool takeSegment(const unsigned char* data, std::size_t size, unsigned char marker, std::size_t& pos,
                 std::vector<JpegSegment>& segments)
{
    if (pos + 2 > size)
        return false;
    const std::size_t length = std::size_t(data[pos]) << 8 | data[pos + 1];
    if (length < 2 || length > size - pos)
        return false;
    segments.push_back({marker, pos + 2, length - 2});
    pos += length;
    return true;
}

} // namespace

std::vector<JpegSegment> jpegHeaderSegments(const unsigned char* data, std::size_t size)
{
    std::vector<JpegSegment> segments;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return segments;
    std::size_t pos = 2;
    while (pos < size && data[pos] == 0xFF) {
        while (pos < size && data[pos] == 0xFF) // fill bytes
            ++pos;
        if (pos >= size)
            break;
        const unsigned char marker = data[pos++];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (marker == 0xDA || marker == 0xD9)
            break; // the scan (or the end) starts: no more header segments
        if (!takeSegment(data, size, marker, pos, segments))
            break;
    }
    return segments;
}

std::vector<JpegSegment> jpegPictureSegments(const unsigned char* data, std::size_t size, bool* reachedScan)
{
    std::vector<JpegSegment> segments;
    if (reachedScan)
        *reachedScan = false;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return segments;
    std::size_t pos = 2;
    bool inScan = false;
    while (pos < size) {
        if (!inScan && data[pos] != 0xFF)
            break; // the head holds nothing but segments
        // In a scan's data a 0xFF byte is followed by 0x00 or a restart
        // marker; any other marker ends the scan.
        const void* ff = std::memchr(data + pos, 0xFF, size - pos);
        if (!ff)
            break;
        std::size_t at = std::size_t(static_cast<const unsigned char*>(ff) - data) + 1;
        while (at < size && data[at] == 0xFF) // fill bytes
            ++at;
        if (at >= size)
            break;
        const unsigned char marker = data[at];
        pos = at + 1;
        if (marker == 0xD9)
            break;
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            if (!inScan && marker == 0x00)
                break; // a stuffed byte belongs in a scan's data, not in a head
            continue; // markers without a length
        }
        if (!takeSegment(data, size, marker, pos, segments))
            break;
        if (marker == 0xDA) {
            if (reachedScan)
                *reachedScan = true;
            inScan = true;
        }
    }
    return segments;
}

std::size_t jpegPictureEnd(const unsigned char* data, std::size_t size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    std::size_t pos = 2;
    while (pos < size) {
        // Inside a scan a 0xFF byte is always followed by 0x00 or a restart
        // marker; any other marker ends the scan.
        const void* ff = std::memchr(data + pos, 0xFF, size - pos);
        if (!ff)
            return 0;
        std::size_t at = std::size_t(static_cast<const unsigned char*>(ff) - data) + 1;
        while (at < size && data[at] == 0xFF) // fill bytes
            ++at;
        if (at >= size)
            return 0;
        const unsigned char marker = data[at];
        pos = at + 1;
        if (marker == 0xD9)
            return pos;
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (pos + 2 > size)
            return 0;
        const std::size_t length = std::size_t(data[pos]) << 8 | data[pos + 1];
        if (length < 2 || length > size - pos)
            return 0;
        pos += length; // a segment (its payload may hold any byte); after SOS, the scan's data
    }
    return 0;
}

std::vector<JpegHeadSegment> jpegHeaderSegments(const QByteArray& jpeg)
{
    std::vector<JpegHeadSegment> segments;
    for (const JpegSegment& s :
         jpegHeaderSegments(reinterpret_cast<const unsigned char*>(jpeg.constData()), std::size_t(jpeg.size())))
        segments.push_back({s.marker, qsizetype(s.payload), qsizetype(s.length)});
    return segments;
}

bool segmentStartsWith(const QByteArray& jpeg, const JpegHeadSegment& s, const char* prefix, qsizetype prefixLength)
{
    return s.length >= prefixLength && jpeg.mid(s.payload, prefixLength) == QByteArray(prefix, prefixLength);
}

} // namespace plat
