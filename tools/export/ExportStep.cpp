#include "tools/export/ExportStep.h"

#include "platform/imaging/jpeg_resize.h"
#include "platform/metadata/copy.h"
#include "platform/metadata/resolution.h"
#include "platform/regular_file.h"

#include <QFileInfo>

#include <exception>
#include <new>
#include <optional>

#include <unistd.h>

namespace export_images {
namespace {

StepResult outcome(Route route, Outcome what, const QString& error = {})
{
    StepResult r;
    r.route = route;
    r.outcome = what;
    r.error = error;
    return r;
}

SourceTrouble troubleOf(plat::FileReadFailure failure)
{
    switch (failure) {
    case plat::FileReadFailure::None: return SourceTrouble::None;
    case plat::FileReadFailure::Missing: return SourceTrouble::Missing;
    case plat::FileReadFailure::NotRegular: return SourceTrouble::NotPlainFile;
    case plat::FileReadFailure::TooLarge: return SourceTrouble::TooLarge;
    case plat::FileReadFailure::Unreadable: break;
    }
    return SourceTrouble::Unreadable;
}

// A source that cannot be read: the entry fails with why.
StepResult unreadable(Route route, const QString& source, plat::FileReadFailure failure)
{
    StepResult r = outcome(route, route == Route::Resize ? Outcome::EncodeFailed : Outcome::CopyFailed,
                           QStringLiteral("cannot read %1 (%2)")
                               .arg(source, failure == plat::FileReadFailure::Missing      ? QStringLiteral("missing")
                                            : failure == plat::FileReadFailure::NotRegular ? QStringLiteral("not a plain file")
                                            : failure == plat::FileReadFailure::TooLarge   ? QStringLiteral("too large")
                                                                                            : QStringLiteral("unreadable")));
    r.sourceTrouble = troubleOf(failure);
    return r;
}

// A descriptor closed when it goes.
struct OpenFile {
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The whole source, read once its size is reserved in the gate (held by
// `reading` as long as the caller keeps the bytes). A plain file under the
// limit only: never a pipe, never a huge file whole.
plat::FileBytes readWhole(const QString& source, std::optional<plat::MemoryGate::Hold>& reading)
{
    plat::FileBytes read;
    qint64 size = 0;
    OpenFile file{plat::openRegularFile(source, &read.failure, &size)};
    if (file.fd < 0)
        return read;
    if (size > plat::kLongestWholeRead) {
        read.failure = plat::FileReadFailure::TooLarge;
        return read;
    }
    reading.emplace(wholeReadGate(), size);
    return plat::readOpenFile(file.fd, size);
}

meta::Resolution resolutionOf(int dpi) { return {double(dpi), double(dpi), meta::ResolutionUnit::Inch}; }

// Outputs are new files of the destination: a link of a target's name there
// is replaced itself, never written through (its file may be anywhere).
constexpr plat::StagingOptions kNewFile{.replaceLink = true, .keepTimes = false};
// A copy byte for byte also keeps the source's times, as a system copy does.
constexpr plat::StagingOptions kCopy{.replaceLink = true, .keepTimes = true};

StepResult resized(const ExportItem& item, const ExportSettings& settings, const std::atomic<bool>& cancel)
{
    // A side no JPEG can hold fails here, before anything is read or allocated.
    if (settings.side > plat::imaging::kLargestJpegSide)
        return outcome(Route::Resize, Outcome::EncodeFailed,
                       QStringLiteral("a side of %1 pixels is more than a JPEG holds").arg(settings.side));
    QString error;
    std::optional<plat::MemoryGate::Hold> reading;
    const plat::FileBytes read = readWhole(item.source, reading);
    if (!read.ok())
        return unreadable(Route::Resize, item.source, read.failure);
    const QByteArray* source = &read.bytes;
    if (cancel.load())
        return outcome(Route::Resize, Outcome::Cancelled);
    plat::imaging::JpegResizeResult picture =
        plat::imaging::resizeJpeg(*source, int(settings.side), settings.quality, &cancel);
    if (picture.status == plat::imaging::JpegResizeResult::Status::Cancelled || cancel.load())
        return outcome(Route::Resize, Outcome::Cancelled);
    if (!picture.ok()) {
        StepResult r = outcome(Route::Resize, Outcome::EncodeFailed, QStringLiteral("%1: %2").arg(item.source, picture.error));
        if (picture.status == plat::imaging::JpegResizeResult::Status::Unreadable)
            r.sourceTrouble = SourceTrouble::Unreadable;
        return r;
    }

    StepResult result = outcome(Route::Resize, Outcome::Staged);
    result.damagedSource = picture.damaged;
    if (picture.damaged)
        result.error = QStringLiteral("%1 is damaged: its resized picture shows grey where it is").arg(item.source);
    meta::CopyOptions options;
    options.pixelSize = picture.size;
    if (settings.dpi)
        options.resolution = resolutionOf(*settings.dpi);
    if (const meta::WriteResult carried = meta::copyMetadata(item.source, picture.jpeg, options); !carried.ok()) {
        result.metadataNotCarried = true;
        result.error = result.error.isEmpty() ? carried.message : result.error + QStringLiteral("; ") + carried.message;
        // The resolution does not depend on the source: the new picture still gets it.
        if (settings.dpi && !meta::setJpegResolution(picture.jpeg, resolutionOf(*settings.dpi)).ok())
            result.dpiFailure = DpiFailure::NotWritten;
    }
    result.staged = plat::StagedFile::fromBytes(item.target, picture.jpeg, &error, kNewFile);
    if (!result.staged.valid())
        return outcome(Route::Resize, Outcome::EncodeFailed, error);
    return result;
}

StepResult copied(const ExportItem& item, const ExportSettings& settings)
{
    QString error;
    StepResult result = outcome(Route::Copy, Outcome::Staged);
    const QString suffix = QFileInfo(item.source).suffix().toLower();
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    // What no photo is: a pipe or device under its name, a file of many gigabytes.
    plat::FileReadFailure failure = plat::FileReadFailure::None;
    qint64 size = 0;
    if (const int fd = plat::openRegularFile(item.source, &failure, &size); fd >= 0)
        ::close(fd);
    else
        return unreadable(Route::Copy, item.source, failure);
    if (size > plat::kLongestWholeRead)
        return unreadable(Route::Copy, item.source, plat::FileReadFailure::TooLarge);
    if (jpeg && settings.dpi) {
        std::optional<plat::MemoryGate::Hold> reading;
        plat::FileBytes read = readWhole(item.source, reading);
        if (!read.ok())
            return unreadable(Route::Copy, item.source, read.failure);
        QByteArray* bytes = &read.bytes;
        const meta::WriteResult set = meta::setJpegResolution(*bytes, resolutionOf(*settings.dpi));
        if (set.ok()) {
            result.staged = plat::StagedFile::fromBytes(item.target, *bytes, &error, kNewFile);
            if (!result.staged.valid())
                return outcome(Route::Copy, Outcome::CopyFailed, error);
            return result;
        }
        // The copy itself is still made, as it is.
        result.error = set.message;
        result.dpiFailure = set.status == meta::WriteStatus::WriteFailed ? DpiFailure::NotWritten : DpiFailure::NotRead;
    }
    result.staged = plat::StagedFile::fromCopy(item.source, item.target, &error, kCopy);
    if (!result.staged.valid())
        return outcome(Route::Copy, Outcome::CopyFailed, error);
    return result;
}

} // namespace

plat::MemoryGate& wholeReadGate()
{
    static plat::MemoryGate gate(plat::kLongestWholeRead);
    return gate;
}

Route routeOf(const QString& source, const ExportSettings& settings)
{
    const QString suffix = QFileInfo(source).suffix().toLower();
    return settings.resize && (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) ? Route::Resize
                                                                                                   : Route::Copy;
}

StepResult exportOne(const ExportItem& item, const ExportSettings& settings, const std::atomic<bool>& cancel)
{
    const Route route = routeOf(item.source, settings);
    if (cancel.load())
        return outcome(route, Outcome::Cancelled);
    const Outcome failed = route == Route::Resize ? Outcome::EncodeFailed : Outcome::CopyFailed;
    // Nothing may leave the thread the job runs it on.
    try {
        return route == Route::Resize ? resized(item, settings, cancel) : copied(item, settings);
    } catch (const std::bad_alloc&) {
        return outcome(route, failed, QStringLiteral("not enough memory for %1").arg(item.source));
    } catch (const std::exception& e) {
        return outcome(route, failed, QStringLiteral("%1: %2").arg(item.source, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return outcome(route, failed, QStringLiteral("%1: unexpected failure").arg(item.source));
    }
}

} // namespace export_images
