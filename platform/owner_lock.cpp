#include "platform/owner_lock.h"

#include "platform/posix_io.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr const char* kSuffix = ".lock";

QByteArray nameBytes(const QString& path) { return QFile::encodeName(path); }

} // namespace

OwnerLock::OwnerLock(QString path, int fd)
    : path_(std::move(path))
    , fd_(fd)
{
}

std::unique_ptr<OwnerLock> OwnerLock::take(const QString& folder, const QString& prefix)
{
    const QString base = QDir(folder).filePath(prefix + QString::number(::getpid()) + QLatin1Char('-')
                                               + QString::number(QRandomGenerator::global()->bounded(999999999)));
    const QString final = base + QLatin1String(kSuffix);
    const QString making = base + QStringLiteral(".new");
    // Locked under a name no survey reads, then renamed: a lock file is never
    // seen there unlocked while its owner lives. Close-on-exec: a program this
    // one starts must not keep the lock after it has ended.
    const int fd = ::open(nameBytes(making).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(nameBytes(making).constData(), nameBytes(final).constData()) != 0) {
        ::unlink(nameBytes(making).constData());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<OwnerLock>(new OwnerLock(final, fd));
}

OwnerLock::~OwnerLock()
{
    ::unlink(nameBytes(path_).constData());
    ::close(fd_); // lets go of the lock
}

bool OwnerLock::addOwnedNames(const QStringList& names)
{
    if (names.isEmpty())
        return true;
    const QByteArray text = QFile::encodeName(names.join(QLatin1Char('\n'))) + '\n';
    return ::lseek(fd_, 0, SEEK_END) >= 0 && writeAll(fd_, text);
}

OwnerLock::Survey OwnerLock::survey(const QString& folder, const QString& prefix)
{
    Survey result;
    const QDir dir(folder);
    const QStringList locks =
        dir.entryList({prefix + QLatin1Char('*') + QLatin1String(kSuffix)}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : locks) {
        const QString path = dir.filePath(name);
        const int fd = ::open(nameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: its owner has ended.
            result.deadLocks.append(path);
        } else if (errno == EWOULDBLOCK) {
            QByteArray text;
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                text.append(buffer, n);
            for (const QByteArray& line : text.split('\n'))
                if (!line.isEmpty())
                    result.liveOwned.append(QFile::decodeName(line));
        }
        ::close(fd);
    }
    return result;
}

} // namespace plat
