#include "tools/watermark/WatermarkJob.h"

#include "platform/atomic_file.h"
#include "platform/file_rename.h"
#include "platform/jpeg_planes.h"
#include "platform/metadata/copy.h"
#include "platform/staged_file.h"
#include "tools/watermark/MemoryGate.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <optional>

namespace watermark {

namespace {

QString folderWithSlash(const QString& file)
{
    const QString folder = QFileInfo(file).path();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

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

UprightPhoto readUpright(const QByteArray& bytes, const QString& path, QString* error, QImage canvas)
{
    UprightPhoto out;
    plat::DecodedJpeg decoded = plat::decodeJpegUpright(bytes, std::move(canvas));
    if (!decoded.image.isNull()) {
        out.image = std::move(decoded.image);
        // A grey photo gets a colour watermark: keep colour, at the usual detail.
        out.chroma = decoded.chroma == plat::JpegChroma::Grey ? plat::JpegChroma::Quarter : decoded.chroma;
        return out;
    }
    // What libjpeg-turbo cannot turn into RGB (CMYK, odd files): Qt's reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    out.image = reader.read();
    if (out.image.isNull()) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, reader.errorString());
        return out;
    }
    out.image.convertTo(QImage::Format_RGB32);
    return out;
}

qint64 memoryNeeded(QSize picture)
{
    // Four bytes a pixel for the picture, three more for the coefficients a
    // progressive encoder keeps, some for the file itself.
    return qint64(picture.width()) * picture.height() * 8;
}

PhotoOutcome watermarkPhoto(const QString& source, const QString& target, bool inPlace, const PreparedMark& mark,
                            const Settings& settings, MemoryGate* gate)
{
    PhotoOutcome out;
    // (A link to nothing is no read-only photo: its opening below says why it fails.)
    // Over the originals, a link to a photo in another folder is left before
    // any work: its result would be refused when put in place.
    if (inPlace) {
        out.reason = plat::linkLeavingFolder(source);
        if (!out.reason.isEmpty())
            return out;
    }
    if (inPlace && QFileInfo::exists(source) && !plat::writePermitted(source)) {
        out.reason = QStringLiteral("%1 is read-only").arg(source);
        return out;
    }
    // A new file never takes the place of anything there (a photo of the
    // user's, a link, also one to nothing): looked at now, before the work,
    // and once more by the rename that puts it in place.
    if (!inPlace && plat::nameTaken(target)) {
        out.reason = QStringLiteral("%1 is there already; it is left as it is").arg(target);
        return out;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        out.reason = QStringLiteral("%1 cannot be opened: %2").arg(source, in.errorString());
        return out;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    if (bytes.isEmpty()) {
        out.reason = QStringLiteral("%1 is empty or cannot be read").arg(source);
        return out;
    }

    const QSize claimed = plat::jpegPictureSize(bytes);
    if (qint64(claimed.width()) * claimed.height() > plat::kMaxJpegPixels) {
        out.reason = QStringLiteral("%1 is too large (%2 x %3)").arg(source).arg(claimed.width()).arg(claimed.height());
        return out;
    }
    std::optional<MemoryGate::Hold> memory;
    if (gate && !claimed.isEmpty())
        memory.emplace(*gate, memoryNeeded(claimed));

    QString error;
    QByteArray encoded;
    QSize size;
    // The usual photo (upright, colour, common subsampling) stays in its Y, Cb
    // and Cr planes: only the stamped area goes through RGB. Each thread keeps
    // the memory of its last photo for the next one.
    thread_local plat::JpegPlanes planes;
    plat::JpegPlanes decoded = plat::decodeJpegPlanes(bytes, std::move(planes));
    if (!decoded.isNull()) {
        size = QSize(decoded.width, decoded.height);
        if (settings.alpha > 0 && !mark.isNull())
            plat::drawOnPlanes(decoded, mark.layer, markPosition(settings, mark, size) - mark.inset,
                               std::min(settings.alpha, 255) / 255.0);
        encoded = plat::encodeJpegPlanes(decoded, kJpegQuality, true, &error);
        planes = std::move(decoded);
    } else {
        // Anything else (a turned photo, grey, CMYK, odd subsampling): through RGB.
        thread_local QImage canvas;
        UprightPhoto photo = readUpright(bytes, source, &error, std::move(canvas));
        if (photo.image.isNull()) {
            out.reason = error;
            return out;
        }
        stampMark(photo.image, mark, settings);
        size = photo.image.size();
        encoded = plat::encodeJpeg(photo.image, kJpegQuality, true, photo.chroma, &error);
        canvas = std::move(photo.image);
    }
    if (encoded.isEmpty()) {
        out.reason = QStringLiteral("%1 could not be encoded: %2").arg(source, error);
        return out;
    }
    meta::CopyOptions copy;
    copy.resetOrientation = true;
    copy.pixelSize = size;
    const meta::WriteResult carried = meta::copyMetadata(source, encoded, copy);
    if (!carried.ok())
        out.notice = QStringLiteral("metadata of %1 not carried (%2): %3")
                         .arg(source, meta::statusName(carried.status), carried.message);

    if (!plat::replaceFileAtomically(target, encoded, &error, {.keepExisting = !inPlace})) {
        out.reason = error;
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace watermark
