#include "platform/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

void set(FileReadFailure* out, FileReadFailure value)
{
    if (out)
        *out = value;
}

FileReadFailure failureOfErrno(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? FileReadFailure::Missing : FileReadFailure::Unreadable;
}

// Reads up to `count` bytes from fd's start; fewer only at the end of the file.
bool readUpTo(int fd, qint64 count, QByteArray* out)
{
    out->resize(count);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, out->data() + done, std::size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    out->truncate(done);
    return true;
}

FileBytes readFile(const QString& path, qint64 limit, bool headOnly)
{
    FileBytes result;
    qint64 size = 0;
    const int fd = openRegularFile(path, &result.failure, &size);
    if (fd < 0)
        return result;
    result.identity = identityOfOpenFile(fd);
    qint64 count = size;
    if (headOnly)
        count = std::min(size, limit);
    else if (size > limit)
        result.failure = FileReadFailure::TooLarge;
    if (result.ok() && !readUpTo(fd, count, &result.bytes)) {
        result.failure = FileReadFailure::Unreadable;
        result.bytes.clear();
    }
    ::close(fd);
    return result;
}

} // namespace

FileIdentity identityOfStat(const struct stat& st)
{
    FileIdentity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

FileIdentity identityOfOpenFile(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return identityOfStat(st);
}

FileIdentity fileIdentity(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return identityOfStat(st);
}

int openRegularFile(const QString& path, FileReadFailure* failure, qint64* size)
{
    set(failure, FileReadFailure::None);
    if (path.isEmpty()) {
        set(failure, FileReadFailure::Missing);
        return -1;
    }
    // O_NONBLOCK: opening a pipe with no writer returns at once instead of
    // waiting; the descriptor is refused below before anything reads it.
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A plain file another program holds a lease on (a file server lending it
    // to a client) answers EWOULDBLOCK while the kernel asks the holder to let
    // go: it is opened again, waiting for that as any program's open does.
    struct stat named {};
    if (fd < 0 && errno == EWOULDBLOCK && ::stat(name.constData(), &named) == 0 && S_ISREG(named.st_mode)) {
        do {
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        set(failure, failureOfErrno(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        set(failure, FileReadFailure::NotRegular);
        ::close(fd);
        return -1;
    }
    // A regular file never blocks; reads go on in the ordinary way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

FileBytes readRegularFile(const QString& path, qint64 limit)
{
    return readFile(path, limit, false);
}

FileBytes readRegularFileHead(const QString& path, qint64 count)
{
    return readFile(path, std::max<qint64>(count, 0), true);
}

FileBytes readOpenFile(int fd, qint64 count)
{
    FileBytes result;
    result.identity = identityOfOpenFile(fd);
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0 || !readUpTo(fd, std::max<qint64>(count, 0), &result.bytes)) {
        result.failure = FileReadFailure::Unreadable;
        result.bytes.clear();
    }
    return result;
}

std::unique_ptr<QFile> openRegularQFile(const QString& path, FileReadFailure* failure)
{
    const int fd = openRegularFile(path, failure);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    // The QFile owns the descriptor and closes it.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (failure)
            *failure = FileReadFailure::Unreadable;
        return nullptr;
    }
    return file;
}

} // namespace plat
