/*
 * Wraps POSIX file calls: a write loop that retries interruptions and treats a zero-byte write as
 * an I/O error, a folder fsync that makes renames into it durable, and a umask read from /proc
 * that never changes the mask.
 */
#include "platform/posix_io.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // A short write moves data and size on, and the loop asks again for the rest; only an
        // error or a zero count ends it early.
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // nothing taken and no reason given: never loop on it
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The field after "Umask:" is octal, so "0022" parses as 18; a line that fails to
                // parse is skipped and the scan goes on.
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(value);
            }
    return mode_t(022); // /proc is always there on Linux; the usual mask otherwise
}

} // namespace plat
