#include "platform/verified_copy.h"

#include "platform/posix_io.h"

#include <QFile>
#include <QFileInfo>

#include <xxhash.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr std::size_t kChunk = 256u << 10; // small enough to stay in the cache between read, checksum and write

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

struct HashState {
    XXH3_state_t* state = XXH3_createState();
    HashState() { XXH3_64bits_reset(state); }
    ~HashState() { XXH3_freeState(state); }
    void add(const void* data, std::size_t n) { XXH3_64bits_update(state, data, n); }
    quint64 digest() const { return XXH3_64bits_digest(state); }
};

QString errnoText(const char* what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

FileIdentity identityOf(const struct stat& st)
{
    FileIdentity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

// Reads up to n bytes; -1 on error.
ssize_t readSome(int fd, char* data, std::size_t n)
{
    for (;;) {
        const ssize_t r = ::read(fd, data, n);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

VerifiedCopy failed(CopyStatus status, const QString& message)
{
    VerifiedCopy out;
    out.status = status;
    out.message = message;
    return out;
}

// Renames a file to a name that must not exist yet; false with errno EEXIST
// when it does (also when it appeared a moment ago). File systems without an
// atomic way get a hard link, then a placeholder created exclusively.
bool renameKeepingExisting(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // The name is ours once created exclusively; the rename then only replaces our own placeholder.
    const int placeholder = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return false;
    ::close(placeholder);
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    const int saved = errno;
    ::unlink(to.constData());
    errno = saved;
    return false;
}

} // namespace

FileIdentity fileIdentity(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return identityOf(st);
}

void PendingCopy::discard()
{
    temp.remove();
    checked = false;
}

VerifiedCopy writeCopy(const QString& src, const QString& dst, const CopyControl& control, PendingCopy* pending)
{
    *pending = PendingCopy();
    const QByteArray srcName = QFile::encodeName(src);
    // Without waiting: a FIFO or a device would block the open itself (it is refused just below).
    Fd in(::open(srcName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.fd < 0)
        return failed(CopyStatus::SourceFailed, errnoText("cannot open", src));
    struct stat srcStat {};
    if (::fstat(in.fd, &srcStat) != 0)
        return failed(CopyStatus::SourceFailed, errnoText("cannot read", src));
    if (!S_ISREG(srcStat.st_mode))
        return failed(CopyStatus::SourceFailed, QStringLiteral("%1 is not a plain file").arg(src));
    const FileIdentity source = identityOf(srcStat);
    if (fileIdentity(dst).sameFile(source))
        return failed(CopyStatus::SameFile, QStringLiteral("%1 and %2 are the same file").arg(src, dst));

    PendingCopy out;
    out.target = dst;
    QString error;
    out.temp = TempFile::create(dst, 0600, &error);
    // The usual permissions of a new file (not the temporary file's private ones).
    if (!out.temp.valid() || ::fchmod(out.temp.fd(), 0666 & ~processUmask()) != 0)
        return failed(CopyStatus::TargetFailed, error.isEmpty() ? errnoText("cannot create", dst) : error);

    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    HashState hash;
    qint64 copied = 0;
    for (;;) {
        if (control.cancel && control.cancel->load())
            return failed(CopyStatus::Cancelled, QStringLiteral("cancelled")); // `out` removes its file
        const ssize_t n = readSome(in.fd, buffer.get(), kChunk);
        if (n < 0)
            return failed(CopyStatus::SourceFailed, errnoText("cannot read", src));
        if (n == 0)
            break;
        hash.add(buffer.get(), std::size_t(n));
        if (!writeAll(out.temp.fd(), buffer.get(), n))
            return failed(CopyStatus::TargetFailed, errnoText("cannot write", dst));
        copied += n;
        if (control.progress)
            control.progress(copied);
    }
    struct stat after {};
    if (::fstat(in.fd, &after) != 0 || identityOf(after).size != source.size
        || identityOf(after).modifiedNs != source.modifiedNs || copied != source.size)
        return failed(CopyStatus::SourceChanged, QStringLiteral("%1 changed while it was copied").arg(src));

    out.times[0] = srcStat.st_atim;
    out.times[1] = srcStat.st_mtim;
    // The copy keeps the photo's times (set now, so that a flush of the whole disk carries them).
    if (::futimens(out.temp.fd(), out.times) != 0)
        return failed(CopyStatus::TargetFailed, errnoText("cannot set the time of", dst));
    out.copy.source = source;
    out.copy.checksum = hash.digest();
    out.copy.bytes = copied;
    VerifiedCopy result = out.copy;
    *pending = std::move(out);
    return result;
}

bool flushFileSystemOf(const PendingCopy& pending)
{
    return pending.temp.valid() && ::syncfs(pending.temp.fd()) == 0;
}

VerifiedCopy verifyCopy(PendingCopy& pending, const CopyControl& control, bool flushed)
{
    const QString& dst = pending.target;
    auto drop = [&](CopyStatus status, const QString& message) {
        pending.discard();
        return failed(status, message);
    };
    if (!pending.temp.valid() || pending.checked)
        return drop(CopyStatus::TargetFailed, QStringLiteral("nothing to commit for %1").arg(dst));
    // Everything goes to the disk (unless a flush of the whole disk just did that).
    if (!flushed && ::fsync(pending.temp.fd()) != 0)
        return drop(CopyStatus::TargetFailed, errnoText("cannot write", dst));
    struct stat written {};
    if (::fstat(pending.temp.fd(), &written) != 0 || qint64(written.st_size) != pending.copy.bytes)
        return drop(CopyStatus::VerifyFailed, QStringLiteral("%1 has the wrong size after copying").arg(dst));

    // Read the copy back and compare.
    Fd check(::open(pending.temp.path().constData(), O_RDONLY | O_CLOEXEC));
    if (check.fd < 0)
        return drop(CopyStatus::VerifyFailed, errnoText("cannot read back", dst));
    if (control.verifyFromDisk)
        ::posix_fadvise(check.fd, 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(check.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    HashState hash;
    qint64 readBack = 0;
    for (;;) {
        if (control.cancel && control.cancel->load())
            return drop(CopyStatus::Cancelled, QStringLiteral("cancelled"));
        const ssize_t n = readSome(check.fd, buffer.get(), kChunk);
        if (n < 0)
            return drop(CopyStatus::VerifyFailed, errnoText("cannot read back", dst));
        if (n == 0)
            break;
        hash.add(buffer.get(), std::size_t(n));
        readBack += n;
    }
    if (readBack != pending.copy.bytes || hash.digest() != pending.copy.checksum)
        return drop(CopyStatus::VerifyFailed, QStringLiteral("%1 differs from its source after copying").arg(dst));
    pending.checked = true;
    return pending.copy;
}

VerifiedCopy placeCopy(PendingCopy& pending, bool syncTargetFolder, bool keepExisting)
{
    const QString& dst = pending.target;
    if (!pending.temp.valid() || !pending.checked) {
        pending.discard();
        return failed(CopyStatus::TargetFailed, QStringLiteral("%1 was not checked before naming").arg(dst));
    }
    const QByteArray target = QFile::encodeName(dst);
    const bool placed = keepExisting ? renameKeepingExisting(pending.temp.path(), target)
                                     : ::rename(pending.temp.path().constData(), target.constData()) == 0;
    if (!placed) {
        const bool exists = errno == EEXIST;
        const QString message = errnoText("cannot name", dst);
        pending.discard();
        return failed(exists ? CopyStatus::TargetExists : CopyStatus::TargetFailed, message);
    }
    pending.temp.release(); // it is the target now
    if (syncTargetFolder)
        syncFolder(QFileInfo(dst).absolutePath());
    VerifiedCopy result = pending.copy;
    pending = PendingCopy();
    return result;
}

VerifiedCopy commitCopy(PendingCopy& pending, const CopyControl& control, bool syncTargetFolder)
{
    const VerifiedCopy checked = verifyCopy(pending, control, false);
    if (!checked.ok())
        return checked;
    return placeCopy(pending, syncTargetFolder, control.keepExisting);
}

VerifiedCopy copyFileVerified(const QString& src, const QString& dst, const CopyControl& control)
{
    PendingCopy pending;
    const VerifiedCopy written = writeCopy(src, dst, control, &pending);
    if (!written.ok())
        return written;
    return commitCopy(pending, control, true);
}

RemoveStatus removeCopiedSource(const QString& src, const FileIdentity& copied, QString* error)
{
    const QByteArray name = QFile::encodeName(src);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        if (error)
            *error = errnoText("cannot find", src);
        return RemoveStatus::Failed;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        if (error)
            *error = QStringLiteral("%1 is read-only").arg(src);
        return RemoveStatus::ReadOnly;
    }
    const FileIdentity now = identityOf(st);
    if (!now.sameFile(copied) || now.size != copied.size || now.modifiedNs != copied.modifiedNs) {
        if (error)
            *error = QStringLiteral("%1 changed after it was copied").arg(src);
        return RemoveStatus::Changed;
    }
    if (::unlink(name.constData()) != 0) {
        if (error)
            *error = errnoText("cannot delete", src);
        return RemoveStatus::Failed;
    }
    syncFolder(QFileInfo(src).absolutePath());
    return RemoveStatus::Removed;
}

} // namespace plat
