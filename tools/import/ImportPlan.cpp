#include "tools/import/ImportPlan.h"

#include "platform/disk_space.h"
#include "platform/letter_case.h"
#include "platform/verified_copy.h"

#include <QFileInfo>
#include <QHash>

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

    if (ignoresCase ? ignoresCase(plan.destination) : plat::ignoresLetterCase(plan.destination)) {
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

} // namespace import
