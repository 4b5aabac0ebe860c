#pragma once
// One writer at a time for each file, within this process. Every code path
// that rewrites a photo in place (metadata, turns, the watermark over the
// originals) holds the photo's lock from the moment it reads the photo until
// its new version is renamed over it, so that two writers of one photo
// (a turn on a worker and a GPS save from the window, say) take turns: the
// second reads what the first wrote, and both changes stay.
//
// A file is told by its device and inode, whatever name reaches it (a link
// within the folder and the photo it leads to are one file). A rename puts a
// new inode under the name: a writer that waited finds that out when it gets
// the lock and waits for the file now under the name instead.
//
// Rules for holders: hold one file at a time, and never wait for anything
// else that may wait for a file's lock while holding one. The lock is
// re-entrant on its own thread (a turn that calls a lower writer of the same
// file holds it once more, without waiting).
#include <QString>

namespace plat {

class FileWriteLock {
public:
    FileWriteLock() = default; // holds nothing
    // Waits until no other thread of this process holds the file `path`
    // leads to (a link is followed), then holds it. A name that leads to
    // nothing is held by nobody: the writer's own read then fails.
    explicit FileWriteLock(const QString& path);
    ~FileWriteLock();
    FileWriteLock(FileWriteLock&& other) noexcept;
    FileWriteLock& operator=(FileWriteLock&& other) noexcept;
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    bool held() const { return held_; }
    void release();

    // How many threads wait now for the file `path` leads to (for tests that
    // must know a writer has reached the lock).
    static int waitingFor(const QString& path);

private:
    bool held_ = false;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

} // namespace plat
