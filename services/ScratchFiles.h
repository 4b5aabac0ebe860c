#pragma once
// The program's scratch files in its private temporary folder (the working
// catalogue "QXFileList-<n>" with its journal, the map page "QXMAP-<n>"):
// which of them belong to a run that still goes on, and the removal of those
// left behind by runs that ended without cleaning up (a crash, a kill, a
// power cut). A run holds an owner lock (plat::OwnerLock, "QXRun-<pid>-<n>.lock")
// that lists its files; the kernel lets go of the lock when the run ends.
#include <QString>
#include <QStringList>

#include <memory>

namespace plat { class OwnerLock; }

class ScratchFiles {
public:
    static constexpr const char* kLockPrefix = "QXRun-";

    // Takes this run's owner lock in folder; take it before any scratch file is made.
    explicit ScratchFiles(const QString& folder);
    ~ScratchFiles(); // lets go of the lock and removes the lock file

    bool isOwner() const { return lock_ != nullptr; }
    QString folder() const { return folder_; }
    // Lists these names (files in the folder) as this run's, before they are made.
    void own(const QStringList& names);

    // Whether a name is one of the program's scratch files (catalogue, its
    // journal, map page).
    static bool isScratchName(const QString& name);
    // Removes the scratch files of this user that no running instance lists,
    // and the lock files of ended runs; returns the names removed.
    static QStringList removeLeftovers(const QString& folder);

private:
    QString folder_;
    std::unique_ptr<plat::OwnerLock> lock_;
};
