#include "platform/letter_case.h"

#include "platform/temp_files.h"

#include <QDir>

#include <sys/stat.h>

namespace plat {

bool ignoresLetterCase(const QString& folder)
{
    TempFile probe = TempFile::create(QDir(folder).filePath(QStringLiteral("case-probe")));
    if (!probe.valid())
        return false;
    // The same file under its name in capitals (the name holds small letters; the folder's stays as it is).
    const QByteArray& path = probe.path();
    const qsizetype name = path.lastIndexOf('/') + 1;
    const QByteArray capitals = path.left(name) + path.mid(name).toUpper();
    struct stat made {};
    struct stat other {};
    return ::fstat(probe.fd(), &made) == 0 && ::lstat(capitals.constData(), &other) == 0
           && made.st_dev == other.st_dev && made.st_ino == other.st_ino;
}

} // namespace plat
