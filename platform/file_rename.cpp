#include "platform/file_rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Enough for every shot of a long session under one name; past it something is wrong.
constexpr int kMaxNumber = 9999;

QString errorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

RenameResult failed(int code, QString* error)
{
    if (error)
        *error = errorText(code);
    return code == EEXIST || code == ENOTEMPTY ? RenameResult::TargetExists : RenameResult::Failed;
}

} // namespace

bool nameTaken(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;

    // A file system without the flag: a hard link cannot replace anything either.
    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return true;
        const int code = errno;
        ::unlink(to.constData());
        errno = code;
        return false;
    }
    if (errno == EEXIST)
        return false;
    // No hard links there either (FAT, some network shares): the name is ours
    // once created exclusively, and the rename then only replaces our own placeholder.
    const int placeholder = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (placeholder < 0)
        return false;
    ::close(placeholder);
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    const int code = errno;
    ::unlink(to.constData());
    errno = code;
    return false;
}

RenameResult renameNoReplace(const QString& from, const QString& to, QString* error)
{
    if (renameNoReplace(QFile::encodeName(from), QFile::encodeName(to)))
        return RenameResult::Done;
    return failed(errno, error);
}

QString numberedName(const QString& fileName, int number)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0; // a leading dot starts a hidden name, not an extension
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    return base + QStringLiteral(" (%1)").arg(number) + extension;
}

FreeNameRename renameToFreeName(const QString& from, const QString& wanted,
                                const std::function<bool(const QString& taken)>& alreadyThere)
{
    FreeNameRename out;
    const QByteArray source = QFile::encodeName(from);
    const QFileInfo target(wanted);
    const QString folder = target.absolutePath();
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString candidate =
            number == 1 ? wanted : QDir(folder).filePath(numberedName(target.fileName(), number));
        if (renameNoReplace(source, QFile::encodeName(candidate))) {
            out.result = RenameResult::Done;
            out.path = candidate;
            return out;
        }
        if (errno != EEXIST && errno != ENOTEMPTY) {
            out.code = errno;
            out.error = errorText(errno);
            return out;
        }
        if (alreadyThere && alreadyThere(candidate)) {
            out.result = RenameResult::TargetExists;
            out.path = candidate;
            return out;
        }
    }
    out.error = QStringLiteral("no free name left for %1").arg(wanted);
    return out;
}

} // namespace plat
