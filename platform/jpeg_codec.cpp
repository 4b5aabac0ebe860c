#include "platform/jpeg_codec.h"

#include "platform/exif_orientation.h"
#include "platform/thumbgrid/image_fit.h"

#include <QSysInfo>

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace plat {

namespace {

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

// One handle per thread and direction: making one costs more than it saves to share.
tjhandle threadDecompressor()
{
    thread_local std::unique_ptr<void, TjDeleter> handle(tjInitDecompress());
    return handle.get();
}

tjhandle threadCompressor()
{
    thread_local std::unique_ptr<void, TjDeleter> handle(tjInitCompress());
    return handle.get();
}

int rgb32Format() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB; }

JpegChroma chromaOf(int subsamp)
{
    switch (subsamp) {
    case TJSAMP_444: return JpegChroma::Full;
    case TJSAMP_422: return JpegChroma::Half;
    case TJSAMP_GRAY: return JpegChroma::Grey;
    default: return JpegChroma::Quarter;
    }
}

int subsampOf(JpegChroma chroma)
{
    switch (chroma) {
    case JpegChroma::Full: return TJSAMP_444;
    case JpegChroma::Half: return TJSAMP_422;
    case JpegChroma::Grey: return TJSAMP_GRAY;
    case JpegChroma::Quarter: break;
    }
    return TJSAMP_420;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

DecodedJpeg decodeJpegUpright(const QByteArray& data)
{
    DecodedJpeg out;
    tjhandle tj = threadDecompressor();
    if (!tj || data.size() < 4)
        return out;
    auto* src = reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData()));
    const auto size = static_cast<unsigned long>(data.size());
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, src, size, &width, &height, &subsamp, &colorspace) != 0)
        return out;
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || width <= 0 || height <= 0)
        return out;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return out; // too large to hold
    if (tjDecompress2(tj, src, size, image.bits(), width, int(image.bytesPerLine()), height, rgb32Format(), 0) != 0
        && tjGetErrorCode(tj) != TJERR_WARNING)
        return out;
    out.orientation = exifOrientationFromBytes(reinterpret_cast<const unsigned char*>(data.constData()),
                                               std::size_t(data.size()));
    out.chroma = chromaOf(subsamp);
    out.image = out.orientation == 1 ? std::move(image) : thumbs::applyOrientation(image, out.orientation);
    if (out.image.format() != QImage::Format_RGB32)
        out.image.convertTo(QImage::Format_RGB32);
    return out;
}

QByteArray encodeJpeg(const QImage& image, int quality, bool progressive, JpegChroma chroma, QString* error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("no picture to encode"));
        return {};
    }
    tjhandle tj = threadCompressor();
    if (!tj) {
        setError(error, QStringLiteral("the JPEG encoder could not start"));
        return {};
    }
    QImage pixels = image;
    int format = rgb32Format();
    if (chroma == JpegChroma::Grey && pixels.format() == QImage::Format_Grayscale8) {
        format = TJPF_GRAY;
    } else if (pixels.format() != QImage::Format_RGB32) {
        // Premultiplied colours are the colours laid over black: transparent
        // parts become black, as a JPEG viewer would show them.
        if (pixels.hasAlphaChannel())
            pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
        pixels.convertTo(QImage::Format_RGB32);
    }
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
    const int rc = tjCompress2(tj, pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()), pixels.height(),
                               format, &jpeg, &jpegSize, subsampOf(chroma), std::clamp(quality, 1, 100), flags);
    if (rc != 0) {
        setError(error, QString::fromLocal8Bit(tjGetErrorStr2(tj)));
        tjFree(jpeg);
        return {};
    }
    QByteArray out(reinterpret_cast<const char*>(jpeg), qsizetype(jpegSize));
    tjFree(jpeg);
    return out;
}

} // namespace plat
