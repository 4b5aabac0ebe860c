#include "platform/temp_files.h"

#include "platform/thread_pools.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr char kMarker[] = ".orvpart-";
constexpr int kMarkerSize = int(sizeof kMarker) - 1;
constexpr int kTailSize = 6;
// Room for the dot, the marker and the tail within NAME_MAX.
constexpr int kMaxBaseBytes = 200;

bool isTailCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QByteArray randomTail()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray out(kTailSize, Qt::Uninitialized);
    for (char& c : out)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return out;
}

// The target's name, cut (between two characters) where a long one would
// make the temporary name too long for the file system.
QByteArray baseOf(const QByteArray& name)
{
    if (name.size() <= kMaxBaseBytes)
        return name;
    qsizetype cut = kMaxBaseBytes;
    while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.left(cut);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A folder as the sweeps of this run remember it. Device and inode alone do
// not name one: a folder removed and another made (a shoot folder deleted and
// made again, another card in the same reader) may get the freed inode, and
// the new folder's leftovers would never go. Its birth time, where the file
// system keeps one, and the name it was reached by tell the two apart; a
// folder reached by two names is swept once for each, which costs only a scan.
using FolderKey = std::tuple<dev_t, ino_t, qint64, quint32, QByteArray>;

std::optional<FolderKey> folderKey(const QString& folder)
{
    const QByteArray path = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    struct statx st {};
    if (::statx(AT_FDCWD, path.constData(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &st) != 0)
        return std::nullopt;
    const bool born = (st.stx_mask & STATX_BTIME) != 0;
    return FolderKey{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, born ? st.stx_btime.tv_sec : 0,
                     born ? st.stx_btime.tv_nsec : 0, path};
}

// Folders swept in this run.
bool markSwept(const QString& folder)
{
    const std::optional<FolderKey> key = folderKey(folder);
    if (!key)
        return true; // nothing to remember; the sweep finds nothing either
    static std::mutex lock;
    static std::set<FolderKey> swept;
    const std::lock_guard<std::mutex> guard(lock);
    return swept.insert(*key).second;
}

int sweepNow(const QString& folder)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTempFileName(name))
            continue;
        // Never through a link; without waiting on a FIFO. Read-write where we
        // may: file systems that emulate flock with record locks want it.
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(dirFd, name.constData(), O_RDWR | kFlags);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY))
            fd = ::openat(dirFd, name.constData(), O_RDONLY | kFlags);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Nobody holds it: its writer has ended. Held, or no locks here: kept.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named)
            && ::unlinkat(dirFd, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , path_(std::exchange(other.path_, {}))
{
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        remove();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

TempFile::~TempFile() { remove(); }

TempFile TempFile::create(const QString& target, mode_t mode, QString* error)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    sweepTempFilesOnce(folder);
    const QByteArray prefix = QFile::encodeName(folder) + "/." + baseOf(QFile::encodeName(info.fileName())) + kMarker;
    TempFile out;
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QByteArray path = prefix + randomTail();
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                // A sweep took it between its making and the lock; the sweep removes it.
                ::close(fd);
                continue;
            }
            // No locks on this file system: nobody can sweep it either.
        } else {
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd, &opened) != 0 || ::lstat(path.constData(), &named) != 0 || !sameFile(opened, named)) {
                ::close(fd); // swept just before the lock: try another name
                continue;
            }
        }
        out.fd_ = fd;
        out.path_ = path;
        return out;
    }
    const int code = errno;
    if (error)
        *error = QStringLiteral("cannot create a file in %1: %2").arg(folder, systemError());
    errno = code;
    return out;
}

bool TempFile::renameTo(const QByteArray& target)
{
    if (!valid() || ::rename(path_.constData(), target.constData()) != 0)
        return false;
    release();
    return true;
}

void TempFile::release()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    path_.clear();
}

void TempFile::remove()
{
    if (!path_.isEmpty())
        ::unlink(path_.constData());
    release();
}

bool isTempFileName(const QByteArray& name)
{
    // "." + at least one byte + ".orvpart-" + six letters or digits.
    const qsizetype tail = name.size() - kTailSize;
    const qsizetype marker = tail - kMarkerSize;
    if (marker < 2 || name[0] != '.' || std::memcmp(name.constData() + marker, kMarker, kMarkerSize) != 0)
        return false;
    for (qsizetype i = tail; i < name.size(); ++i)
        if (!isTailCharacter(name[i]))
            return false;
    return true;
}

bool isTempFileName(const QString& name) { return isTempFileName(QFile::encodeName(name)); }

int sweepTempFiles(const QString& folder)
{
    markSwept(folder);
    return sweepNow(folder);
}

void sweepTempFilesOnce(const QString& folder)
{
    if (markSwept(folder))
        sweepNow(folder);
}

void sweepTempFilesInBackground(const QString& folder)
{
    if (!folder.isEmpty())
        probePool().start([folder] { sweepTempFiles(folder); });
}

} // namespace plat
