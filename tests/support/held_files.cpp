#include "tests/support/held_files.h"

#include <QFile>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace testing_support {

bool HeldFiles::hold(const QStringList& paths)
{
    bool all = true;
    for (const QString& path : paths) {
        if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.path == path; }))
            continue;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            all = false;
            continue;
        }
        // The kernel tells the holder that an opener waits with a signal:
        // SIGURG is ignored, where the default SIGIO would end the tests.
        if (::fcntl(fd, F_SETSIG, SIGURG) != 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
            ::close(fd);
            all = false;
            continue;
        }
        held_.push_back({path, fd});
    }
    return all;
}

bool HeldFiles::someoneWaits() const
{
    // While a lease is being broken, F_GETLEASE gives what it is being broken
    // to (a read lease for a reader, none for a writer) instead of F_WRLCK.
    return std::any_of(held_.begin(), held_.end(), [](const Held& h) { return ::fcntl(h.fd, F_GETLEASE) != F_WRLCK; });
}

void HeldFiles::release()
{
    for (const Held& h : held_) {
        ::fcntl(h.fd, F_SETLEASE, F_UNLCK);
        ::close(h.fd);
    }
    held_.clear();
}

} // namespace testing_support
