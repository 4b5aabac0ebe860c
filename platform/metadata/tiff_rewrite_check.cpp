#include "platform/metadata/tiff_rewrite_check.h"

#include "platform/regular_file.h"

#include "platform/imaging/image_depth.h"
#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/image_access.h"

#include <QImage>
#include <QFile>
#include <QImageReader>

#include <optional>

namespace meta {
namespace {

using namespace internal;

// Photometric interpretations Qt decodes without a change of colour model
// that a save in RGB would make permanent.
constexpr qint64 kWhiteIsZero = 0;
constexpr qint64 kBlackIsZero = 1;
constexpr qint64 kRgb = 2;
constexpr qint64 kPalette = 3;
constexpr qint64 kYCbCr = 6; // JPEG-compressed TIFF: RGB in all but storage

struct TiffLayout {
    qint64 photometric = -1;
    qint64 samplesPerPixel = 1;
    qint64 bitsPerSample = 1; // the deepest channel
};

// The first page's layout tags; nothing when they cannot be read.
std::optional<TiffLayout> readLayout(const QString& path)
{
    return guardedRead(path, "TIFF layout", [](Exiv2::Image& image) -> std::optional<TiffLayout> {
        const Exiv2::ExifData& exif = image.exifData();
        const Exiv2::Exifdatum* photometric = findExif(exif, "Exif.Image.PhotometricInterpretation");
        if (!photometric)
            return std::nullopt;
        TiffLayout layout;
        layout.photometric = integerAt(*photometric).value_or(-1);
        if (const Exiv2::Exifdatum* samples = findExif(exif, "Exif.Image.SamplesPerPixel"))
            layout.samplesPerPixel = integerAt(*samples).value_or(1);
        if (const Exiv2::Exifdatum* bits = findExif(exif, "Exif.Image.BitsPerSample"))
            for (long n = 0; n < bits->count(); ++n)
                layout.bitsPerSample = std::max(layout.bitsPerSample, integerAt(*bits, n).value_or(0));
        return layout;
    });
}

} // namespace

bool tiffSurvivesRewrite(const QString& path)
{
    // Opened as a regular file first: Qt would wait on a named pipe.
    const std::unique_ptr<QFile> file = plat::openRegularQFile(path);
    if (!file)
        return true; // nothing known to lose; the rewrite refuses such a file on its own
    QImageReader reader(file.get());
    if (reader.format() != "tiff")
        return true;
    if (reader.imageCount() > 1)
        return false;
    const std::optional<TiffLayout> layout = readLayout(path);
    if (!layout)
        return true; // nothing known to lose; a file Qt cannot read fails on its own
    switch (layout->photometric) {
    case kWhiteIsZero:
    case kBlackIsZero:
    case kPalette:
        if (layout->samplesPerPixel > 2) // grey and alpha at most
            return false;
        break;
    case kRgb:
    case kYCbCr:
        if (layout->samplesPerPixel > 4) // RGB and alpha at most
            return false;
        break;
    default:
        return false; // CMYK and other inks, Lab, ...
    }
    // Qt decodes into a one-bit format only what is stored with one bit.
    const QImage::Format decoded = reader.imageFormat();
    return decoded == QImage::Format_Invalid || layout->bitsPerSample <= plat::bitsPerChannel(decoded);
}

} // namespace meta
