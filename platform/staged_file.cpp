#include "platform/staged_file.h"

#include "platform/file_rename.h"
#include "platform/posix_io.h"
#include "platform/regular_file.h"
#include "platform/write_confinement.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Replacing what is there under the target's name changes a file in place.
bool confines(const StagingOptions& options)
{
    return !options.replaceLink && !options.keepExisting && !options.ownDocument;
}

// Why a change of what is there now under `target` is refused (see
// plat::inPlaceRefusal); empty when nothing is there or it is allowed.
QString refusedInPlace(const QString& target)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
        return {};
    return inPlaceRefusal(target);
}

// Where the content goes: through a symbolic link to the file it names,
// unless the link itself is to be replaced; empty, with the reason, for a link
// whose file lies in another folder, or for a file outside the folders
// in-place changes are confined to.
QString resolved(const QString& target, const StagingOptions& options, QString* error)
{
    if (confines(options))
        if (const QString refused = refusedInPlace(target); !refused.isEmpty()) {
            setError(error, refused);
            return {};
        }
    const QFileInfo info(target);
    if (options.replaceLink || options.keepExisting || !info.isSymLink())
        return target;
    if (const QString refused = linkLeavingFolder(target); !refused.isEmpty()) {
        setError(error, refused);
        return {};
    }
    // A link to nothing (or to another link to nothing) has no photo to change.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        setError(error, QStringLiteral("%1 is a link to nothing; it is left as it is").arg(target));
    return real;
}

// Flushes the written temporary file; on any failure removes it.
bool finish(TempFile& temp, bool written, const QString& target, QString* error)
{
    if (!written) {
        setError(error, QStringLiteral("cannot write beside %1: %2").arg(target, systemError()));
        temp.remove();
        return false;
    }
    if (::fsync(temp.fd()) != 0) {
        setError(error, QStringLiteral("cannot flush %1 to disk: %2").arg(target, systemError()));
        temp.remove();
        return false;
    }
    return true;
}

struct CommitProbe {
    std::mutex lock;
    std::function<void(const QString&)> probe;
};

CommitProbe& commitProbe()
{
    static CommitProbe p;
    return p;
}

void runCommitProbe(const QString& target)
{
    std::function<void(const QString&)> probe;
    {
        CommitProbe& p = commitProbe();
        const std::lock_guard<std::mutex> hold(p.lock);
        probe = p.probe;
    }
    if (probe)
        probe(target);
}

} // namespace

void setRewriteCommitProbe(std::function<void(const QString& target)> probe)
{
    CommitProbe& p = commitProbe();
    const std::lock_guard<std::mutex> hold(p.lock);
    p.probe = std::move(probe);
}

// The user chose the link's folder: a change there must never reach a photo
// somewhere else. Folders are told apart by what they are (device and inode),
// not by how they are named: a folder reached through a linked parent or a
// bind mount is the same folder.
QString linkLeavingFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {};
    QString real = info.canonicalFilePath();
    if (real.isEmpty())
        real = info.symLinkTarget(); // a link to nothing: where it would be made
    struct stat linkFolder {};
    struct stat realFolder {};
    const bool same = ::stat(QFile::encodeName(info.absolutePath()).constData(), &linkFolder) == 0
                      && ::stat(QFile::encodeName(QFileInfo(real).absolutePath()).constData(), &realFolder) == 0
                      && linkFolder.st_dev == realFolder.st_dev && linkFolder.st_ino == realFolder.st_ino;
    if (same)
        return {};
    return QStringLiteral("%1 is a link to %2, outside its folder; it is left as it is").arg(path, info.symLinkTarget());
}

StagedFile StagedFile::fromBytes(const QString& link, const QByteArray& data, QString* error,
                                 const StagingOptions& options)
{
    const QString target = resolved(link, options, error);
    StagedFile staged;
    if (target.isEmpty())
        return staged;
    TempFile temp = TempFile::create(target, 0600, error);
    if (!temp.valid() || !finish(temp, writeAll(temp.fd(), data.constData(), data.size()), target, error))
        return staged;
    staged.target_ = target;
    staged.temp_ = std::move(temp);
    staged.newMode_ = 0666 & ~processUmask();
    staged.replaceLink_ = options.replaceLink;
    staged.keepExisting_ = options.keepExisting;
    staged.confined_ = confines(options);
    staged.unchangedSince_ = options.unchangedSince;
    return staged;
}

StagedFile StagedFile::fromCopy(const QString& src, const QString& link, QString* error,
                                const StagingOptions& options)
{
    const QString target = resolved(link, options, error);
    StagedFile staged;
    if (target.isEmpty())
        return staged;
    // A plain file only: a pipe or a device under the name is never waited on
    // (opening it for reading would wait for a writer for ever).
    FileReadFailure failure = FileReadFailure::None;
    const std::unique_ptr<QFile> opened = openRegularQFile(src, &failure);
    struct stat st {};
    // The mode bits themselves: Qt's view of them adds what root may do anyway.
    if (!opened || ::fstat(opened->handle(), &st) != 0) {
        const QString why = opened ? opened->errorString()
                            : failure == FileReadFailure::Missing    ? QStringLiteral("no such file")
                            : failure == FileReadFailure::NotRegular ? QStringLiteral("not a plain file")
                                                                     : systemError();
        setError(error, QStringLiteral("cannot read %1: %2").arg(src, why));
        return staged;
    }
    QFile& in = *opened;
    TempFile temp = TempFile::create(target, 0600, error);
    if (!temp.valid())
        return staged;
    constexpr qint64 kChunk = 1 << 20;
    bool written = true;
    while (written) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                setError(error, QStringLiteral("cannot read %1: %2").arg(src, in.errorString()));
                return staged; // `temp` goes with it
            }
            break;
        }
        written = writeAll(temp.fd(), chunk.constData(), chunk.size());
    }
    if (written && options.keepTimes) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        written = ::futimens(temp.fd(), times) == 0;
    }
    if (!finish(temp, written, target, error))
        return staged;
    staged.target_ = target;
    staged.temp_ = std::move(temp);
    staged.newMode_ = st.st_mode & 07777;
    staged.replaceLink_ = options.replaceLink;
    staged.keepExisting_ = options.keepExisting;
    staged.confined_ = confines(options);
    staged.unchangedSince_ = options.unchangedSince;
    return staged;
}

StagedFile StagedFile::fromHeadAndTail(const QString& link, const QByteArray& head, int tailSource,
                                       const FileIdentity& readAs, qint64 tailOffset, QString* error,
                                       const QByteArray& newEnd)
{
    return stageHeadAndTail(link, head, tailSource, tailOffset, error, newEnd, readAs);
}

StagedFile StagedFile::fromHeadAndTail(const QString& link, const QByteArray& head, const QString& tailSource,
                                       qint64 tailOffset, QString* error, const QByteArray& newEnd)
{
    FileReadFailure failure = FileReadFailure::None;
    const int in = openRegularFile(tailSource, &failure);
    if (in < 0) {
        setError(error, QStringLiteral("cannot read %1: %2")
                            .arg(tailSource, failure == FileReadFailure::Missing      ? QStringLiteral("no such file")
                                             : failure == FileReadFailure::NotRegular ? QStringLiteral("not a plain file")
                                                                                      : systemError()));
        return {};
    }
    StagedFile staged = stageHeadAndTail(link, head, in, tailOffset, error, newEnd, {});
    ::close(in);
    return staged;
}

StagedFile StagedFile::stageHeadAndTail(const QString& link, const QByteArray& head, int in, qint64 tailOffset,
                                        QString* error, const QByteArray& newEnd,
                                        const FileIdentity& unchangedSince)
{
    const QString target = resolved(link, {}, error);
    StagedFile staged;
    if (target.isEmpty())
        return staged;
    struct stat st {};
    if (::fstat(in, &st) != 0 || tailOffset < 0 || tailOffset + newEnd.size() > st.st_size) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(link, systemError()));
        return staged;
    }
    TempFile temp = TempFile::create(target, 0600, error);
    if (!temp.valid())
        return staged;
    const int fd = temp.fd();
    bool written = writeAll(fd, head.constData(), head.size());
    loff_t from = tailOffset;
    qint64 left = st.st_size - newEnd.size() - tailOffset;
    bool kernelCopy = true;
    while (written && left > 0) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, &from, fd, nullptr, std::size_t(left), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                written = false;
                break;
            }
            kernelCopy = false; // not here (or the file shrank): copy through memory
        }
        char buffer[1 << 16];
        const ssize_t n = ::pread(in, buffer, std::min<qint64>(left, qint64(sizeof buffer)), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        written = writeAll(fd, buffer, n);
        from += n;
        left -= n;
    }
    written = written && writeAll(fd, newEnd.constData(), newEnd.size());
    if (!finish(temp, written, target, error))
        return staged;
    staged.target_ = target;
    staged.temp_ = std::move(temp);
    staged.newMode_ = 0666 & ~processUmask();
    staged.confined_ = true;
    staged.unchangedSince_ = unchangedSince;
    return staged;
}

bool StagedFile::commit(QString* error)
{
    if (!valid()) {
        setError(error, QStringLiteral("nothing staged for %1").arg(target_));
        return false;
    }
    changedMeanwhile_ = false;
    // Asked again now: the folder on screen may have changed since staging,
    // or a file may have arrived under the name.
    if (confined_)
        if (const QString refused = refusedInPlace(target_); !refused.isEmpty()) {
            setError(error, refused);
            discard();
            return false;
        }
    // Another program saved the file since it was read (or put another file
    // under its name): its version stays, ours was made from the older one.
    // (Our own writers of one file take turns: platform/file_write_lock.h.)
    if (unchangedSince_.valid()) {
        runCommitProbe(target_);
        if (!fileIdentity(target_).sameVersion(unchangedSince_)) {
            setError(error, QStringLiteral("%1 was changed by another program while it was being rewritten; "
                                           "it is left as that program saved it")
                                .arg(target_));
            changedMeanwhile_ = true;
            discard();
            return false;
        }
    }
    const QByteArray target = QFile::encodeName(target_);
    const int fd = temp_.fd();
    struct stat st {};
    const bool ownName = replaceLink_ || keepExisting_; // a link there is the file of that name
    const int looked = ownName ? ::lstat(target.constData(), &st) : ::stat(target.constData(), &st);
    if (looked == 0 && S_ISREG(st.st_mode)) {
        ::fchmod(fd, st.st_mode & 07777);
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), st.st_gid);
    } else {
        ::fchmod(fd, mode_t(newMode_));
    }
    if (keepExisting_) {
        if (!renameNoReplace(temp_.path(), target)) {
            setError(error, errno == EEXIST
                                ? QStringLiteral("%1 is there already; it is left as it is").arg(target_)
                                : QStringLiteral("cannot put %1 in place: %2").arg(target_, systemError()));
            discard();
            return false;
        }
        temp_.release(); // it is the target now
        return true;
    }
    if (!temp_.renameTo(target)) {
        setError(error, QStringLiteral("cannot put %1 in place: %2").arg(target_, systemError()));
        discard();
        return false;
    }
    return true;
}

void StagedFile::discard() { temp_.remove(); }

} // namespace plat
