#pragma once
// Walking the marker segments of a JPEG stream without decoding anything:
// those at its head (everything before the first scan), and on to its end.
#include <QByteArray>

#include <cstddef>
#include <vector>

namespace plat {

struct JpegSegment {
    unsigned char marker; // the byte after 0xFF (0xE1 for APP1, 0xC0 for SOF0, ...)
    std::size_t payload;  // offset of the data after the two length bytes
    std::size_t length;   // bytes of data
};

// The segments of data[0, size) before the first scan, in file order. Empty
// when the data does not start like a JPEG; the walk stops early (keeping what
// it found) at a damaged or cut segment. Never reads outside the buffer.
std::vector<JpegSegment> jpegHeaderSegments(const unsigned char* data, std::size_t size);

// The marker segments of the picture that starts data[0, size), in file
// order: those of its head and those between its scans (a progressive
// picture's tables, and whatever APPn or comment a writer put there), up to
// its end marker; the scans' data is skipped. `reachedScan` tells whether
// the walk got through the head to the first scan: a head that cannot be
// walked whole gives false. Never reads outside the buffer.
std::vector<JpegSegment> jpegPictureSegments(const unsigned char* data, std::size_t size, bool* reachedScan = nullptr);

// Whether a marker starts a frame header (SOF0-SOF15: not DHT, JPG or DAC),
// which gives the picture's precision and size.
inline bool isJpegFrameMarker(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Where the picture that starts data[0, size) ends: the offset just after its
// EOI marker (what follows may be other pictures or a camera's own data). 0
// when the data does not start like a JPEG or no EOI is found.
std::size_t jpegPictureEnd(const unsigned char* data, std::size_t size);

// The same head walk over a byte array, with offsets as Qt counts them.
struct JpegHeadSegment {
    unsigned char marker;
    qsizetype payload; // offset of the data after the two length bytes
    qsizetype length;  // bytes of data
};

std::vector<JpegHeadSegment> jpegHeaderSegments(const QByteArray& jpeg);

// Whether the segment's data starts with the `prefixLength` bytes of `prefix`
// (an APPn's identifier such as "Exif\0\0").
bool segmentStartsWith(const QByteArray& jpeg, const JpegHeadSegment& s, const char* prefix, qsizetype prefixLength);

} // namespace plat
