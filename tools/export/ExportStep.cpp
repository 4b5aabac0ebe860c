#include "tools/export/ExportStep.h"

#include "platform/imaging/jpeg_resize.h"
#include "platform/metadata/copy.h"
#include "platform/metadata/resolution.h"

#include <QFile>
#include <QFileInfo>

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

std::optional<QByteArray> readWhole(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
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
    const std::optional<QByteArray> source = readWhole(item.source, &error);
    if (!source)
        return outcome(Route::Resize, Outcome::EncodeFailed, error);
    if (cancel.load())
        return outcome(Route::Resize, Outcome::Cancelled);
    plat::imaging::JpegResizeResult picture =
        plat::imaging::resizeJpeg(*source, int(settings.side), settings.quality, &cancel);
    if (picture.status == plat::imaging::JpegResizeResult::Status::Cancelled || cancel.load())
        return outcome(Route::Resize, Outcome::Cancelled);
    if (!picture.ok())
        return outcome(Route::Resize, Outcome::EncodeFailed,
                       QStringLiteral("%1: %2").arg(item.source, picture.error));

    StepResult result = outcome(Route::Resize, Outcome::Staged);
    meta::CopyOptions options;
    options.pixelSize = picture.size;
    if (settings.dpi)
        options.resolution = resolutionOf(*settings.dpi);
    if (const meta::WriteResult carried = meta::copyMetadata(item.source, picture.jpeg, options); !carried.ok()) {
        result.metadataNotCarried = true;
        result.error = carried.message;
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
    if (jpeg && settings.dpi) {
        std::optional<QByteArray> bytes = readWhole(item.source, &error);
        if (!bytes)
            return outcome(Route::Copy, Outcome::CopyFailed, error);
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

Route routeOf(const QString& source, const ExportSettings& settings)
{
    const QString suffix = QFileInfo(source).suffix().toLower();
    return settings.resize && (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) ? Route::Resize
                                                                                                   : Route::Copy;
}

StepResult exportOne(const ExportItem& item, const ExportSettings& settings, const std::atomic<bool>& cancel)
{
    if (cancel.load())
        return outcome(routeOf(item.source, settings), Outcome::Cancelled);
    if (routeOf(item.source, settings) == Route::Resize)
        return resized(item, settings, cancel);
    return copied(item, settings);
}

} // namespace export_images
