#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

// The rename itself only lasts across a power cut once the folder entry is on disk.
void syncFolderOf(const QString& path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Opens a QSaveFile for target, with the permissions the final file should have.
bool openSaveFile(QSaveFile& out, const QString& target, QFileDevice::Permissions newFilePerms,
                  QString* error)
{
    const QFileInfo info(target);
    if (info.isDir()) {
        setError(error, QStringLiteral("%1 is a folder").arg(target));
        return false;
    }
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        return false;
    }
    const QFileDevice::Permissions perms = info.exists() ? info.permissions() : newFilePerms;
    if (perms != QFileDevice::Permissions())
        out.setPermissions(perms);
    // A file rewritten by root (or by a member of its group) keeps its owner
    // and group. Where we may not give it away, it becomes ours, as any save would.
    struct stat st {};
    if (info.exists() && ::stat(QFile::encodeName(target).constData(), &st) == 0 && out.handle() >= 0)
        if (::fchown(out.handle(), st.st_uid, st.st_gid) != 0)
            (void)::fchown(out.handle(), uid_t(-1), st.st_gid);
    return true;
}

bool commit(QSaveFile& out, const QString& target, QString* error)
{
    // QSaveFile (Qt 6.4) misses a failure of the final flush that its commit
    // makes: data still in its buffer (under 16 KB) that the disk refuses
    // would leave a cut-off file in place, reported as written. So flush first.
    if (!out.flush()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        setError(error, QStringLiteral("cannot replace %1: %2").arg(target, out.errorString()));
        return false;
    }
    syncFolderOf(target);
    return true;
}

} // namespace

bool replaceFileAtomically(const QString& target, const QByteArray& data, QString* error)
{
    QSaveFile out(target);
    // Left empty: a new file keeps the 0666-minus-umask mode QSaveFile gives it.
    if (!openSaveFile(out, target, QFileDevice::Permissions(), error))
        return false;
    if (out.write(data) != data.size()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        out.cancelWriting();
        return false;
    }
    return commit(out, target, error);
}

bool writePermitted(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.constData(), W_OK) == 0;
}

bool copyFileAtomically(const QString& src, const QString& dst, QString* error)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(src, in.errorString()));
        return false;
    }
    QSaveFile out(dst);
    if (!openSaveFile(out, dst, in.permissions(), error))
        return false;

    constexpr qint64 chunkSize = 1 << 20;
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(chunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            setError(error, QStringLiteral("cannot read %1: %2").arg(src, in.errorString()));
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            setError(error, QStringLiteral("cannot write %1: %2").arg(dst, out.errorString()));
            out.cancelWriting();
            return false;
        }
        if (chunk.isEmpty())
            break;
    }
    return commit(out, dst, error);
}

} // namespace plat
