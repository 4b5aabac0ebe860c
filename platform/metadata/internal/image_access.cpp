#include "platform/metadata/internal/image_access.h"

#include "platform/afcp_trailer.h"
#include "platform/atomic_file.h"
#include "platform/file_write_lock.h"
#include "platform/metadata/internal/jpeg_head.h"
#include "platform/posix_io.h"
#include "platform/regular_file.h"
#include "platform/staged_file.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace meta::internal {
namespace {

// Exiv2 0.27 hands out std::auto_ptr; ours are unique_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
template <class AutoPtr>
ImagePtr adopt(AutoPtr image)
{
    return ImagePtr(image.release());
}
#pragma GCC diagnostic pop

bool isPlainTiffName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

// Whether every strip and tile the TIFF's directories list lies inside its
// `size` bytes. Exiv2 rewrites a TIFF from what it parsed and leaves out
// picture data it cannot find, so a file cut short would lose the part of
// its picture it still holds.
bool pictureDataInside(const Exiv2::ExifData& exif, qint64 size)
{
    for (const Exiv2::Exifdatum& offsets : exif) {
        const std::string tag = offsets.tagName();
        if (tag != "StripOffsets" && tag != "TileOffsets")
            continue;
        const std::string countsTag = tag == "StripOffsets" ? "StripByteCounts" : "TileByteCounts";
        const auto counts = exif.findKey(Exiv2::ExifKey("Exif." + offsets.groupName() + "." + countsTag));
        if (counts == exif.end() || counts->count() != offsets.count())
            return false;
        for (long n = 0; n < offsets.count(); ++n) {
            const qint64 at = offsets.toLong(n);
            const qint64 length = counts->toLong(n);
            if (at < 0 || length < 0 || at > size || length > size - at)
                return false;
        }
    }
    return true;
}

} // namespace

namespace {

QString readFailureText(plat::FileReadFailure failure)
{
    switch (failure) {
    case plat::FileReadFailure::Missing: return QStringLiteral("no such file");
    case plat::FileReadFailure::NotRegular: return QStringLiteral("not a plain file");
    case plat::FileReadFailure::TooLarge: return QStringLiteral("too large to read");
    case plat::FileReadFailure::Unreadable: return QStringLiteral("cannot be read");
    case plat::FileReadFailure::None: break;
    }
    return {};
}

// Reads the first `count` bytes of the open file and drops them: they stay
// in the page cache for the mapping that follows. A failure is left for the
// parse to report.
void readAhead(int fd, qint64 count)
{
    std::vector<char> buffer(std::size_t(std::min<qint64>(count, 256 * 1024)));
    for (qint64 done = 0; done < count;) {
        const ssize_t n = ::pread(fd, buffer.data(), std::size_t(std::min<qint64>(count - done, qint64(buffer.size()))), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

PictureSource::PictureSource(PictureSource&& other) noexcept
    : bytes_(std::move(other.bytes_)), fd_(std::exchange(other.fd_, -1))
{
}

PictureSource& PictureSource::operator=(PictureSource&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        bytes_ = std::move(other.bytes_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

PictureSource::~PictureSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<PictureSource> PictureSource::open(const QString& path, QString* why)
{
    try {
        PictureSource source;
        if (std::optional<JpegHead> head = readJpegHead(path)) {
            source.bytes_ = std::move(head->bytes);
            return source;
        }
        plat::FileReadFailure failure = plat::FileReadFailure::None;
        qint64 size = 0;
        source.fd_ = plat::openRegularFile(path, &failure, &size);
        if (source.fd_ < 0) {
            *why = readFailureText(failure);
            return std::nullopt;
        }
        if (size <= kReadWholeUpTo) {
            const plat::FileBytes whole = plat::readOpenFile(source.fd_, size);
            if (!whole.ok()) {
                *why = readFailureText(whole.failure);
                return std::nullopt;
            }
            source.bytes_ = whole.bytes;
            ::close(std::exchange(source.fd_, -1));
        } else {
            readAhead(source.fd_, std::min(size, kReadAhead));
        }
        return source;
    } catch (const std::exception& error) { // no memory for the file
        *why = errorText(error);
    }
    return std::nullopt;
}

ImagePtr PictureSource::image() const
{
    if (fd_ < 0)
        return openBytes(bytes_);
    // The descriptor's own name reaches the file checked when it was opened,
    // whatever has since been put under the photo's name.
    const std::string name = "/proc/self/fd/" + std::to_string(fd_);
    ImagePtr image = adopt(Exiv2::ImageFactory::open(name));
    if (!image)
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, name);
    image->readMetadata();
    return image;
}

ImagePtr openBytes(const QByteArray& bytes)
{
    ImagePtr image =
        adopt(Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size())));
    if (!image)
        throw Exiv2::Error(Exiv2::kerMemoryContainsUnknownImageType);
    image->readMetadata();
    return image;
}

QByteArray imageBytes(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), "");
    io.seek(0, Exiv2::BasicIo::beg);
    const long size = long(io.size());
    QByteArray bytes(size, Qt::Uninitialized);
    const long read = io.read(reinterpret_cast<Exiv2::byte*>(bytes.data()), size);
    io.close();
    if (read != size)
        throw Exiv2::Error(Exiv2::kerInputDataReadFailed);
    return bytes;
}

WritableKind writableKind(const Exiv2::Image& image, const QString& path)
{
    const std::string mime = image.mimeType();
    if (mime == "image/jpeg")
        return WritableKind::Jpeg;
    if (mime == "image/png")
        return WritableKind::Png;
    if (mime == "image/tiff" && (path.isEmpty() || isPlainTiffName(path)))
        return WritableKind::Tiff;
    return WritableKind::None;
}

WriteStatus readFailureStatus(const std::exception& error)
{
    if (const auto* exiv2 = dynamic_cast<const Exiv2::AnyError*>(&error)) {
        switch (exiv2->code()) {
        case Exiv2::kerFileContainsUnknownImageType:
        case Exiv2::kerMemoryContainsUnknownImageType:
        case Exiv2::kerUnsupportedImageType:
            return WriteStatus::UnsupportedFormat;
        case Exiv2::kerDataSourceOpenFailed:
        case Exiv2::kerFileOpenFailed:
            return WriteStatus::Missing;
        default:
            break;
        }
    }
    return WriteStatus::Damaged;
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what()).trimmed();
}

bool fileExists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

void logReadFailure(const QString& path, const char* what, const QString& why)
{
    debugLine(QStringLiteral("metadata: cannot read %1 of %2: %3").arg(QLatin1String(what), path, why));
}

WriteResult failure(WriteStatus status, const QString& message)
{
    return WriteResult{status, message};
}

WriteResult checkWritable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0)
        return failure(WriteStatus::Missing, QStringLiteral("%1 does not exist").arg(path));
    if (const QString refused = plat::linkLeavingFolder(path); !refused.isEmpty())
        return failure(WriteStatus::RefusedLink, refused);
    if (!S_ISREG(st.st_mode))
        return failure(WriteStatus::UnsupportedFormat, QStringLiteral("%1 is not a plain file").arg(path));
    if (!plat::writePermitted(path))
        return failure(WriteStatus::RefusedReadOnly, QStringLiteral("%1 is read-only").arg(path));
    return {};
}

namespace {

// Runs `edit` on the metadata in `original` (a whole file, or a JPEG's head)
// and gives the new bytes in *rewritten. *changed is false (and nothing is
// given) when the edit left everything as it was. Only the kinds of file
// metadata is written into are taken; with `jpegOnly`, only JPEG.
WriteResult rewriteBytes(const QString& path, const QByteArray& original, bool jpegOnly, const Edit& edit,
                         const Finish& finish, QByteArray* rewritten, bool* changed)
{
    *changed = false;
    try {
        const Session session;
        ImagePtr image;
        try {
            image = openBytes(original);
        } catch (const std::exception& error) {
            return failure(readFailureStatus(error), QStringLiteral("cannot read the metadata of %1: %2").arg(path, errorText(error)));
        }
        const WritableKind kind = writableKind(*image, path);
        if (kind == WritableKind::None || (jpegOnly && kind != WritableKind::Jpeg))
            return failure(WriteStatus::UnsupportedFormat,
                           QStringLiteral("%1: metadata is not written into %2 files").arg(path, QString::fromStdString(image->mimeType())));
        if (kind == WritableKind::Tiff && !pictureDataInside(image->exifData(), original.size()))
            return failure(WriteStatus::Damaged,
                           QStringLiteral("%1: its picture data runs past the end of the file; nothing was written").arg(path));
        // The XMP packet is written back as read unless an edit changes the XMP.
        image->writeXmpFromPacket(true);
        bool edited = true;
        if (WriteResult result = edit(*image, kind, &edited); !result.ok())
            return result;
        if (!edited)
            return {};
        *changed = true;
        image->writeMetadata();
        *rewritten = imageBytes(*image);
        if (finish)
            finish(*rewritten, kind);
        // Never put a file in place that Exiv2 itself cannot read back.
        openBytes(*rewritten);
    } catch (const Exiv2::AnyError& error) {
        const WriteStatus status = error.code() == Exiv2::kerTooLargeJpegSegment ? WriteStatus::BadValue : WriteStatus::Damaged;
        return failure(status, QStringLiteral("cannot write the metadata of %1: %2").arg(path, errorText(error)));
    } catch (const std::exception& error) {
        return failure(WriteStatus::Damaged, QStringLiteral("cannot write the metadata of %1: %2").arg(path, errorText(error)));
    } catch (...) {
        return failure(WriteStatus::Damaged, QStringLiteral("cannot write the metadata of %1").arg(path));
    }
    return {};
}

// The file a rewrite reads, open once: its head, its trailer and its tail
// all come from this one version of it, whatever is renamed over its name
// meanwhile.
struct OpenedFile {
    int fd = -1;
    qint64 size = 0;
    plat::FileReadFailure failure = plat::FileReadFailure::None;
    plat::FileIdentity identity;

    explicit OpenedFile(const QString& path)
    {
        fd = plat::openRegularFile(path, &failure, &size);
        identity = plat::identityOfOpenFile(fd);
        if (fd >= 0 && !identity.valid()) {
            failure = plat::FileReadFailure::Unreadable;
            ::close(std::exchange(fd, -1));
        }
    }
    ~OpenedFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
};

WriteResult unreadable(const QString& path, plat::FileReadFailure why)
{
    return failure(why == plat::FileReadFailure::Missing ? WriteStatus::Missing : WriteStatus::WriteFailed,
                   QStringLiteral("cannot read %1: %2").arg(path, readFailureText(why)));
}

// Puts the new head and the old file's tail (from `oldHeadSize` on) in
// place, when the file is still the version that was read. An AFCP trailer
// locates its parts by file offsets: they follow a head that grew or shrank.
WriteResult commitHeadAndTail(const QString& path, const QByteArray& head, const OpenedFile& file, qint64 oldHeadSize)
{
    QByteArray trailer;
    if (const qint64 growth = qint64(head.size()) - oldHeadSize; growth != 0)
        if (const auto moved = plat::afcpTrailerMovedBy(file.fd, file.size, oldHeadSize, growth))
            trailer = moved->bytes;
    QString error;
    plat::StagedFile staged =
        plat::StagedFile::fromHeadAndTail(path, head, file.fd, file.identity, oldHeadSize, &error, trailer);
    if (!staged.valid())
        return failure(WriteStatus::WriteFailed, error);
    if (!staged.commit(&error))
        return failure(staged.changedMeanwhile() ? WriteStatus::ChangedMeanwhile : WriteStatus::WriteFailed, error);
    plat::syncFolder(QFileInfo(path).absolutePath());
    return {};
}

// A JPEG's metadata lives in its head: only the head goes through Exiv2, and
// the new file is that new head followed by the old file's picture data,
// copied without passing through memory. Same checks and atomic replacement
// as the whole-file way.
WriteResult rewriteJpegHead(const QString& path, const OpenedFile& file, const JpegHead& head, const Edit& edit,
                            const Finish& finish)
{
    QByteArray rewritten;
    bool changed = false;
    if (WriteResult result = rewriteBytes(path, head.bytes, true, edit, finish, &rewritten, &changed);
        !result.ok() || !changed)
        return result;
    // Exiv2 copies everything from the scan's marker on as it was: the new head
    // must end with the old SOS segment, or the picture data would not follow it.
    const QByteArray sos = head.bytes.mid(head.sosStart);
    if (!rewritten.endsWith(sos))
        return failure(WriteStatus::WriteFailed, QStringLiteral("%1: the rewritten head does not end at the scan").arg(path));
    return commitHeadAndTail(path, rewritten, file, head.bytes.size());
}

} // namespace

WriteResult rewriteJpegSegments(const QString& path, const SegmentEdit& edit)
{
    // Every other writer of this photo in the program waits from here until
    // the new version is in place, and then starts from it.
    const plat::FileWriteLock writing(path);
    if (WriteResult writable = checkWritable(path); !writable.ok())
        return writable;
    const OpenedFile file(path);
    if (file.fd < 0)
        return unreadable(path, file.failure);
    const std::optional<JpegHead> head = readJpegHead(file.fd);
    if (!head)
        return failure(WriteStatus::UnsupportedFormat, QStringLiteral("%1 is not a JPEG whose metadata can be read").arg(path));
    plat::JpegHeadEditor editor(head->bytes);
    std::optional<QByteArray> rewritten;
    try {
        if (WriteResult result = edit(editor); !result.ok())
            return result;
        if (!editor.changed())
            return {};
        rewritten = editor.result();
        if (!rewritten)
            return failure(WriteStatus::WriteFailed,
                           QStringLiteral("%1: its MPF index cannot be made to point at its previews again").arg(path));
        // Never put a file in place that Exiv2 itself cannot read back, when it could before.
        const Session session;
        bool readBefore = true;
        try {
            openBytes(head->bytes);
        } catch (const std::exception&) {
            readBefore = false;
        }
        if (readBefore)
            openBytes(*rewritten);
    } catch (const std::exception& error) {
        return failure(WriteStatus::Damaged, QStringLiteral("cannot write the metadata of %1: %2").arg(path, errorText(error)));
    } catch (...) {
        return failure(WriteStatus::Damaged, QStringLiteral("cannot write the metadata of %1").arg(path));
    }
    return commitHeadAndTail(path, *rewritten, file, head->bytes.size());
}

WriteResult rewriteFile(const QString& path, const Edit& edit, const Finish& finish)
{
    const plat::FileWriteLock writing(path);
    if (WriteResult writable = checkWritable(path); !writable.ok())
        return writable;
    const OpenedFile file(path);
    if (file.fd < 0)
        return unreadable(path, file.failure);
    if (const std::optional<JpegHead> head = readJpegHead(file.fd))
        return rewriteJpegHead(path, file, *head, edit, finish);
    if (file.size > plat::kLongestWholeRead)
        return unreadable(path, plat::FileReadFailure::TooLarge);
    const plat::FileBytes whole = plat::readOpenFile(file.fd, file.size);
    if (!whole.ok())
        return unreadable(path, whole.failure);
    const QByteArray& original = whole.bytes;

    QByteArray rewritten;
    bool changed = false;
    if (WriteResult result = rewriteBytes(path, original, false, edit, finish, &rewritten, &changed);
        !result.ok() || !changed)
        return result;
    if (rewritten.isEmpty())
        return failure(WriteStatus::WriteFailed, QStringLiteral("%1: nothing to write").arg(path));
    QString error;
    bool changedMeanwhile = false;
    if (!plat::replaceFileAtomically(path, rewritten, &error, {.unchangedSince = file.identity}, &changedMeanwhile))
        return failure(changedMeanwhile ? WriteStatus::ChangedMeanwhile : WriteStatus::WriteFailed, error);
    return {};
}

} // namespace meta::internal
