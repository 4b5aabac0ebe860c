#include "platform/tiff_rewrite_check.h"

#include "platform/exiv2_threads.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <exiv2/exiv2.hpp>

#include <optional>

namespace plat {
namespace {

// Photometric interpretations Qt decodes without a change of colour model
// that a save in RGB would make permanent.
constexpr long kWhiteIsZero = 0;
constexpr long kBlackIsZero = 1;
constexpr long kRgb = 2;
constexpr long kPalette = 3;
constexpr long kYCbCr = 6; // JPEG-compressed TIFF: RGB in all but storage

// Bits per channel of the picture Qt decodes into.
int decodedBitsPerChannel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
        return 16;
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return 32;
    default:
        return 8;
    }
}

struct TiffLayout {
    long photometric = -1;
    long samplesPerPixel = 1;
    long bitsPerSample = 1; // the deepest channel
};

// The first page's layout tags; nothing when they cannot be read.
std::optional<TiffLayout> readLayout(const QString& path)
{
    const Exiv2Lock exiv2;
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()), false);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto photometric = exif.findKey(Exiv2::ExifKey("Exif.Image.PhotometricInterpretation"));
        if (photometric == exif.end())
            return std::nullopt;
        TiffLayout layout;
        layout.photometric = photometric->toLong();
        const auto samples = exif.findKey(Exiv2::ExifKey("Exif.Image.SamplesPerPixel"));
        if (samples != exif.end())
            layout.samplesPerPixel = samples->toLong();
        const auto bits = exif.findKey(Exiv2::ExifKey("Exif.Image.BitsPerSample"));
        if (bits != exif.end())
            for (long n = 0; n < bits->count(); ++n)
                layout.bitsPerSample = std::max(layout.bitsPerSample, bits->toLong(n));
        return layout;
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

bool tiffSurvivesRewrite(const QString& path)
{
    QImageReader reader(path);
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
    const QImage::Format decoded = reader.imageFormat();
    return decoded == QImage::Format_Invalid || layout->bitsPerSample <= decodedBitsPerChannel(decoded);
}

} // namespace plat
