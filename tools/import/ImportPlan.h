#pragma once
// What an import is about to do, checked before anything is copied: every
// ticked photo with its target in the destination folder and the bytes it
// needs, then the checks that refuse an import as a whole (free space,
// sources that are their own targets, two photos that would land on one
// file of a destination that ignores letter case).
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace import {

struct ImportItem {
    QString source;
    QString target;
    qint64 size = 0;
};

struct ImportPlan {
    QString destination; // the chosen folder, ending in "/"
    bool move = false;
    QList<ImportItem> items;
    qint64 totalBytes = 0;
};

// Targets are destination + the source's file name (destination gets its
// closing "/" when it lacks one). Sizes are read now.
ImportPlan planImport(const QStringList& sources, const QString& destination, bool move);

enum class PlanProblem {
    None,
    FreeSpaceUnknown, // the destination's free space cannot be read
    NotEnoughSpace,   // less free space than the photos need (equal is enough)
    SameFile,         // a photo's target is the photo itself (same folder, a link, a bind mount)
    NameClash,        // the destination ignores letter case and two photos would share one name
};

struct PlanCheck {
    PlanProblem problem = PlanProblem::None;
    QStringList files;    // the photos concerned (SameFile, NameClash)
    qint64 needed = 0;
    qint64 available = -1; // -1 when unknown
};

// Reads the space a writer may still use at a path; nothing when unreadable.
using FreeSpaceReader = std::function<std::optional<qint64>(const QString& path)>;

// Whether a folder finds its files under any letter case.
using LetterCaseProbe = std::function<bool(const QString& folder)>;

// The checks, in this order: same file, name clash, free space. Without a
// reader the real one (statvfs of the destination path) is used, without a
// probe plat::ignoresLetterCase().
PlanCheck checkPlan(const ImportPlan& plan, const FreeSpaceReader& freeSpace = {},
                    const LetterCaseProbe& ignoresCase = {});

} // namespace import
