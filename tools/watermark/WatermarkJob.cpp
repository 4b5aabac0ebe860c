#include "tools/watermark/WatermarkJob.h"

#include "platform/atomic_file.h"
#include "platform/file_rename.h"
#include "platform/file_write_lock.h"
#include "platform/jpeg_lossless.h"
#include "platform/exif_orientation.h"
#include "platform/jpeg_mpf.h"
#include "platform/jpeg_new_picture.h"
#include "platform/jpeg_planes.h"
#include "platform/metadata/copy.h"
#include "platform/regular_file.h"
#include "platform/staged_file.h"
#include "platform/thumbgrid/image_fit.h"
#include "tools/watermark/MemoryGate.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include <unistd.h>

namespace watermark {

namespace {

QString folderWithSlash(const QString& file)
{
    const QString folder = QFileInfo(file).path();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

PhotoOutcome failed(Failure failure, const QString& reason, const QString& detail = {})
{
    PhotoOutcome out;
    out.failure = failure;
    out.reason = reason;
    out.detail = detail;
    return out;
}

PhotoOutcome unread(const QString& source, plat::FileReadFailure why)
{
    switch (why) {
    case plat::FileReadFailure::Missing:
        return failed(Failure::Missing, QStringLiteral("%1 is not there").arg(source));
    case plat::FileReadFailure::NotRegular:
        return failed(Failure::NotPlainFile, QStringLiteral("%1 is no plain file (a folder, pipe or device)").arg(source));
    case plat::FileReadFailure::TooLarge:
        return failed(Failure::FileTooLarge, QStringLiteral("%1 is larger than a photo is read").arg(source));
    case plat::FileReadFailure::Unreadable:
    case plat::FileReadFailure::None:
        break;
    }
    return failed(Failure::Unreadable, QStringLiteral("%1 cannot be read").arg(source));
}

// Over the originals the photo's file is replaced by one new picture with its
// metadata: what else the file holds would be lost. Failure::None when nothing.
PhotoOutcome whatANewPictureLoses(const QString& source, const QByteArray& bytes)
{
    switch (plat::jpegDataATurnCannotKeep(bytes)) {
    case plat::JpegUnkeptData::OutsidePictures:
        return failed(Failure::DataAfterPictures,
                      QStringLiteral("%1 carries data outside its pictures (such as a motion photo's video)").arg(source));
    case plat::JpegUnkeptData::PartsListedBySize:
        return failed(Failure::PartsListedBySize, QStringLiteral("the XMP of %1 lists its parts by size").arg(source));
    case plat::JpegUnkeptData::None:
        break;
    }
    // Previews the index lists inside the file (an index pointing only
    // outside it lists nothing there is to lose).
    if (plat::mpfFollowingPictures(bytes).listedEnd > 0)
        return failed(Failure::MpfPreviews, QStringLiteral("%1 holds MPF preview pictures").arg(source));
    return {};
}

PhotoOutcome watermarkOne(const QString& source, const QString& target, bool inPlace, const PreparedMark& mark,
                          const Settings& settings, MemoryGate* gate);

} // namespace

QString targetPath(const QString& source, OutputMode mode, const QString& otherFolder)
{
    const QString name = QFileInfo(source).fileName();
    switch (mode) {
    case OutputMode::OtherFolder:
        return otherFolder + QLatin1Char('/') + name;
    case OutputMode::Prefix:
        return folderWithSlash(source) + QStringLiteral("/WM_") + name;
    case OutputMode::Overwrite:
        break;
    }
    return source;
}

UprightPhoto readUpright(const QByteArray& bytes, const QString& path, QString* error, QImage canvas,
                         bool checkDamage)
{
    UprightPhoto out;
    plat::DecodedJpeg decoded = plat::decodeJpegUpright(bytes, std::move(canvas));
    if (!decoded.image.isNull()) {
        out.image = std::move(decoded.image);
        // A grey photo gets a colour watermark: keep colour, at the usual detail.
        out.chroma = decoded.chroma == plat::JpegChroma::Grey ? plat::JpegChroma::Quarter : decoded.chroma;
        out.orientation = decoded.orientation;
        out.damaged = decoded.damaged;
        return out;
    }
    // What libjpeg-turbo cannot turn into RGB (CMYK, odd files): Qt's reader,
    // which says nothing of a damaged part; the check below does. Data with
    // no JPEG frame at all is no damaged photo: Qt's reader says what it is.
    const bool jpegFrame = plat::jpegPictureSize(bytes).isValid();
    if (checkDamage && jpegFrame && !plat::jpegDecodesCleanly(bytes)) {
        out.damaged = true;
        if (error)
            *error = QStringLiteral("%1 is damaged").arg(path);
        return out;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Turned upright by the orientation our own reader finds, the one the
    // new file's EXIF block is then set upright from.
    reader.setAutoTransform(false);
    out.image = reader.read();
    if (out.image.isNull()) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, reader.errorString());
        return out;
    }
    if (jpegFrame) {
        out.orientation = plat::exifOrientationFromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                         std::size_t(bytes.size()));
        if (out.orientation != 1)
            out.image = plat::thumbs::applyOrientation(out.image, out.orientation);
    }
    out.image.convertTo(QImage::Format_RGB32);
    return out;
}

QImage readPreviewPhoto(const QString& path)
{
    try {
        const plat::FileBytes read = plat::readRegularFile(path);
        if (!read.ok() || read.bytes.isEmpty())
            return {};
        if (const QSize claimed = plat::jpegPictureSize(read.bytes);
            qint64(claimed.width()) * claimed.height() > plat::kMaxJpegPixels)
            return {};
        return readUpright(read.bytes, path).image;
    } catch (...) {
        return {}; // no memory for it: shown as unreadable
    }
}

namespace {
// Four bytes a pixel for the picture, three more for the coefficients a
// progressive encoder keeps, one for the new file.
constexpr qint64 kBytesPerPixel = 8;
} // namespace

qint64 memoryNeeded(QSize picture)
{
    return qint64(picture.width()) * picture.height() * kBytesPerPixel;
}

PhotoOutcome watermarkPhoto(const QString& source, const QString& target, bool inPlace, const PreparedMark& mark,
                            const Settings& settings, MemoryGate* gate)
{
    // Nothing may leave the thread the batch runs it on.
    try {
        return watermarkOne(source, target, inPlace, mark, settings, gate);
    } catch (const std::bad_alloc&) {
        return failed(Failure::NoMemory, QStringLiteral("not enough memory for %1").arg(source));
    } catch (const std::exception& e) {
        return failed(Failure::NotWritten, QStringLiteral("%1: %2").arg(source, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return failed(Failure::NotWritten, QStringLiteral("%1: unexpected failure").arg(source));
    }
}

namespace {

// A descriptor closed when it goes.
struct OpenFile {
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// How much of a file is read to find its picture's size before the memory
// for the whole is reserved: far more than any photo's head.
constexpr qint64 kHeadRead = 1024 * 1024;

// The memory a photo waits for: its file read whole, and what its picture
// takes. A picture whose size the head does not tell is taken for the
// largest any photo may have (it waits until it is alone, or nearly).
qint64 memoryFor(qint64 fileSize, QSize picture)
{
    return fileSize + (picture.isEmpty() ? plat::kMaxJpegPixels * kBytesPerPixel : memoryNeeded(picture));
}

PhotoOutcome tooLarge(const QString& source, QSize claimed)
{
    return failed(Failure::PictureTooLarge,
                  QStringLiteral("%1 is too large (%2 x %3)").arg(source).arg(claimed.width()).arg(claimed.height()));
}

bool beyondPixelLimit(QSize picture)
{
    return qint64(picture.width()) * picture.height() > plat::kMaxJpegPixels;
}

PhotoOutcome watermarkOne(const QString& source, const QString& target, bool inPlace, const PreparedMark& mark,
                          const Settings& settings, MemoryGate* gate)
{
    PhotoOutcome out;
    // (A link to nothing is no read-only photo: its reading below says why it fails.)
    // Over the originals, a link to a photo in another folder is left before
    // any work: its result would be refused when put in place.
    if (inPlace) {
        if (const QString why = plat::linkLeavingFolder(source); !why.isEmpty())
            return failed(Failure::LinkElsewhere, why, QFileInfo(source).symLinkTarget());
    }
    if (inPlace && QFileInfo::exists(source) && !plat::writePermitted(source))
        return failed(Failure::ReadOnly, QStringLiteral("%1 is read-only").arg(source));
    // A new file never takes the place of anything there (a photo of the
    // user's, a link, also one to nothing): looked at now, before the work,
    // and once more by the rename that puts it in place.
    if (!inPlace && plat::nameTaken(target))
        return failed(Failure::NameTaken, QStringLiteral("%1 is there already; it is left as it is").arg(target),
                      target);
    // Over the originals, the program's other writers of this photo (a turn,
    // a GPS or IPTC edit) wait from the read until the watermarked photo is
    // in place, and then start from it.
    plat::FileWriteLock writing;
    if (inPlace)
        writing = plat::FileWriteLock(source);
    // A plain file under the limit only: a pipe or device under the photo's
    // name is never waited on, a huge file never read whole.
    plat::FileReadFailure openFailure = plat::FileReadFailure::None;
    qint64 fileSize = 0;
    OpenFile file{plat::openRegularFile(source, &openFailure, &fileSize)};
    if (file.fd < 0)
        return unread(source, openFailure);
    if (fileSize > plat::kLongestWholeRead)
        return unread(source, plat::FileReadFailure::TooLarge);
    if (fileSize == 0)
        return failed(Failure::Unreadable, QStringLiteral("%1 is empty").arg(source));
    // Its head first: the size its frame claims is refused before any memory
    // is taken for it, and the memory the whole needs (the file and the
    // picture) is waited for before the file is read whole.
    QSize claimed;
    {
        const plat::FileBytes head = plat::readOpenFile(file.fd, std::min(fileSize, kHeadRead));
        if (!head.ok())
            return unread(source, head.failure);
        if (inPlace && !head.bytes.startsWith("\xFF\xD8"))
            return failed(Failure::Unreadable, QStringLiteral("%1 is no JPEG file").arg(source));
        claimed = plat::jpegPictureSize(head.bytes);
    }
    if (beyondPixelLimit(claimed))
        return tooLarge(source, claimed);
    // (Waited for with the photo held: whoever holds the gate's memory holds
    // its own photo already and waits for no other, so the wait always ends.)
    std::optional<MemoryGate::Hold> memory;
    if (gate)
        memory.emplace(*gate, memoryFor(fileSize, claimed));
    const plat::FileBytes read = plat::readOpenFile(file.fd, fileSize);
    if (!read.ok())
        return unread(source, read.failure);
    const QByteArray& bytes = read.bytes;
    if (bytes.isEmpty())
        return failed(Failure::Unreadable, QStringLiteral("%1 is empty").arg(source));
    if (const QSize whole = plat::jpegPictureSize(bytes); whole != claimed) {
        // A frame the head did not reach (or a file changed meanwhile): its
        // memory is waited for now.
        if (beyondPixelLimit(whole))
            return tooLarge(source, whole);
        if (gate && memoryFor(fileSize, whole) > memoryFor(fileSize, claimed)) {
            memory.reset();
            memory.emplace(*gate, memoryFor(fileSize, whole));
        }
        claimed = whole;
    }
    if (inPlace) {
        // What holds no JPEG picture is not one this can read, let alone damaged.
        if (claimed.isEmpty())
            return failed(Failure::Unreadable, QStringLiteral("%1 holds no JPEG picture it can read").arg(source));
        if (PhotoOutcome lost = whatANewPictureLoses(source, bytes); lost.failure != Failure::None)
            return lost;
    }

    // Over the originals a damaged photo is left as it is: its decoded
    // picture is grey (or smeared) where the file is damaged, and would
    // replace for good what another program may still recover from it.
    const auto damagedHere = [&] {
        return failed(Failure::Damaged, QStringLiteral("%1 is damaged (cut short or corrupt data)").arg(source));
    };
    QString error;
    QByteArray encoded;
    int orientation = 1; // what the pixels were turned by
    plat::PictureInBox smallPicture; // the stamped picture fitted into a thumbnail's box
    // The usual photo (upright, colour, common subsampling) stays in its Y, Cb
    // and Cr planes: only the stamped area goes through RGB. Each thread keeps
    // the memory of its last photo for the next one.
    thread_local plat::JpegPlanes planes;
    plat::JpegPlanes decoded = plat::decodeJpegPlanes(bytes, std::move(planes));
    if (!decoded.isNull()) {
        if (inPlace && decoded.damaged) {
            planes = std::move(decoded);
            return damagedHere();
        }
        const QSize size(decoded.width, decoded.height);
        if (settings.alpha > 0 && !mark.isNull())
            plat::drawOnPlanes(decoded, mark.layer, markPosition(settings, mark, size) - mark.inset,
                               std::min(settings.alpha, 255) / 255.0);
        encoded = plat::encodeJpegPlanes(decoded, kJpegQuality, true, &error);
        planes = std::move(decoded);
        smallPicture = [size](QSize box) {
            const QSize fitted = plat::thumbs::fittedSize(size, box);
            return plat::thumbs::scaleToFit(plat::planesPreview(planes, (fitted * 2).boundedTo(size)), fitted);
        };
    } else {
        // Anything else (a turned photo, grey, CMYK, odd subsampling): through RGB.
        thread_local QImage canvas;
        UprightPhoto photo = readUpright(bytes, source, &error, std::move(canvas), inPlace);
        if (inPlace && photo.damaged) {
            canvas = std::move(photo.image);
            return damagedHere();
        }
        if (photo.image.isNull())
            return failed(Failure::Unreadable, error);
        stampMark(photo.image, mark, settings);
        orientation = photo.orientation;
        encoded = plat::encodeJpeg(photo.image, kJpegQuality, true, photo.chroma, &error);
        canvas = std::move(photo.image);
        smallPicture = [](QSize box) { return plat::thumbs::scaleToFit(canvas, box); };
    }
    if (encoded.isEmpty())
        return failed(Failure::NotWritten, QStringLiteral("%1 could not be encoded: %2").arg(source, error));
    // The photo's own segments, byte for byte, in front of the new picture.
    QString why;
    if (std::optional<QByteArray> whole = plat::jpegWithSourceHead(bytes, encoded, orientation, &why, smallPicture)) {
        encoded = std::move(*whole);
    } else if (inPlace) {
        // Never written without what it holds.
        return failed(Failure::MetadataNotCarried,
                      QStringLiteral("the metadata of %1 cannot be carried whole onto the new picture: %2")
                          .arg(source, why));
    } else {
        // A new file beside a source that stays: as much as the metadata engine carries.
        meta::CopyOptions copy;
        copy.resetOrientation = true;
        copy.pixelSize = plat::jpegPictureSize(encoded);
        const meta::WriteResult carried = meta::copyMetadata(source, encoded, copy);
        out.notice = carried.ok()
                         ? QStringLiteral("segments of %1 not carried as they are (%2); its metadata went through "
                                          "the metadata engine")
                               .arg(source, why)
                         : QStringLiteral("metadata of %1 not carried (%2): %3")
                               .arg(source, meta::statusName(carried.status), carried.message);
    }

    // Over the originals only the version read may be replaced: another
    // program's save made meanwhile stays.
    bool changedMeanwhile = false;
    if (!plat::replaceFileAtomically(target, encoded, &error,
                                     {.keepExisting = !inPlace, .unchangedSince = inPlace ? read.identity : plat::FileIdentity{}},
                                     &changedMeanwhile)) {
        if (changedMeanwhile)
            return failed(Failure::ChangedMeanwhile, error);
        // A name taken meanwhile is left as it is, and said so.
        if (!inPlace && plat::nameTaken(target))
            return failed(Failure::NameTaken, error, target);
        return failed(Failure::NotWritten, error);
    }
    out.ok = true;
    return out;
}

} // namespace

} // namespace watermark
