#pragma once
// The user's words for a failure whose cause lies outside the program: a
// disk with no room left, or a file another program holds. They say what
// happened and where (the folder, the file, the program that holds it), in
// the user's language, so that the user can act on it; a failure of any other
// kind keeps its usual report.
#include "services/DbResult.h"

#include <QString>

namespace storage_trouble {

// The message for a failure with this cause on `file`; empty for DbCause::Other.
QString message(DbCause cause, const QString& file);
inline QString message(const DbResult& result) { return message(result.cause, result.file); }

// The message for a photo left as it is because `link` is a symbolic link to
// a file in another folder: it names the link and the file it points to.
QString linkElsewhere(const QString& link);

// The other programs holding `file`, as " (name, PID n)"; empty when none is found.
QString holdersOf(const QString& file);

} // namespace storage_trouble
