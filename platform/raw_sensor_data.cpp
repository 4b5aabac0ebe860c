/*
 * Finds where a RAW file's sensor data should end by walking its TIFF directories, and judges the
 * data cut short when that end lies past the file. sensorDataEnd reads the header for byte order
 * and the first directory. It then walks directories in queue order, following next-directory
 * links and SubIFD lists and collecting strip and tile offsets and lengths. The first directory
 * whose parts start at LibRaw's data offset gives the end. sensorDataCutShort runs after unpack
 * and also counts any LibRaw error as cut short.
 */
#include "platform/raw_sensor_data.h"

#include <libraw/libraw.h>

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <deque>
#include <vector>

namespace plat {

namespace {

// Far more than any camera file holds; a loop of directories ends there.
constexpr int kMostDirectories = 64;
// Caps on entries per directory and values per tag keep a corrupt count from causing huge reads or
// allocations.
constexpr int kMostEntries = 1024;
constexpr quint32 kMostParts = 1u << 20; // strips or tiles of one picture

enum : quint16 {
    kStripOffsets = 273,
    kStripByteCounts = 279,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kSubIfds = 330,
};

enum : quint16 { kShort = 3, kLong = 4, kIfd = 13 };

// Reads TIFF structure through LibRaw's stream; header() must run first, since it sets the byte
// order that u16 and u32 use.
class TiffReader {
public:
    explicit TiffReader(LibRaw_abstract_datastream& stream) : stream_(stream) {}

    bool header(quint32* firstIfd)
    {
        unsigned char h[8];
        if (!readAt(0, h, sizeof h))
            return false;
        if (h[0] == 'I' && h[1] == 'I')
            bigEndian_ = false;
        else if (h[0] == 'M' && h[1] == 'M')
            bigEndian_ = true;
        else
            return false;
        // The magic number is left alone: 42, or a camera's own (ORF, RW2...).
        *firstIfd = u32(h + 4);
        return true;
    }

    bool readAt(qint64 at, unsigned char* to, qint64 count)
    {
        // Bounds are compared against size minus offset, so at + count is never computed and
        // cannot overflow; a short read fails as well.
        if (at < 0 || count < 0 || at > stream_.size() || count > stream_.size() - at)
            return false;
        return stream_.seek(at, SEEK_SET) == 0 && stream_.read(to, 1, size_t(count)) == int(count);
    }

    quint16 u16(const unsigned char* p) const
    {
        return bigEndian_ ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
    }
    quint32 u32(const unsigned char* p) const
    {
        return bigEndian_ ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                          : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
    }

    // The numbers of an entry (SHORT, LONG or IFD), and where they lie.
    bool numbers(const unsigned char* entry, qint64 entryAt, std::vector<quint32>* values, qint64* at)
    {
        const quint16 type = u16(entry + 2);
        const quint32 count = u32(entry + 4);
        // Values of four bytes or fewer sit in the entry itself at offset 8. One LONG or two
        // SHORTs are read there, while three SHORTs (6 bytes) lie at the offset stored there.
        const int size = type == kShort ? 2 : type == kLong || type == kIfd ? 4 : 0;
        if (size == 0 || count == 0 || count > kMostParts)
            return false;
        const qint64 bytes = qint64(count) * size;
        *at = bytes <= 4 ? entryAt + 8 : qint64(u32(entry + 8));
        std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
        if (!readAt(*at, raw.data(), bytes))
            return false;
        values->resize(count);
        for (quint32 i = 0; i < count; ++i)
            (*values)[i] = size == 2 ? u16(&raw[i * 2]) : u32(&raw[i * 4]);
        return true;
    }

private:
    LibRaw_abstract_datastream& stream_;
    bool bigEndian_ = false;
};

// One directory's picture parts: where they start and how long they are,
// and where the list of starts lies.
struct Parts {
    std::vector<quint32> offsets, lengths;
    qint64 offsetsAt = -1;
};

// The end is the furthest offset + length over all parts, not the last part's, since parts need
// not be stored in order: parts at 1000 (500 long) and 800 (100 long) end at 1500.
std::optional<qint64> endOf(const Parts& parts)
{
    if (parts.offsets.empty() || parts.lengths.size() != parts.offsets.size())
        return std::nullopt;
    qint64 end = 0;
    for (std::size_t i = 0; i < parts.offsets.size(); ++i) {
        if (parts.lengths[i] == 0)
            return std::nullopt; // a length not written: nothing can be judged
        end = std::max(end, qint64(parts.offsets[i]) + parts.lengths[i]);
    }
    return end;
}

// LibRaw takes a picture's first strip as its data offset, and for several
// tiles the place of their list of offsets.
bool startsAt(const Parts& parts, qint64 dataOffset)
{
    return !parts.offsets.empty() && (qint64(parts.offsets.front()) == dataOffset || parts.offsetsAt == dataOffset);
}

} // namespace

std::optional<qint64> sensorDataEnd(LibRaw_abstract_datastream& stream, qint64 dataOffset)
{
    // LibRaw finds the stream where it left it.
    const INT64 where = stream.tell();
    const auto back = qScopeGuard([&stream, where] { stream.seek(where, SEEK_SET); });
    TiffReader tiff(stream);
    quint32 first = 0;
    if (dataOffset <= 0 || !tiff.header(&first))
        return std::nullopt;
    // A queue instead of recursion; the seen set skips a directory met twice.
    std::deque<quint32> waiting{first};
    QSet<quint32> seen;
    while (!waiting.empty() && seen.size() < kMostDirectories) {
        const quint32 at = waiting.front();
        waiting.pop_front();
        if (at == 0 || seen.contains(at))
            continue;
        seen.insert(at);
        unsigned char countBytes[2];
        if (!tiff.readAt(at, countBytes, 2))
            continue;
        const int count = tiff.u16(countBytes);
        if (count <= 0 || count > kMostEntries)
            continue;
        // Each entry is 12 bytes, and the 4 bytes after them hold the next directory's offset,
        // which is queued at the end of the loop.
        std::vector<unsigned char> entries(std::size_t(count) * 12 + 4);
        if (!tiff.readAt(qint64(at) + 2, entries.data(), qint64(entries.size())))
            continue;
        Parts strips, tiles;
        for (int i = 0; i < count; ++i) {
            const unsigned char* entry = &entries[std::size_t(i) * 12];
            const qint64 entryAt = qint64(at) + 2 + qint64(i) * 12;
            std::vector<quint32> values;
            qint64 valuesAt = 0;
            switch (tiff.u16(entry)) {
            case kStripOffsets:
                if (tiff.numbers(entry, entryAt, &values, &valuesAt))
                    strips.offsets = std::move(values), strips.offsetsAt = valuesAt;
                break;
            case kStripByteCounts:
                if (tiff.numbers(entry, entryAt, &values, &valuesAt))
                    strips.lengths = std::move(values);
                break;
            case kTileOffsets:
                if (tiff.numbers(entry, entryAt, &values, &valuesAt))
                    tiles.offsets = std::move(values), tiles.offsetsAt = valuesAt;
                break;
            case kTileByteCounts:
                if (tiff.numbers(entry, entryAt, &values, &valuesAt))
                    tiles.lengths = std::move(values);
                break;
            case kSubIfds:
                if (tiff.numbers(entry, entryAt, &values, &valuesAt))
                    waiting.insert(waiting.end(), values.begin(), values.end());
                break;
            default:
                break;
            }
        }
        // Tiles are tried before strips. The first directory whose parts begin at dataOffset
        // decides, even when endOf finds a length missing and gives nothing.
        for (const Parts* parts : {&tiles, &strips})
            if (startsAt(*parts, dataOffset))
                return endOf(*parts);
        // An offset of 0 ends the chain, since the check at the top of the loop skips it.
        waiting.push_back(tiff.u32(&entries[std::size_t(count) * 12]));
    }
    return std::nullopt;
}

bool sensorDataCutShort(LibRaw& raw, LibRaw_abstract_datastream& stream)
{
    if (raw.error_count() > 0)
        return true;
    const qint64 dataOffset = raw.get_internal_data_pointer()->unpacker_data.data_offset;
    const std::optional<qint64> end = sensorDataEnd(stream, dataOffset);
    // With no end found, nothing can be judged, so the data is not called cut short.
    return end && *end > stream.size();
}

} // namespace plat
