#pragma once
// Names of exported photos, built from the user's pattern: "%d" is the
// photo's number in the list (1, 2, ... 10), "%s" its file name without the
// extension, and the source's extension (with its dot, in its own case) is
// added at the end. "%d" is replaced first, so a "%d" inside a file name
// stays as it is. Nothing else is a placeholder ("%D" and "%S" stay).
#include <QString>
#include <QStringList>

namespace export_images {

// The extension of a file name with its dot ("IMG_1.JPG" -> ".JPG"), empty
// without one; and the name before the last dot.
QString extensionOf(const QString& fileName);
QString stemOf(const QString& fileName);

// The output name of `sourceName` (name and extension, no folder) as entry
// `number` (from 1) of the list.
QString outputName(const QString& pattern, const QString& sourceName, int number);
// The names of a whole list, in its order.
QStringList outputNames(const QString& pattern, const QStringList& sourceNames);

// Whether a name can be a file directly in the destination folder: not
// empty, not "." or "..", and without "/" (or a NUL).
bool isPlainFileName(const QString& name);

} // namespace export_images
