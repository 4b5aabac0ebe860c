#pragma once
// Who owns the files a process keeps in a shared folder (its scratch files in
// a temporary folder), so that a later run can tell the files of a process
// that has ended, however it ended (a crash, a kill), from those of one that
// still runs. The owner holds a lock (flock) on a small lock file of its own
// for as long as it lives; the kernel lets go of it when the process ends.
// The lock file lists the names of the files the owner keeps.
#include <QString>
#include <QStringList>

#include <memory>

namespace plat {

class OwnerLock {
public:
    // Takes a new lock file "<prefix><pid>-<random>.lock" in folder, held
    // from the moment it can be seen there. Null when it cannot be made.
    static std::unique_ptr<OwnerLock> take(const QString& folder, const QString& prefix);
    ~OwnerLock(); // removes the lock file and lets go of it

    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    QString path() const { return path_; }
    // Names (in the same folder) of files this owner keeps, added to its
    // list. List a file before making it. The list only grows, so that a
    // survey reading it meanwhile never misses a name listed before.
    bool addOwnedNames(const QStringList& names);

    // What the lock files of a folder say.
    struct Survey {
        QStringList liveOwned; // names listed by owners that still run
        QStringList deadLocks; // lock files of owners that have ended (full paths)
    };
    static Survey survey(const QString& folder, const QString& prefix);

private:
    OwnerLock(QString path, int fd);
    QString path_;
    int fd_ = -1;
};

} // namespace plat
