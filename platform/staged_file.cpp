#include "platform/staged_file.h"

#include "platform/posix_io.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Where the content goes: through symbolic links to the file they name.
QString resolved(const QString& target)
{
    const QFileInfo info(target);
    if (!info.isSymLink())
        return target;
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.symLinkTarget() : real;
}

// A temporary file beside target, open for writing; -1 on failure.
int createTemp(const QString& target, QString* tempPath, QString* error)
{
    QByteArray pattern = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("cannot create a file beside %1: %2").arg(target, systemError()));
        return -1;
    }
    *tempPath = QFile::decodeName(pattern);
    return fd;
}

// Flushes and closes fd; on any failure removes the temporary file.
bool finish(int fd, bool written, const QString& temp, const QString& target, QString* error)
{
    if (!written) {
        setError(error, QStringLiteral("cannot write beside %1: %2").arg(target, systemError()));
        ::close(fd);
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
    if (::fsync(fd) != 0) {
        setError(error, QStringLiteral("cannot flush %1 to disk: %2").arg(target, systemError()));
        ::close(fd);
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
    if (::close(fd) != 0) {
        setError(error, QStringLiteral("cannot write beside %1: %2").arg(target, systemError()));
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
    return true;
}

} // namespace

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_))
    , temp_(std::exchange(other.temp_, QString()))
    , newMode_(other.newMode_)
{
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, QString());
        newMode_ = other.newMode_;
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

StagedFile StagedFile::fromBytes(const QString& link, const QByteArray& data, QString* error)
{
    const QString target = resolved(link);
    StagedFile staged;
    QString temp;
    const int fd = createTemp(target, &temp, error);
    if (fd < 0)
        return staged;
    if (!finish(fd, writeAll(fd, data.constData(), data.size()), temp, target, error))
        return staged;
    staged.target_ = target;
    staged.temp_ = temp;
    staged.newMode_ = 0666 & ~processUmask();
    return staged;
}

StagedFile StagedFile::fromCopy(const QString& src, const QString& link, QString* error)
{
    const QString target = resolved(link);
    StagedFile staged;
    QFile in(src);
    struct stat st {};
    // The mode bits themselves: Qt's view of them adds what root may do anyway.
    if (!in.open(QIODevice::ReadOnly) || ::fstat(in.handle(), &st) != 0) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(src, in.errorString()));
        return staged;
    }
    QString temp;
    const int fd = createTemp(target, &temp, error);
    if (fd < 0)
        return staged;
    constexpr qint64 kChunk = 1 << 20;
    bool written = true;
    while (written) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                setError(error, QStringLiteral("cannot read %1: %2").arg(src, in.errorString()));
                ::close(fd);
                ::unlink(QFile::encodeName(temp).constData());
                return staged;
            }
            break;
        }
        written = writeAll(fd, chunk.constData(), chunk.size());
    }
    if (!finish(fd, written, temp, target, error))
        return staged;
    staged.target_ = target;
    staged.temp_ = temp;
    staged.newMode_ = st.st_mode & 07777;
    return staged;
}

StagedFile StagedFile::fromHeadAndTail(const QString& link, const QByteArray& head, const QString& tailSource,
                                       qint64 tailOffset, QString* error)
{
    const QString target = resolved(link);
    StagedFile staged;
    const int in = ::open(QFile::encodeName(tailSource).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0 || tailOffset < 0 || tailOffset > st.st_size) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(tailSource, systemError()));
        if (in >= 0)
            ::close(in);
        return staged;
    }
    QString temp;
    const int fd = createTemp(target, &temp, error);
    if (fd < 0) {
        ::close(in);
        return staged;
    }
    bool written = writeAll(fd, head.constData(), head.size());
    loff_t from = tailOffset;
    qint64 left = st.st_size - tailOffset;
    bool kernelCopy = true;
    while (written && left > 0) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, &from, fd, nullptr, std::size_t(left), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                written = false;
                break;
            }
            kernelCopy = false; // not here: copy through memory
        }
        char buffer[1 << 16];
        const ssize_t n = ::pread(in, buffer, std::min<qint64>(left, qint64(sizeof buffer)), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        written = writeAll(fd, buffer, n);
        from += n;
        left -= n;
    }
    ::close(in);
    if (!finish(fd, written, temp, target, error))
        return staged;
    staged.target_ = target;
    staged.temp_ = temp;
    staged.newMode_ = 0666 & ~processUmask();
    return staged;
}

bool StagedFile::commit(QString* error)
{
    if (!valid()) {
        setError(error, QStringLiteral("nothing staged for %1").arg(target_));
        return false;
    }
    const QByteArray temp = QFile::encodeName(temp_);
    const QByteArray target = QFile::encodeName(target_);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::chmod(temp.constData(), st.st_mode & 07777);
        if (::chown(temp.constData(), st.st_uid, st.st_gid) != 0)
            (void)::chown(temp.constData(), uid_t(-1), st.st_gid);
    } else {
        ::chmod(temp.constData(), mode_t(newMode_));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        setError(error, QStringLiteral("cannot put %1 in place: %2").arg(target_, systemError()));
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

void StagedFile::discard()
{
    if (temp_.isEmpty())
        return;
    ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
}

} // namespace plat
