/*
 * Resizes a JPEG so that its longer side has a given length, then encodes it again. resizeJpeg
 * reads the header, fits the target with fittedToSide and checks the size limits. It then decodes
 * either through libjpeg-turbo at a reduced scale or, for CMYK and YCCK, through Qt at full size.
 * The pixels are resampled with Lanczos-3 when their size differs from the target, then
 * compressed; every failure returns a status, and running out of memory is reported as TooLarge.
 */
#include "platform/imaging/jpeg_resize.h"

#include "platform/imaging/lanczos.h"
#include "platform/thumbgrid/decode_budget.h"
#include "platform/turbojpeg_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace plat::imaging {
namespace {

// Owning the handles through unique_ptr frees them on every early return.
struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

struct TjBufferDeleter {
    void operator()(unsigned char* p) const { tjFree(p); }
};

// The DCT-scaled decode keeps at least this many times the new size: a
// scaled IDCT filters within 8x8 blocks only, and leaving a factor of two to
// Lanczos gives a result as close to a full-resolution Lanczos-3 as the
// careful tools get, at a fraction of the full decode's cost.
constexpr int kDecodeMargin = 2;

JpegResizeResult failed(JpegResizeResult::Status status, const QString& error)
{
    JpegResizeResult r;
    r.status = status;
    r.error = error;
    return r;
}

struct Decoded {
    std::vector<unsigned char> pixels;
    QSize size;
    int channels = 0;
};

// What libjpeg-turbo cannot hand over as RGB (CMYK, YCCK) goes through Qt's reader.
bool decodeWithQt(const QByteArray& source, Decoded& out, QString* error)
{
    // QBuffer takes a non-const QByteArray pointer, so the const source is read through a local
    // copy.
    QByteArray copy = source;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer, "jpeg");
    // Keeps the stored orientation, as the libjpeg-turbo path does.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return false;
    }
    const bool grey = image.format() == QImage::Format_Grayscale8;
    if (!grey)
        image.convertTo(QImage::Format_RGBX8888);
    out.channels = grey ? 1 : 4;
    out.size = image.size();
    // Rows are copied one by one because QImage pads each scanline to a multiple of four bytes: a
    // grey picture 3 pixels wide has 4-byte scanlines but only 3-byte rows here.
    const int rowBytes = image.width() * out.channels;
    out.pixels.resize(std::size_t(rowBytes) * image.height());
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), rowBytes, out.pixels.data() + std::size_t(y) * rowBytes);
    return true;
}

} // namespace

QSize fittedToSide(QSize size, int longestSide)
{
    if (size.isEmpty() || longestSide < 1)
        return {};
    const bool wide = size.width() >= size.height();
    const double longer = wide ? size.width() : size.height();
    const double shorter = wide ? size.height() : size.width();
    // 4000x3000 fitted to 1000 gives 1000x750, and 3000x4000 gives 750x1000; a 10000x1 strip
    // fitted to 100 would round to 0, so the shorter side is kept at 1 or more.
    const int other = std::max(1, int(std::lround(shorter * longestSide / longer)));
    return wide ? QSize(longestSide, other) : QSize(other, longestSide);
}

JpegResizeResult resizeJpeg(const QByteArray& source, int longestSide, int quality, const std::atomic<bool>* cancel)
{
    using Status = JpegResizeResult::Status;
    if (longestSide < 1 || longestSide > kLargestJpegSide)
        return failed(Status::TooLarge, QStringLiteral("a side of %1 pixels is not possible in a JPEG").arg(longestSide));
    quality = std::clamp(quality, 1, 100);

    TjHandle decompressor(tjInitDecompress());
    if (!decompressor)
        return failed(Status::Failed, QStringLiteral("libjpeg-turbo could not start"));
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(source.constData()));
    const auto dataSize = static_cast<unsigned long>(source.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (source.size() < 4
        || tjDecompressHeader3(decompressor.get(), data, dataSize, &width, &height, &subsampling, &colourspace) != 0
        || width <= 0 || height <= 0)
        return failed(Status::Unreadable, QStringLiteral("not a JPEG picture"));

    const QSize target = fittedToSide(QSize(width, height), longestSide);
    // Multiplied in 64 bits so that a large width times height cannot overflow int.
    if (qint64(target.width()) * target.height() > kLargestOutputPixels)
        return failed(Status::TooLarge, QStringLiteral("%1 x %2 pixels is more than an export may hold")
                                            .arg(target.width())
                                            .arg(target.height()));

    // The decode and the new picture share the program's decode memory budget
    // with the grid's thumbnails: a few huge exports at once wait for each other.
    const bool viaQt = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    // The Qt path cannot decode at a reduced scale, so its budget covers the full picture;
    // otherwise the decode asks for a size covering twice the target, 2000x1500 for a 1000x750
    // export.
    const QSize decodeSize = viaQt ? QSize(width, height) : coveringScaledSize(QSize(width, height), target * kDecodeMargin);
    // Both buffers are counted at four bytes a pixel even for grey, and the hold lives until the
    // function returns.
    const plat::thumbs::DecodeHold hold(plat::thumbs::bufferBytes(decodeSize.width(), decodeSize.height(), 4)
                                        + plat::thumbs::bufferBytes(target.width(), target.height(), 4));
    Decoded decoded;
    bool damaged = false;
    try {
        if (viaQt) {
            QString error;
            if (!decodeWithQt(source, decoded, &error))
                return failed(Status::Unreadable, error);
        } else {
            // Colour as RGBX: four bytes a pixel keep the resampler on whole vectors.
            const bool grey = colourspace == TJCS_GRAY;
            decoded.channels = grey ? 1 : 4;
            decoded.size = decodeSize;
            decoded.pixels.resize(std::size_t(decoded.size.width()) * decoded.channels * decoded.size.height());
            if (tjDecompress2(decompressor.get(), data, dataSize, decoded.pixels.data(), decoded.size.width(),
                              decoded.size.width() * decoded.channels, decoded.size.height(),
                              grey ? TJPF_GRAY : TJPF_RGBX, TJFLAG_ACCURATEDCT)
                != 0) {
                // Only a warning lets the export go on; any other error code ends it as
                // unreadable.
                if (tjGetErrorCode(decompressor.get()) != TJERR_WARNING)
                    return failed(Status::Unreadable, QString::fromUtf8(tjGetErrorStr2(decompressor.get())));
                damaged = true; // a cut-off file still gives its pixels
            }
        }
        // Released here so that the decompressor's memory is not held through resampling and
        // compression.
        decompressor.reset();
        if (cancel && cancel->load())
            return failed(Status::Cancelled, {});

        const int channels = decoded.channels;
        std::vector<unsigned char> resized;
        const unsigned char* pixels = decoded.pixels.data();
        // When the decode already has the target size, its pixels go straight to the encoder.
        if (decoded.size != target) {
            resized.resize(std::size_t(target.width()) * channels * target.height());
            const PixelView view{decoded.pixels.data(), decoded.size.width(), decoded.size.height(),
                                 decoded.size.width() * channels, channels};
            if (!resampleLanczos3(view, resized.data(), target.width(), target.height(), target.width() * channels,
                                  cancel))
                return failed(cancel && cancel->load() ? Status::Cancelled : Status::Failed,
                              QStringLiteral("resampling failed"));
            // Swapping with an empty vector gives the decoded pixels' memory back before
            // compressing, which clear would not do because it keeps the capacity.
            std::vector<unsigned char>().swap(decoded.pixels);
            pixels = resized.data();
        }

        TjHandle compressor(tjInitCompress());
        if (!compressor)
            return failed(Status::Failed, QStringLiteral("libjpeg-turbo could not start"));
        unsigned char* encoded = nullptr;
        unsigned long encodedSize = 0;
        // Grey pictures are written as grey; colour keeps full chroma at quality 90 and above and
        // halves it both ways below, so quality 85 gives 4:2:0.
        const int chroma = channels == 1 ? TJSAMP_GRAY : quality >= 90 ? TJSAMP_444 : TJSAMP_420;
        const int rc = tjCompress2(compressor.get(), pixels, target.width(), target.width() * channels,
                                   target.height(), channels == 1 ? TJPF_GRAY : TJPF_RGBX, &encoded, &encodedSize,
                                   chroma, quality, TJFLAG_ACCURATEDCT);
        // Taken over at once, so the encoder's buffer is freed on the error return as well as
        // after its bytes are copied into the result.
        std::unique_ptr<unsigned char, TjBufferDeleter> owned(encoded);
        if (rc != 0)
            return failed(Status::Failed, QString::fromUtf8(tjGetErrorStr2(compressor.get())));
        JpegResizeResult result;
        result.status = Status::Ok;
        result.damaged = damaged;
        result.size = target;
        result.jpeg = QByteArray(reinterpret_cast<const char*>(encoded), qsizetype(encodedSize));
        return result;
    } catch (const std::bad_alloc&) {
        return failed(Status::TooLarge, QStringLiteral("not enough memory for %1 x %2 pixels")
                                            .arg(target.width())
                                            .arg(target.height()));
    }
}

} // namespace plat::imaging
