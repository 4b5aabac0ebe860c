#pragma once
// Where files may be changed in place. A program that shows a folder
// confines every in-place change (a rewrite of an existing file, a deletion,
// a rename) to that folder: whatever path reaches a writer, nothing outside
// the folder the user chose is ever rewritten, deleted or renamed. A window
// that works on a folder the user picked for it adds that folder while it
// does. Folders are told apart by device and inode: a folder reached by
// another name (a linked parent, a bind mount) is the same folder, and a
// folder made anew under an old name is another one.
//
// Until something confines them, in-place changes go anywhere (a tool or a
// test that works on files of its own). New files (copies, exports, shots)
// are no in-place changes; writers of the program's own documents (projects,
// its catalogue) say so with StagingOptions::ownDocument.
#include "platform/file_rename.h"

#include <QString>

namespace plat {

// While one lives, in-place changes are confined to the folders its owners
// name; with none alive, they are not confined.
class InPlaceConfinement {
public:
    InPlaceConfinement(); // confines to no folder yet
    ~InPlaceConfinement();
    InPlaceConfinement(const InPlaceConfinement&) = delete;
    InPlaceConfinement& operator=(const InPlaceConfinement&) = delete;

    // The folder on screen; empty, or a folder that is not there, for none.
    void setFolder(const QString& folder);

private:
    int id_ = 0;
};

// Another folder the user chose for a window's work, allowed while the grant
// lives (and an InPlaceConfinement confines).
class InPlaceFolderGrant {
public:
    InPlaceFolderGrant() = default; // grants nothing
    explicit InPlaceFolderGrant(const QString& folder);
    ~InPlaceFolderGrant();
    InPlaceFolderGrant(InPlaceFolderGrant&& other) noexcept;
    InPlaceFolderGrant& operator=(InPlaceFolderGrant&& other) noexcept;
    InPlaceFolderGrant(const InPlaceFolderGrant&) = delete;
    InPlaceFolderGrant& operator=(const InPlaceFolderGrant&) = delete;

private:
    int id_ = 0;
};

// Why an in-place change of the file named `path` is refused: the folder it
// lies in (as the system finds it: "..", linked parents and all) is not one
// that changes are confined to. Empty when the change is allowed.
QString inPlaceRefusal(const QString& path);

// Deletes the file (a link itself, never what it points to) when its folder
// allows in-place changes. False with the reason otherwise, or when the
// system refuses.
bool removeInPlace(const QString& path, QString* error = nullptr);

// renameNoReplace when both names lie in folders that allow in-place changes;
// Failed, with the reason, otherwise.
RenameResult renameInPlace(const QString& from, const QString& to, QString* error = nullptr);

} // namespace plat
