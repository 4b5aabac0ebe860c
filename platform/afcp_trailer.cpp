#include "platform/afcp_trailer.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace plat {
namespace {

// The largest trailer read into memory: IPTC data and a preview or two.
constexpr qint64 kLongestTrailer = 64LL << 20;
// A header or an end record: signature ("AXS!" Motorola, "AXS*" Intel
// order), then two numbers; a directory entry: tag, size, offset.
constexpr qint64 kRecord = 12;
// How much of the file's end is searched for a trailer at a time.
constexpr qint64 kSearchStep = 1LL << 20;

bool readAt(int fd, qint64 at, qint64 count, QByteArray* out)
{
    out->resize(count);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out->data() + done, std::size_t(count - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool isSignature(const char* d)
{
    return d[0] == 'A' && d[1] == 'X' && d[2] == 'S' && (d[3] == '!' || d[3] == '*');
}

struct Numbers {
    bool big = true;
    quint32 get32(const QByteArray& d, qsizetype at) const
    {
        const auto b = [&](int i) { return quint32(uchar(d[at + i])); };
        return big ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3) : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
    }
    quint32 get16(const QByteArray& d, qsizetype at) const
    {
        const auto b = [&](int i) { return quint32(uchar(d[at + i])); };
        return big ? b(0) << 8 | b(1) : b(1) << 8 | b(0);
    }
    void put32(QByteArray& d, qsizetype at, quint32 v) const
    {
        for (int i = 0; i < 4; ++i)
            d[at + (big ? i : 3 - i)] = char(v >> (24 - 8 * i));
    }
};

// The trailer whose end record ends at `end` (the file's end, or where a
// trailer another program appended after it begins), from its start to the
// file's end (`size`), its offsets moved by `by`. `strict` asks more of a
// trailer found inside the file than of one ending it: every part its
// directory lists lies inside it, so that bytes that merely look like an end
// record are never taken for one.
std::optional<MovedTrailer> trailerEndingAt(int fd, qint64 end, qint64 size, qint64 after, qint64 by, bool strict)
{
    QByteArray record;
    if (end - after < 2 * kRecord || !readAt(fd, end - kRecord, kRecord, &record) || !isSignature(record.constData()))
        return std::nullopt;
    const Numbers n{record[3] == '!'};
    const qint64 start = n.get32(record, 4);
    if (start < after || start + 2 * kRecord > end || size - start > kLongestTrailer)
        return std::nullopt;
    MovedTrailer moved{start, {}};
    if (!readAt(fd, start, size - start, &moved.bytes) || !moved.bytes.startsWith(record.left(4)))
        return std::nullopt;
    const qsizetype endAt = qsizetype(end - start) - kRecord; // the end record in moved.bytes
    const qint64 entries = n.get16(moved.bytes, 6);
    const qint64 directoryEnd = kRecord + entries * kRecord;
    if (directoryEnd > endAt)
        return std::nullopt;
    if (strict) {
        for (qint64 i = 0; i < entries; ++i) {
            const qint64 partSize = n.get32(moved.bytes, qsizetype(kRecord + i * kRecord + 4));
            const qint64 offset = n.get32(moved.bytes, qsizetype(kRecord + i * kRecord + 8));
            if (offset < start + directoryEnd || offset + partSize > start + endAt)
                return std::nullopt;
        }
    }
    const auto shifted = [&](quint32 value) -> std::optional<quint32> {
        const qint64 now = qint64(value) + by;
        if (now < 0 || now > 0xFFFFFFFFLL)
            return std::nullopt;
        return quint32(now);
    };
    const auto newStart = shifted(quint32(start));
    if (!newStart)
        return std::nullopt;
    n.put32(moved.bytes, endAt + 4, *newStart);
    for (qint64 i = 0; i < entries; ++i) {
        const qsizetype field = qsizetype(kRecord + i * kRecord + 8);
        const quint32 offset = n.get32(moved.bytes, field);
        if (offset < after)
            continue; // not in the trailer: it did not move
        const auto now = shifted(offset);
        if (!now)
            return std::nullopt;
        n.put32(moved.bytes, field, *now);
    }
    return moved;
}

} // namespace

std::optional<MovedTrailer> afcpTrailerMovedBy(int fd, qint64 size, qint64 after, qint64 by)
{
    if (fd < 0 || size < 2 * kRecord)
        return std::nullopt;
    if (auto atTheEnd = trailerEndingAt(fd, size, size, after, by, false))
        return atTheEnd;
    // Other programs append trailers of their own after it (a phone's
    // Samsung trailer, Photo Mechanic's, Canon's ...): its end record is
    // searched for back from the file's end, within the longest trailer
    // read, and taken where the directory it leads to holds together.
    const qint64 lowest = std::max(after, size - kLongestTrailer);
    QByteArray chunk;
    for (qint64 chunkEnd = size - kRecord; chunkEnd > lowest;) {
        const qint64 chunkStart = std::max(lowest, chunkEnd - kSearchStep);
        // Three bytes more, so that a signature across two chunks is seen.
        const qint64 length = std::min(chunkEnd + 3, size) - chunkStart;
        if (!readAt(fd, chunkStart, length, &chunk))
            return std::nullopt;
        for (qsizetype at = chunk.lastIndexOf("AXS", chunkEnd - chunkStart - 1); at >= 0;
             at = at > 0 ? chunk.lastIndexOf("AXS", at - 1) : -1) {
            const qint64 recordEnd = chunkStart + at + kRecord;
            if (at + 3 < chunk.size() && isSignature(chunk.constData() + at) && recordEnd < size)
                if (auto found = trailerEndingAt(fd, recordEnd, size, after, by, true))
                    return found;
        }
        chunkEnd = chunkStart;
    }
    return std::nullopt;
}

} // namespace plat
