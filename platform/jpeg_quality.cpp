#include "platform/jpeg_quality.h"

#include "platform/jpeg_segments.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace plat {

namespace {

using Table = std::array<int, 64>;

// The example tables of the JPEG standard (Annex K), in natural order: what
// libjpeg scales for every quality.
constexpr Table kLuminance = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                              14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                              18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                              49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr Table kChrominance = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Where the k-th value of a stored (zigzag) table sits in natural order.
constexpr std::array<int, 64> kNaturalOrder = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                               12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                               35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                               58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// libjpeg's jpeg_set_quality with baseline tables (values 1-255).
int scaled(int base, int quality)
{
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return std::clamp((base * scale + 50) / 100, 1, 255);
}

int distance(const Table& stored, const Table& standard, int quality)
{
    int sum = 0;
    for (int i = 0; i < 64; ++i)
        sum += std::abs(stored[i] - scaled(standard[i], quality));
    return sum;
}

} // namespace

std::optional<int> estimateJpegQuality(const QByteArray& jpeg)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    std::array<std::optional<Table>, 4> tables;
    for (const JpegSegment& s : jpegHeaderSegments(data, std::size_t(jpeg.size()))) {
        if (s.marker != 0xDB)
            continue;
        // One or more tables: a byte of precision (high half) and id, then 64 values.
        std::size_t at = s.payload;
        const std::size_t end = s.payload + s.length;
        while (at < end) {
            const int precision = data[at] >> 4;
            const int id = data[at] & 0x0F;
            const std::size_t bytes = precision ? 128 : 64;
            if (id > 3 || at + 1 + bytes > end)
                break;
            Table table{};
            for (int k = 0; k < 64; ++k)
                table[kNaturalOrder[k]] = precision ? data[at + 1 + 2 * k] << 8 | data[at + 2 + 2 * k] : data[at + 1 + k];
            tables[id] = table;
            at += 1 + bytes;
        }
    }
    if (!tables[0])
        return std::nullopt;

    int best = 100;
    int bestDistance = -1;
    for (int quality = 100; quality >= 1; --quality) {
        int d = distance(*tables[0], kLuminance, quality);
        if (tables[1])
            d += distance(*tables[1], kChrominance, quality);
        if (bestDistance < 0 || d < bestDistance) {
            best = quality;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace plat
