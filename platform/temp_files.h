#pragma once
// Our temporary files in the folders we write into: every new content is
// written beside its target under one hidden name, ".<name>.orvpart-" and six
// letters or digits, which no photo mask matches. The file is held (flock,
// exclusive) from the moment it is made until it is renamed into place or
// removed, and the kernel lets go of it however its writer ends. So a sweep
// can tell a leftover of a killed run (nobody holds it) from a file that a
// live run, of this program or of another one, is writing now.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace plat {

class TempFile {
public:
    TempFile() = default;
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile(); // removes a file not yet put in place

    // A new, empty temporary file for `target` in target's folder (the target
    // itself is not looked at: a link there is not followed), open for
    // reading and writing, with `mode`, held. The first write into a folder
    // in this run sweeps it first. Invalid, with the system's reason, when
    // the file cannot be made.
    static TempFile create(const QString& target, mode_t mode = 0600, QString* error = nullptr);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; } // encoded

    // Renames the file over `target` (replacing what is there, a link
    // itself and not what it points to) and lets go of it. False, errno set
    // and the file still held, when the rename fails.
    bool renameTo(const QByteArray& target);
    // The file was named by other means: lets go of it and leaves it.
    void release();
    // Removes the file and lets go of it.
    void remove();

private:
    int fd_ = -1;
    QByteArray path_;
};

// Whether a file name (without folder) is one of our temporary names.
bool isTempFileName(const QByteArray& name);
bool isTempFileName(const QString& name);

// Removes from `folder` (not its subfolders) the temporary files of ours
// that nobody holds: plain files whose name is exactly ours. Anything else,
// a link or a folder of such a name included, stays. Returns how many went.
int sweepTempFiles(const QString& folder);
// The same at most once per folder in this run (batches do not rescan). A
// folder made after another was removed is new to it, on the freed inode
// too, where its birth time or its name differs.
void sweepTempFilesOnce(const QString& folder);
// The same on a worker thread, for a folder being opened (it may be large).
void sweepTempFilesInBackground(const QString& folder);

} // namespace plat
