#include "platform/metadata/internal/jpeg_head.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace meta::internal {
namespace {

// Metadata segments are at most 64 KB each; a head larger than this is no
// photo's (and goes the slow, whole-file way).
constexpr qint64 kLongestHead = 32 << 20;
constexpr qint64 kChunk = 128 << 10;

} // namespace

std::optional<JpegHead> readJpegHead(const QString& path)
{
    const int fd = plat::openRegularFile(path);
    if (fd < 0)
        return std::nullopt;
    std::optional<JpegHead> head = readJpegHead(fd);
    ::close(fd);
    return head;
}

std::optional<JpegHead> readJpegHead(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    const qint64 fileSize = qint64(st.st_size);
    QByteArray head;
    // Makes sure bytes [0, end) are read; false when the file is shorter.
    const auto have = [&](qint64 end) {
        while (head.size() < end) {
            if (head.size() >= kLongestHead)
                return false;
            const qint64 want = std::max(kChunk, end - head.size());
            const qsizetype at = head.size();
            head.resize(at + want);
            ssize_t n = 0;
            do
                n = ::pread(fd, head.data() + at, std::size_t(want), at);
            while (n < 0 && errno == EINTR);
            head.truncate(at + std::max<ssize_t>(n, 0));
            if (n <= 0)
                return false;
        }
        return true;
    };
    const auto byte = [&](qint64 at) { return uchar(head[at]); };
    if (!have(4) || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    qint64 pos = 2;
    while (true) {
        if (!have(pos + 2) || byte(pos) != 0xFF)
            return std::nullopt;
        while (byte(pos + 1) == 0xFF) { // fill bytes
            ++pos;
            if (!have(pos + 2))
                return std::nullopt;
        }
        const uchar marker = byte(pos + 1);
        const qint64 markerStart = pos;
        pos += 2;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD9)
            return std::nullopt; // the end before any scan
        if (!have(pos + 2))
            return std::nullopt;
        const qint64 length = qint64(byte(pos)) << 8 | byte(pos + 1);
        if (length < 2 || !have(pos + length))
            return std::nullopt;
        pos += length;
        if (marker == 0xDA) { // SOS: the head ends with it
            if (pos >= fileSize)
                return std::nullopt;
            head.truncate(pos);
            return JpegHead{head, qsizetype(markerStart)};
        }
    }
}

} // namespace meta::internal
