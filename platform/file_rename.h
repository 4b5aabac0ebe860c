#pragma once
// Renaming a file without ever replacing another one, also under a free
// numbered name when the one wanted is taken ("IMG_0001 (2).JPG").
#include <QByteArray>
#include <QString>

#include <functional>

namespace plat {

enum class RenameResult {
    Done,
    TargetExists, // a file, folder or link of that name is there already: nothing changed
    Failed,       // the source is missing, the folder is read-only, the name too long...
};

// Whether anything has that name: a file, a folder or a link (also a link
// to nothing). Such a name is taken: nothing written there may replace it.
bool nameTaken(const QString& path);

// Renames `from` to `to` (same file system). A target that exists, or appears
// meanwhile, is never replaced. `error`, when given, receives the system's words.
RenameResult renameNoReplace(const QString& from, const QString& to, QString* error = nullptr);
// The same on encoded paths; on failure errno tells why (EEXIST: the name is taken).
bool renameNoReplace(const QByteArray& from, const QByteArray& to);

// `fileName` with " (number)" before its extension: "IMG_0001.JPG", 2 gives
// "IMG_0001 (2).JPG"; "notas", 3 gives "notas (3)"; ".oculto", 2 gives ".oculto (2)".
QString numberedName(const QString& fileName, int number);

struct FreeNameRename {
    RenameResult result = RenameResult::Failed;
    // Done: where the file went. TargetExists: the taken name whose file
    // `alreadyThere` accepted (the source was left where it was).
    QString path;
    QString error;
    int code = 0; // the system's error number of a failed rename
    bool renamed() const { return result == RenameResult::Done; }
};

// Renames `from` to `wanted` or, when that name is taken, to the first free
// numbered name beside it ("IMG_0001 (2).JPG", "(3)"...). No file is ever
// replaced, also none that appears while the name is looked for.
// `alreadyThere`, when given, is asked about each taken name on the way: true
// stops there with TargetExists (the file is there already under that name).
FreeNameRename renameToFreeName(const QString& from, const QString& wanted,
                                const std::function<bool(const QString& taken)>& alreadyThere = {});

} // namespace plat
