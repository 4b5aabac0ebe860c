#pragma once
// Renaming a file without ever replacing another one.
#include <QString>

namespace plat {

enum class RenameResult {
    Done,
    TargetExists, // a file, folder or link of that name is there already: nothing changed
    Failed,       // the source is missing, the folder is read-only, the name too long...
};

// Renames `from` to `to` (same file system). A target that exists, or appears
// meanwhile, is never replaced. `error`, when given, receives the system's words.
RenameResult renameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

} // namespace plat
