#pragma once
// Files whose opening waits until the test lets go: the test holds a write
// lease on each (fcntl F_SETLEASE), and the kernel makes every open(2) of
// them, by any thread of this program or by another program, wait until the
// lease is given up. A test stops the program's work at a known point that
// way, instead of racing it.
#include <QString>
#include <QStringList>

#include <vector>

namespace testing_support {

class HeldFiles {
public:
    HeldFiles() = default;
    ~HeldFiles() { release(); }
    HeldFiles(const HeldFiles&) = delete;
    HeldFiles& operator=(const HeldFiles&) = delete;

    // Takes a lease on each of these files; false while any is open
    // elsewhere (a lease needs the file closed everywhere), so a test may
    // call it again until it succeeds.
    bool hold(const QStringList& paths);
    // Gives every lease up: the opens waiting go on.
    void release();
    // Whether an open of a held file is waiting for its lease now (the
    // kernel has begun to break the lease for it): the opener is known to
    // be held up, without timing it.
    bool someoneWaits() const;

private:
    struct Held {
        QString path;
        int fd;
    };
    std::vector<Held> held_;
};

} // namespace testing_support
