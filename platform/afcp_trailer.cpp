#include "platform/afcp_trailer.h"

#include <cerrno>
#include <unistd.h>

namespace plat {
namespace {

// The largest trailer read into memory: IPTC data and a preview or two.
constexpr qint64 kLongestTrailer = 64LL << 20;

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

} // namespace

std::optional<MovedTrailer> afcpTrailerMovedBy(int fd, qint64 size, qint64 after, qint64 by)
{
    QByteArray end;
    if (fd < 0 || size < 24 || !readAt(fd, size - 12, 12, &end) || !end.startsWith("AXS")
        || (end[3] != '!' && end[3] != '*'))
        return std::nullopt;
    const bool big = end[3] == '!';
    const auto get32 = [big](const QByteArray& d, qsizetype at) {
        const auto b = [&](int i) { return quint32(uchar(d[at + i])); };
        return big ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3) : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
    };
    const auto get16 = [big](const QByteArray& d, qsizetype at) {
        const auto b = [&](int i) { return quint32(uchar(d[at + i])); };
        return big ? b(0) << 8 | b(1) : b(1) << 8 | b(0);
    };
    const auto put32 = [big](QByteArray& d, qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            d[at + (big ? i : 3 - i)] = char(v >> (24 - 8 * i));
    };
    const qint64 start = get32(end, 4);
    if (start < after || start + 24 > size || size - start > kLongestTrailer)
        return std::nullopt;
    MovedTrailer moved{start, {}};
    if (!readAt(fd, start, size - start, &moved.bytes) || !moved.bytes.startsWith(end.left(4)))
        return std::nullopt;
    const qint64 entries = get16(moved.bytes, 6);
    if (12 + entries * 12 > moved.bytes.size() - 12)
        return std::nullopt;
    const auto shifted = [&](quint32 value) -> std::optional<quint32> {
        const qint64 now = qint64(value) + by;
        if (now < 0 || now > 0xFFFFFFFFLL)
            return std::nullopt;
        return quint32(now);
    };
    const qsizetype endAt = moved.bytes.size() - 12;
    const auto newStart = shifted(quint32(start));
    if (!newStart)
        return std::nullopt;
    put32(moved.bytes, endAt + 4, *newStart);
    for (qint64 i = 0; i < entries; ++i) {
        const qsizetype field = qsizetype(12 + i * 12 + 8);
        const quint32 offset = get32(moved.bytes, field);
        if (offset < after)
            continue; // not in the trailer: it did not move
        const auto now = shifted(offset);
        if (!now)
            return std::nullopt;
        put32(moved.bytes, field, *now);
    }
    return moved;
}

} // namespace plat
