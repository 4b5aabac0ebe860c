// The print resolution of a JPEG held in memory. Most photos carry the three
// resolution tags already; changing their values where they lie leaves the
// rest of the file (maker notes, offsets, everything) exactly as it was.
#include "platform/metadata/resolution.h"

#include "platform/jpeg_segments.h"
#include "platform/metadata/internal/exif_edits.h"
#include "platform/metadata/internal/image_access.h"

#include <cstdint>
#include <cstring>

namespace meta {
namespace {

using namespace internal;

constexpr std::uint16_t kXResolution = 0x011A;
constexpr std::uint16_t kYResolution = 0x011B;
constexpr std::uint16_t kResolutionUnit = 0x0128;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kRational = 5;

// Reads and writes numbers of a TIFF block in its byte order, inside its bounds.
struct TiffBlock {
    unsigned char* base;
    std::size_t size;
    bool bigEndian;

    bool fits(std::size_t at, std::size_t n) const { return at <= size && size - at >= n; }
    bool u16(std::size_t at, std::uint16_t& out) const
    {
        if (!fits(at, 2))
            return false;
        out = bigEndian ? std::uint16_t(base[at] << 8 | base[at + 1]) : std::uint16_t(base[at + 1] << 8 | base[at]);
        return true;
    }
    bool u32(std::size_t at, std::uint32_t& out) const
    {
        if (!fits(at, 4))
            return false;
        const unsigned char* p = base + at;
        out = bigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                        : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        return true;
    }
    void put16(std::size_t at, std::uint16_t v)
    {
        base[at + (bigEndian ? 0 : 1)] = static_cast<unsigned char>(v >> 8);
        base[at + (bigEndian ? 1 : 0)] = static_cast<unsigned char>(v & 0xFF);
    }
    void put32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            base[at + std::size_t(bigEndian ? i : 3 - i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
};

// Where IFD0 keeps the values of the three tags.
struct Places {
    std::size_t x = 0, y = 0, unit = 0;
};

bool findPlaces(const TiffBlock& tiff, Places& places)
{
    std::uint32_t ifd = 0;
    std::uint16_t count = 0;
    if (!tiff.u32(4, ifd) || !tiff.u16(ifd, count))
        return false;
    bool x = false, y = false, unit = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        std::uint16_t tag = 0, type = 0;
        std::uint32_t n = 0, offset = 0;
        if (!tiff.u16(entry, tag) || !tiff.u16(entry + 2, type) || !tiff.u32(entry + 4, n) || !tiff.u32(entry + 8, offset))
            return false;
        if (tag == kXResolution || tag == kYResolution) {
            if (type != kRational || n != 1 || !tiff.fits(offset, 8))
                return false;
            (tag == kXResolution ? places.x : places.y) = offset;
            (tag == kXResolution ? x : y) = true;
        } else if (tag == kResolutionUnit) {
            if (type != kShort || n != 1)
                return false;
            places.unit = entry + 8; // a single SHORT sits in the entry itself
            unit = true;
        }
    }
    if (!x || !y || !unit)
        return false;
    // The two rationals must lie apart from each other and outside the
    // entry table (a damaged block could point them into it).
    const std::size_t tableStart = ifd, tableEnd = std::size_t(ifd) + 2 + std::size_t(count) * 12 + 4;
    const auto outsideTable = [&](std::size_t at) { return at + 8 <= tableStart || at >= tableEnd; };
    const std::size_t gap = places.x > places.y ? places.x - places.y : places.y - places.x;
    return gap >= 8 && outsideTable(places.x) && outsideTable(places.y);
}

bool patchInPlace(QByteArray& jpeg, const Resolution& resolution)
{
    auto* data = reinterpret_cast<unsigned char*>(jpeg.data());
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size()))) {
        if (s.marker != 0xE1 || s.length < 14 || std::memcmp(data + s.payload, "Exif\0\0", 6) != 0)
            continue;
        unsigned char* block = data + s.payload + 6;
        const std::size_t size = s.length - 6;
        const bool big = block[0] == 'M' && block[1] == 'M' && block[2] == 0 && block[3] == 42;
        const bool little = block[0] == 'I' && block[1] == 'I' && block[2] == 42 && block[3] == 0;
        if (!big && !little)
            return false;
        TiffBlock tiff{block, size, big};
        Places places;
        if (!findPlaces(tiff, places))
            return false;
        const Exiv2::URational x = rationalOf(resolution.x);
        const Exiv2::URational y = rationalOf(resolution.y);
        tiff.put32(places.x, uint32_t(x.first));
        tiff.put32(places.x + 4, uint32_t(x.second));
        tiff.put32(places.y, uint32_t(y.first));
        tiff.put32(places.y + 4, uint32_t(y.second));
        tiff.put16(places.unit, uint16_t(resolution.unit));
        return true;
    }
    return false;
}

} // namespace

WriteResult setJpegResolution(QByteArray& jpeg, const Resolution& resolution)
{
    if (!validResolution(resolution))
        return failure(WriteStatus::BadValue, QStringLiteral("%1 x %2 is no print resolution")
                                                  .arg(QString::number(resolution.x), QString::number(resolution.y)));
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return failure(WriteStatus::UnsupportedFormat, QStringLiteral("the data is not a JPEG picture"));

    QByteArray result = jpeg;
    if (!patchInPlace(result, resolution)) {
        try {
            const Session session;
            ImagePtr image;
            try {
                image = openBytes(result);
            } catch (const std::exception& error) {
                return failure(WriteStatus::Damaged, QStringLiteral("cannot read the metadata: %1").arg(errorText(error)));
            }
            if (writableKind(*image, QString()) != WritableKind::Jpeg)
                return failure(WriteStatus::UnsupportedFormat, QStringLiteral("the data is not a JPEG picture"));
            image->writeXmpFromPacket(true);
            applyResolution(image->exifData(), resolution);
            image->writeMetadata();
            result = imageBytes(*image);
            openBytes(result); // never hand back data Exiv2 itself cannot read
        } catch (const std::exception& error) {
            return failure(WriteStatus::Damaged, QStringLiteral("cannot set the resolution: %1").arg(errorText(error)));
        } catch (...) {
            return failure(WriteStatus::Damaged, QStringLiteral("cannot set the resolution"));
        }
    }
    patchJfifDensity(result, resolution);
    jpeg = result;
    return {};
}

} // namespace meta
