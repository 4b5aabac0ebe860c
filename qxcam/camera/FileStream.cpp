#include "qxcam/camera/FileStream.h"

#include "platform/file_rename.h"
#include "platform/posix_io.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace cam {

Error FileStream::create(const QString& path, std::unique_ptr<FileStream>* stream, int* osError)
{
    plat::TempFile temp = plat::TempFile::create(path);
    if (!temp.valid()) {
        if (osError)
            *osError = errno;
        return kErrStreamFailure;
    }
    std::unique_ptr<FileStream> s(new FileStream);
    s->path_ = QFileInfo(path).absoluteFilePath();
    s->temp_ = std::move(temp);
    *stream = std::move(s);
    if (osError)
        *osError = 0;
    return kOk;
}

FileStream::~FileStream() { discard(); }

bool FileStream::write(const char* data, std::int64_t size)
{
    if (!temp_.valid())
        return false;
    if (plat::writeAll(temp_.fd(), data, size))
        return true;
    osError_ = errno;
    return false;
}

std::int64_t FileStream::size() const
{
    struct stat st {};
    if (!temp_.valid() || ::fstat(temp_.fd(), &st) != 0)
        return -1;
    return std::int64_t(st.st_size);
}

Error FileStream::commit(std::uint64_t expectedSize)
{
    if (committed_)
        return kOk;
    if (!temp_.valid())
        return kErrStreamFailure;
    const std::int64_t have = size();
    if (have < 0 || std::uint64_t(have) != expectedSize) {
        discard();
        return kErrStreamFailure;
    }
    // A shot is a new file: the usual permissions, not the temporary file's private ones.
    if (::fchmod(temp_.fd(), 0666 & ~plat::processUmask()) != 0 || ::fsync(temp_.fd()) != 0) {
        osError_ = errno;
        discard();
        return kErrStreamFailure;
    }
    // A shot never replaces a file, not even one that appears meanwhile: an
    // earlier shot of the same name in the same second keeps its name, this one gets a free one.
    const plat::FreeNameRename named = plat::renameToFreeName(QFile::decodeName(temp_.path()), path_);
    if (!named.renamed()) {
        osError_ = errno;
        discard();
        return kErrStreamFailure;
    }
    temp_.release(); // it is the shot now
    path_ = named.path;
    committed_ = true;
    plat::syncFolder(QFileInfo(path_).absolutePath());
    return kOk;
}

void FileStream::discard()
{
    if (!committed_)
        temp_.remove();
}

} // namespace cam
