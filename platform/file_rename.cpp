#include "platform/file_rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

RenameResult failed(int code, QString* error)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return code == EEXIST || code == ENOTEMPTY ? RenameResult::TargetExists : RenameResult::Failed;
}

} // namespace

RenameResult renameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Done;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return failed(errno, error);

    // A file system without the flag: a hard link cannot replace anything either.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return RenameResult::Done;
        const int code = errno;
        ::unlink(target.constData());
        return failed(code, error);
    }
    if (errno == EEXIST)
        return failed(errno, error);
    // No hard links there either (FAT, some network shares): look, then rename.
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0)
        return failed(EEXIST, error);
    if (::rename(source.constData(), target.constData()) == 0)
        return RenameResult::Done;
    return failed(errno, error);
}

} // namespace plat
