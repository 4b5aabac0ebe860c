#include "qxcam/camera/FileStream.h"

#include "platform/file_rename.h"
#include "platform/posix_io.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cam {
namespace {

// Room left for the temporary name's prefix and random tail within NAME_MAX.
constexpr int kMaxBaseBytes = 200;

} // namespace

QString FileStream::temporaryPrefix() { return QStringLiteral(".qxcam-"); }

Error FileStream::create(const QString& path, std::unique_ptr<FileStream>* stream, int* osError)
{
    const QFileInfo target(path);
    QByteArray base = QFile::encodeName(target.fileName());
    if (base.size() > kMaxBaseBytes)
        base.truncate(kMaxBaseBytes);
    QByteArray templ = QFile::encodeName(target.absolutePath()) + '/' + QFile::encodeName(temporaryPrefix()) + base
                       + "-XXXXXX";
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        if (osError)
            *osError = errno;
        return kErrStreamFailure;
    }
    std::unique_ptr<FileStream> s(new FileStream);
    s->path_ = target.absoluteFilePath();
    s->temp_ = QFile::decodeName(templ);
    s->fd_ = fd;
    *stream = std::move(s);
    if (osError)
        *osError = 0;
    return kOk;
}

FileStream::~FileStream() { discard(); }

bool FileStream::write(const char* data, std::int64_t size)
{
    if (fd_ < 0)
        return false;
    if (plat::writeAll(fd_, data, size))
        return true;
    osError_ = errno;
    return false;
}

std::int64_t FileStream::size() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return std::int64_t(st.st_size);
}

Error FileStream::commit(std::uint64_t expectedSize)
{
    if (committed_)
        return kOk;
    if (fd_ < 0)
        return kErrStreamFailure;
    const std::int64_t have = size();
    if (have < 0 || std::uint64_t(have) != expectedSize) {
        discard();
        return kErrStreamFailure;
    }
    // A shot is a new file: the usual permissions, not the temporary file's private ones.
    if (::fchmod(fd_, 0666 & ~plat::processUmask()) != 0 || ::fsync(fd_) != 0) {
        osError_ = errno;
        discard();
        return kErrStreamFailure;
    }
    ::close(fd_);
    fd_ = -1;
    // A shot never replaces a file, not even one that appears meanwhile: an
    // earlier shot of the same name in the same second keeps its name, this one gets a free one.
    const plat::FreeNameRename named = plat::renameToFreeName(temp_, path_);
    if (!named.renamed()) {
        osError_ = errno;
        ::unlink(QFile::encodeName(temp_).constData());
        return kErrStreamFailure;
    }
    path_ = named.path;
    committed_ = true;
    plat::syncFolder(QFileInfo(path_).absolutePath());
    return kOk;
}

void FileStream::discard()
{
    if (committed_)
        return;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(QFile::encodeName(temp_).constData());
        temp_.clear();
    }
}

} // namespace cam
