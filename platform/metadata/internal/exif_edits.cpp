/*
 * Helpers that put a print resolution and the pixel size into Exiv2's EXIF data in memory, and
 * that patch the density of a JPEG's JFIF header directly in its bytes; rationalOf turns each
 * resolution into the rational that applyResolution stores.
 */
#include "platform/metadata/internal/exif_edits.h"

#include "platform/jpeg_segments.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace meta::internal {
namespace {

constexpr double kHighestResolution = 1000000;

} // namespace

Exiv2::URational rationalOf(double value)
{
    // Whole numbers are stored over 1; anything else is rounded to thousandths and reduced, so
    // 72.5 gives 72500/1000, which division by their gcd of 500 makes 145/2.
    if (value == std::floor(value))
        return {uint32_t(value), 1};
    uint32_t numerator = uint32_t(std::llround(value * 1000));
    uint32_t denominator = 1000;
    const uint32_t divisor = std::gcd(numerator, denominator);
    return {numerator / divisor, denominator / divisor};
}

const QString kResolutionKeptByEncoder =
    QStringLiteral("%1: only JPEG files take a print resolution afterwards; TIFF and PNG get theirs when encoded");

bool validResolution(const Resolution& r)
{
    // Each axis must be finite, above zero and at most kHighestResolution; the unit's integer
    // value must lie from 1 to 3.
    const auto fine = [](double v) { return std::isfinite(v) && v > 0 && v <= kHighestResolution; };
    const int unit = int(r.unit);
    return fine(r.x) && fine(r.y) && unit >= 1 && unit <= 3;
}

void applyResolution(Exiv2::ExifData& exif, const Resolution& resolution)
{
    exif["Exif.Image.XResolution"] = rationalOf(resolution.x);
    exif["Exif.Image.YResolution"] = rationalOf(resolution.y);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(resolution.unit);
}

void applyPixelSize(Exiv2::ExifData& exif, QSize size)
{
    exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
}

bool patchJfifDensity(QByteArray& jpeg, const Resolution& resolution)
{
    if (resolution.unit == ResolutionUnit::None)
        return false;
    // The JFIF densities are whole numbers in 16-bit fields, so 300.4 becomes 300, while 0.4
    // (rounded to 0) or 70000 refuses the patch.
    const long x = std::lround(resolution.x), y = std::lround(resolution.y);
    if (x < 1 || y < 1 || x > 0xFFFF || y > 0xFFFF)
        return false;
    auto* data = reinterpret_cast<unsigned char*>(jpeg.data());
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size()))) {
        // "JFIF\0", version (2), units (1), x density (2), y density (2), ...
        if (s.marker != 0xE0 || s.length < 12 || std::memcmp(data + s.payload, "JFIF\0", 5) != 0)
            continue;
        // Skipping the five bytes of "JFIF\0" and the two of the version reaches the units byte: 1
        // for inch, 2 for any other unit, then each density big-endian. Only the first JFIF
        // segment is changed.
        unsigned char* p = data + s.payload + 7;
        p[0] = resolution.unit == ResolutionUnit::Inch ? 1 : 2;
        p[1] = uchar(x >> 8);
        p[2] = uchar(x & 0xFF);
        p[3] = uchar(y >> 8);
        p[4] = uchar(y & 0xFF);
        return true;
    }
    return false;
}

} // namespace meta::internal
