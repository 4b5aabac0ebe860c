#include "platform/atomic_file.h"

#include "platform/posix_io.h"
#include "platform/staged_file.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Puts a staged file in place at once and flushes its folder entry.
bool putInPlace(StagedFile staged, QString* error, bool* changedMeanwhile = nullptr)
{
    if (changedMeanwhile)
        *changedMeanwhile = false;
    if (!staged.valid())
        return false;
    const QString folder = QFileInfo(staged.target()).absolutePath();
    if (!staged.commit(error)) {
        if (changedMeanwhile)
            *changedMeanwhile = staged.changedMeanwhile();
        return false;
    }
    syncFolder(folder);
    return true;
}

bool isFolder(const QString& target, QString* error)
{
    if (!QFileInfo(target).isDir())
        return false;
    if (error)
        *error = QStringLiteral("%1 is a folder").arg(target);
    return true;
}

} // namespace

bool replaceFileAtomically(const QString& target, const QByteArray& data, QString* error,
                           const StagingOptions& options, bool* changedMeanwhile)
{
    if (changedMeanwhile)
        *changedMeanwhile = false;
    return !isFolder(target, error)
           && putInPlace(StagedFile::fromBytes(target, data, error, options), error, changedMeanwhile);
}

bool copyFileAtomically(const QString& src, const QString& dst, QString* error, const StagingOptions& options)
{
    return !isFolder(dst, error) && putInPlace(StagedFile::fromCopy(src, dst, error, options), error);
}

bool writePermitted(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.constData(), W_OK) == 0;
}

} // namespace plat
