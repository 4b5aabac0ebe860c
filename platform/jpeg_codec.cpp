/*
 * Decodes, checks and encodes whole JPEGs through libjpeg-turbo. decodeJpegUpright reads the
 * header first, so CMYK and oversized pictures are refused before any allocation. It then decodes
 * through TurboJPEG into an RGB32 image and turns it by the EXIF orientation. jpegDecodesCleanly
 * runs libjpeg's row-at-a-time decoder with callbacks that jump back on fatal errors and count
 * warnings. encodeJpeg brings any QImage to grey or RGB32 and describes its layout and subsampling
 * to jpeg_compress::compress.
 */
#include "platform/jpeg_codec.h"

#include "platform/exif_orientation.h"
#include "platform/jpeg_compress.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/turbojpeg_support.h"

#include <QSysInfo>

#include <turbojpeg.h>

#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace plat {

namespace {

JpegChroma chromaOf(int subsamp)
{
    switch (subsamp) {
    case TJSAMP_444: return JpegChroma::Full;
    case TJSAMP_422: return JpegChroma::Half;
    case TJSAMP_GRAY: return JpegChroma::Grey;
    // Every other stored layout (4:2:0, 4:4:0, 4:1:1) counts as Quarter.
    default: return JpegChroma::Quarter;
    }
}

// The clean-decode check: a fatal error jumps back, a warning is counted.
struct CheckErrors {
    // pub must stay first: the callbacks receive a pointer to it and cast it back to the whole
    // struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int warnings;
};

// libjpeg's error_exit must not return, so it jumps back to the setjmp in jpegDecodesCleanly.
void checkFatal(j_common_ptr c) { std::longjmp(reinterpret_cast<CheckErrors*>(c->err)->jump, 1); }

void checkMessage(j_common_ptr c, int level)
{
    if (level < 0) // libjpeg's warnings; other levels are trace messages
        ++reinterpret_cast<CheckErrors*>(c->err)->warnings;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QSize jpegPictureSize(const QByteArray& data)
{
    const std::optional<JpegHeader> header =
        readJpegHeader(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()));
    return header ? QSize(header->width, header->height) : QSize();
}

DecodedJpeg decodeJpegUpright(const QByteArray& data, QImage canvas)
{
    DecodedJpeg out;
    auto* src = reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData()));
    const auto size = static_cast<unsigned long>(data.size());
    const std::optional<JpegHeader> header = readJpegHeader(src, size);
    if (!header)
        return out;
    tjhandle tj = threadDecompressor();
    const auto [width, height, subsamp, colorspace] = *header;
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || width <= 0 || height <= 0
        || qint64(width) * height > kMaxJpegPixels)
        return out;
    // The canvas is reused only when both its size and its format match. If the caller still
    // shares it, bits() below detaches it, so the caller's copy is not written to.
    QImage image = canvas.size() == QSize(width, height) && canvas.format() == QImage::Format_RGB32
                       ? std::move(canvas)
                       : QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return out; // too large to hold
    // Chroma is repeated rather than interpolated: encoded again at the same
    // subsampling, averaging gives back exactly the stored chroma, and it is faster.
    if (tjDecompress2(tj, src, size, image.bits(), width, int(image.bytesPerLine()), height, rgb32PixelFormat(),
                      TJFLAG_FASTUPSAMPLE) != 0) {
        // A warning still leaves a whole picture with damaged parts; any other error returns a
        // null image.
        if (tjGetErrorCode(tj) != TJERR_WARNING)
            return out;
        out.damaged = true;
    }
    out.orientation = exifOrientationFromBytes(reinterpret_cast<const unsigned char*>(data.constData()),
                                               std::size_t(data.size()));
    out.chroma = chromaOf(subsamp);
    out.image = out.orientation == 1 ? std::move(image) : thumbs::applyOrientation(image, out.orientation);
    // The result is promised as RGB32, whatever format the turned image comes back in.
    if (out.image.format() != QImage::Format_RGB32)
        out.image.convertTo(QImage::Format_RGB32);
    return out;
}

bool jpegDecodesCleanly(const QByteArray& data)
{
    if (data.size() < 4)
        return false;
    // Plain data and objects made before setjmp only: a fatal error jumps back.
    jpeg_decompress_struct d {};
    CheckErrors errors {};
    // The row buffer is created before setjmp, so after a jump it still exists and is freed on
    // return.
    std::vector<JSAMPLE> row;
    d.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = checkFatal;
    errors.pub.emit_message = checkMessage;
    // setjmp returns nonzero only when checkFatal jumps. The decompressor is destroyed so that
    // libjpeg's memory is released.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK || qint64(d.image_width) * d.image_height > kMaxJpegPixels) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    // Only whether the data holds up matters, not the finest pixels.
    d.dct_method = JDCT_IFAST;
    d.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d);
    // The output size is known only after jpeg_start_decompress, so the row buffer is sized here.
    row.resize(std::size_t(d.output_width) * std::size_t(d.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (d.output_scanline < d.output_height)
        jpeg_read_scanlines(&d, rows, 1);
    jpeg_finish_decompress(&d); // reads on to the end marker: stray data there warns too
    jpeg_destroy_decompress(&d);
    // Warnings raised while reading the header count as well.
    return errors.warnings == 0;
}

QByteArray encodeJpeg(const QImage& image, int quality, bool progressive, JpegChroma chroma, QString* error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("no picture to encode"));
        return {};
    }
    const bool grey = chroma == JpegChroma::Grey;
    QImage pixels = image;
    if (grey) {
        if (pixels.format() != QImage::Format_Grayscale8)
            pixels.convertTo(QImage::Format_Grayscale8);
    } else if (pixels.format() != QImage::Format_RGB32) {
        // Premultiplied colours are the colours laid over black: transparent
        // parts become black, as a JPEG viewer would show them.
        if (pixels.hasAlphaChannel())
            pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
        pixels.convertTo(QImage::Format_RGB32);
    }
    jpeg_compress::Input in;
    in.width = pixels.width();
    in.height = pixels.height();
    // RGB32 stores each pixel as the 32-bit value 0xffRRGGBB. In memory that is B, G, R, X on
    // little-endian machines and X, R, G, B on big-endian ones.
    in.kind = grey ? jpeg_compress::Input::Kind::Grey
                   : (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? jpeg_compress::Input::Kind::Bgrx
                                                                     : jpeg_compress::Input::Kind::Xrgb);
    // These are the luma sampling factors, with chroma at 1: Full gives 1x1, Half 2x1 and Quarter
    // 2x2. Grey leaves them unused.
    in.hSub = chroma == JpegChroma::Full ? 1 : 2;
    in.vSub = chroma == JpegChroma::Quarter ? 2 : 1;
    // pixels stays alive until compress returns, and constBits does not detach it.
    in.base[0] = pixels.constBits();
    in.stride[0] = int(pixels.bytesPerLine());
    return jpeg_compress::compress(in, quality, progressive, error);
}

} // namespace plat
