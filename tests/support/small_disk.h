#pragma once
// A small disk of a test's own: a tmpfs of a few kilobytes mounted over a
// folder, so that writes there fail as on a full disk. The mount lives in a
// mount namespace of the calling thread alone (each test runs in a process
// of its own), so nothing outside the test sees it, and it goes away with the
// process. Mounting needs the right to (root, or CAP_SYS_ADMIN); where it is
// not allowed, mounted() is false and why() says so.
#include <QString>

namespace testing_support {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` (rounded up to whole pages) over `folder`,
    // which must exist; what the folder held is hidden, not removed.
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk(); // unmounts

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    // Fills the disk up to its last `leftBytes` bytes (a file "filler" in the folder).
    bool fill(qint64 leftBytes = 0);
    // Mounts the disk again read-only, as a write-protected card: every
    // change of what it holds fails with EROFS.
    bool makeReadOnly();

private:
    QString folder_;
    bool mounted_ = false;
    QString why_;
};

} // namespace testing_support
