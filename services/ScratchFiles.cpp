#include "services/ScratchFiles.h"

#include "platform/owner_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scratch file's name and the name its owner lists it under (a journal
// belongs to its catalogue).
const QRegularExpression& scratchPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^((?:QXFileList|QXMAP)-[0-9]+)(?:-journal|-wal|-shm)?$"));
    return pattern;
}

bool ownedByThisUser(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

ScratchFiles::ScratchFiles(const QString& folder)
    : folder_(folder)
    , lock_(plat::OwnerLock::take(folder, QLatin1String(kLockPrefix)))
{
}

ScratchFiles::~ScratchFiles() = default;

void ScratchFiles::own(const QStringList& names)
{
    if (lock_)
        lock_->addOwnedNames(names);
}

bool ScratchFiles::isScratchName(const QString& name) { return scratchPattern().match(name).hasMatch(); }

QStringList ScratchFiles::removeLeftovers(const QString& folder)
{
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    const plat::OwnerLock::Survey survey = plat::OwnerLock::survey(folder, QLatin1String(kLockPrefix));
    const QSet<QString> live(survey.liveOwned.cbegin(), survey.liveOwned.cend());
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = scratchPattern().match(name);
        if (!match.hasMatch() || live.contains(match.captured(1)))
            continue;
        const QString path = dir.filePath(name);
        if (ownedByThisUser(path) && QFile::remove(path))
            removed.append(name);
    }
    for (const QString& lock : survey.deadLocks)
        if (ownedByThisUser(lock) && QFile::remove(lock))
            removed.append(QFileInfo(lock).fileName());
    return removed;
}
