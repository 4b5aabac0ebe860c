#include "platform/verified_copy.h"

#include "platform/file_rename.h"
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

// Opens a file to read without waiting on a FIFO or a device (the callers
// refuse them once open). A plain file that another program holds a lease
// on (a file server lending it to a client) answers such an open with
// EWOULDBLOCK while the kernel asks the holder to let go: it is opened again,
// waiting for that as any program's open does, rather than taken for unreadable.
int openToRead(const QByteArray& name, int flags)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd >= 0 || errno != EWOULDBLOCK)
        return fd;
    struct stat st {};
    const int statFlags = (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(AT_FDCWD, name.constData(), &st, statFlags) != 0 || !S_ISREG(st.st_mode)) {
        errno = EWOULDBLOCK;
        return -1;
    }
    int again = -1;
    do {
        again = ::open(name.constData(), O_RDONLY | O_CLOEXEC | flags);
    } while (again < 0 && errno == EINTR);
    return again;
}

VerifiedCopy failed(CopyStatus status, const QString& message, int error = 0)
{
    VerifiedCopy out;
    out.status = status;
    out.message = message;
    out.error = error;
    return out;
}

// A failure of the system call just made: its errno is kept with the words.
VerifiedCopy failedCall(CopyStatus status, const char* what, const QString& path)
{
    const int code = errno;
    return failed(status, errnoText(what, path), code);
}

// Whether the file at `taken` holds exactly the bytes of the checked copy at
// `copy`: the taken file is flushed and read from the disk, so that a source
// may be given up for it as for a copy of our own.
bool sameBytesOnDisk(const QByteArray& taken, const QByteArray& copy, qint64 size)
{
    // A FIFO or a device under the name is simply no photo.
    Fd a(openToRead(taken, O_NOFOLLOW));
    if (a.fd < 0)
        return false;
    struct stat st {};
    if (::fstat(a.fd, &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_size) != size)
        return false;
    if (::fsync(a.fd) != 0)
        return false;
    Fd b(::open(copy.constData(), O_RDONLY | O_CLOEXEC));
    if (b.fd < 0)
        return false;
    ::posix_fadvise(a.fd, 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(a.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(b.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<char[]> left(new char[kChunk]);
    std::unique_ptr<char[]> right(new char[kChunk]);
    qint64 compared = 0;
    for (;;) {
        const ssize_t n = readSome(a.fd, left.get(), kChunk);
        if (n < 0)
            return false;
        if (n == 0)
            return compared == size;
        // The copy is a plain local file: it gives as much as asked, up to its end.
        ssize_t m = 0;
        while (m < n) {
            const ssize_t r = readSome(b.fd, right.get() + m, std::size_t(n - m));
            if (r <= 0)
                return false;
            m += r;
        }
        if (std::memcmp(left.get(), right.get(), std::size_t(n)) != 0)
            return false;
        compared += n;
    }
}

} // namespace

void PendingCopy::discard()
{
    temp.remove();
    checked = false;
}

VerifiedCopy writeCopy(const QString& src, const QString& dst, const CopyControl& control, PendingCopy* pending)
{
    *pending = PendingCopy();
    const QByteArray srcName = QFile::encodeName(src);
    // A FIFO or a device is refused just below.
    Fd in(openToRead(srcName, 0));
    if (in.fd < 0)
        return failedCall(CopyStatus::SourceFailed, "cannot open", src);
    struct stat srcStat {};
    if (::fstat(in.fd, &srcStat) != 0)
        return failedCall(CopyStatus::SourceFailed, "cannot read", src);
    if (!S_ISREG(srcStat.st_mode))
        return failed(CopyStatus::SourceFailed, QStringLiteral("%1 is not a plain file").arg(src));
    const FileIdentity source = identityOfStat(srcStat);
    if (fileIdentity(dst).sameFile(source))
        return failed(CopyStatus::SameFile, QStringLiteral("%1 and %2 are the same file").arg(src, dst));

    PendingCopy out;
    out.target = dst;
    QString error;
    out.temp = TempFile::create(dst, 0600, &error);
    // The usual permissions of a new file (not the temporary file's private ones).
    if (!out.temp.valid() || ::fchmod(out.temp.fd(), 0666 & ~processUmask()) != 0) {
        const int code = errno;
        return failed(CopyStatus::TargetFailed, error.isEmpty() ? errnoText("cannot create", dst) : error, code);
    }

    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    HashState hash;
    qint64 copied = 0;
    for (;;) {
        if (control.cancel && control.cancel->load())
            return failed(CopyStatus::Cancelled, QStringLiteral("cancelled")); // `out` removes its file
        const ssize_t n = readSome(in.fd, buffer.get(), kChunk);
        if (n < 0)
            return failedCall(CopyStatus::SourceFailed, "cannot read", src);
        if (n == 0)
            break;
        hash.add(buffer.get(), std::size_t(n));
        if (!writeAll(out.temp.fd(), buffer.get(), n))
            return failedCall(CopyStatus::TargetFailed, "cannot write", dst);
        copied += n;
        if (control.progress)
            control.progress(copied);
    }
    struct stat after {};
    if (::fstat(in.fd, &after) != 0 || identityOfStat(after).size != source.size
        || identityOfStat(after).modifiedNs != source.modifiedNs || copied != source.size)
        return failed(CopyStatus::SourceChanged, QStringLiteral("%1 changed while it was copied").arg(src));

    out.times[0] = srcStat.st_atim;
    out.times[1] = srcStat.st_mtim;
    // The copy keeps the photo's times (set now, so that a flush of the whole disk carries them).
    if (::futimens(out.temp.fd(), out.times) != 0)
        return failedCall(CopyStatus::TargetFailed, "cannot set the time of", dst);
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
    auto dropCall = [&](CopyStatus status, const char* what, const QString& path) {
        VerifiedCopy out = failedCall(status, what, path); // before the discard changes errno
        pending.discard();
        return out;
    };
    if (!pending.temp.valid() || pending.checked)
        return drop(CopyStatus::TargetFailed, QStringLiteral("nothing to commit for %1").arg(dst));
    // Everything goes to the disk (unless a flush of the whole disk just did that).
    if (!flushed && ::fsync(pending.temp.fd()) != 0)
        return dropCall(CopyStatus::TargetFailed, "cannot write", dst);
    struct stat written {};
    if (::fstat(pending.temp.fd(), &written) != 0 || qint64(written.st_size) != pending.copy.bytes)
        return drop(CopyStatus::VerifyFailed, QStringLiteral("%1 has the wrong size after copying").arg(dst));

    // Read the copy back and compare.
    Fd check(::open(pending.temp.path().constData(), O_RDONLY | O_CLOEXEC));
    if (check.fd < 0)
        return dropCall(CopyStatus::VerifyFailed, "cannot read back", dst);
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
            return dropCall(CopyStatus::VerifyFailed, "cannot read back", dst);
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
    const bool placed = keepExisting ? renameNoReplace(pending.temp.path(), target)
                                     : ::rename(pending.temp.path().constData(), target.constData()) == 0;
    if (!placed) {
        const int code = errno;
        const QString message = errnoText("cannot name", dst);
        pending.discard();
        return failed(code == EEXIST ? CopyStatus::TargetExists : CopyStatus::TargetFailed, message, code);
    }
    pending.temp.release(); // it is the target now
    if (syncTargetFolder)
        syncFolder(QFileInfo(dst).absolutePath());
    VerifiedCopy result = pending.copy;
    pending = PendingCopy();
    return result;
}

VerifiedCopy placeCopyUnderFreeName(PendingCopy& pending, bool syncTargetFolder, QString* placedAt,
                                    bool* alreadyThere)
{
    const QString& dst = pending.target;
    if (placedAt)
        placedAt->clear();
    if (alreadyThere)
        *alreadyThere = false;
    if (!pending.temp.valid() || !pending.checked) {
        pending.discard();
        return failed(CopyStatus::TargetFailed, QStringLiteral("%1 was not checked before naming").arg(dst));
    }
    const QByteArray copy = pending.temp.path();
    const qint64 size = pending.copy.bytes;
    const FreeNameRename named = renameToFreeName(QFile::decodeName(copy), dst, [&](const QString& taken) {
        return sameBytesOnDisk(QFile::encodeName(taken), copy, size);
    });
    if (named.result == RenameResult::Failed) {
        pending.discard();
        return failed(CopyStatus::TargetFailed, QStringLiteral("cannot name %1: %2").arg(dst, named.error), named.code);
    }
    if (named.renamed())
        pending.temp.release(); // it is the photo now
    else if (alreadyThere)
        *alreadyThere = true; // the same bytes are there: our copy goes
    if (placedAt)
        *placedAt = named.path;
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
        const int code = errno;
        if (error)
            *error = errnoText("cannot find", src);
        errno = code;
        return RemoveStatus::Failed;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        if (error)
            *error = QStringLiteral("%1 is read-only").arg(src);
        return RemoveStatus::ReadOnly;
    }
    const FileIdentity now = identityOfStat(st);
    if (!now.sameFile(copied) || now.size != copied.size || now.modifiedNs != copied.modifiedNs) {
        if (error)
            *error = QStringLiteral("%1 changed after it was copied").arg(src);
        return RemoveStatus::Changed;
    }
    if (::unlink(name.constData()) != 0) {
        const int code = errno;
        if (error)
            *error = errnoText("cannot delete", src);
        errno = code;
        return RemoveStatus::Failed;
    }
    syncFolder(QFileInfo(src).absolutePath());
    return RemoveStatus::Removed;
}

} // namespace plat
