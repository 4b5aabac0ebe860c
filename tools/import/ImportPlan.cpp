#include "tools/import/ImportPlan.h"

#include "platform/disk_space.h"
#include "platform/verified_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

namespace import {

ImportPlan planImport(const QStringList& sources, const QString& destination, bool move)
{
    ImportPlan plan;
    plan.destination = destination.endsWith(QLatin1Char('/')) ? destination : destination + QLatin1Char('/');
    plan.move = move;
    for (const QString& source : sources) {
        const QFileInfo info(source);
        ImportItem item{source, plan.destination + info.fileName(), info.size()};
        plan.totalBytes += item.size;
        plan.items.append(item);
    }
    return plan;
}

bool ignoresLetterCase(const QString& folder)
{
    const QString probe = QStringLiteral(".orvinta-case-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                QLatin1Char('0'));
    const QByteArray lower = QFile::encodeName(QDir(folder).filePath(probe.toLower()));
    const int fd = ::open(lower.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    const bool same = QFileInfo::exists(QDir(folder).filePath(probe.toUpper()));
    ::unlink(lower.constData());
    return same;
}

PlanCheck checkPlan(const ImportPlan& plan, const FreeSpaceReader& freeSpace, const LetterCaseProbe& ignoresCase)
{
    PlanCheck check;
    check.needed = plan.totalBytes;

    for (const ImportItem& item : plan.items) {
        const plat::FileIdentity source = plat::fileIdentity(item.source);
        if (source.sameFile(plat::fileIdentity(item.target)))
            check.files << item.source;
    }
    if (!check.files.isEmpty()) {
        check.problem = PlanProblem::SameFile;
        return check;
    }

    if (ignoresCase ? ignoresCase(plan.destination) : ignoresLetterCase(plan.destination)) {
        QHash<QString, QStringList> byName;
        for (const ImportItem& item : plan.items)
            byName[QFileInfo(item.target).fileName().toCaseFolded()] << item.source;
        for (const QStringList& group : std::as_const(byName))
            if (group.size() > 1)
                check.files << group;
        if (!check.files.isEmpty()) {
            check.files.sort();
            check.problem = PlanProblem::NameClash;
            return check;
        }
    }

    const std::optional<qint64> available =
        freeSpace ? freeSpace(plan.destination) : plat::availableBytes(plan.destination);
    if (!available) {
        check.problem = PlanProblem::FreeSpaceUnknown;
        return check;
    }
    check.available = *available;
    if (*available < plan.totalBytes)
        check.problem = PlanProblem::NotEnoughSpace;
    return check;
}

int removePartialCopies(const QString& folder)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (plat::isPartialCopyName(name) && QFile::remove(dir.filePath(name)))
            ++removed;
    return removed;
}

} // namespace import
