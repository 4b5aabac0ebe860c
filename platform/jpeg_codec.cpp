#include "platform/jpeg_codec.h"

#include "platform/exif_orientation.h"
#include "platform/thumbgrid/image_fit.h"

#include <QSysInfo>

#include <turbojpeg.h>
// After turbojpeg.h: jpeglib.h needs the C library's FILE and size_t first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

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

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

DecodedJpeg decodeJpegUpright(const QByteArray& data, QImage canvas)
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
    QImage image = canvas.size() == QSize(width, height) && canvas.format() == QImage::Format_RGB32
                       ? std::move(canvas)
                       : QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return out; // too large to hold
    // Chroma is repeated rather than interpolated: encoded again at the same
    // subsampling, averaging gives back exactly the stored chroma, and it is faster.
    if (tjDecompress2(tj, src, size, image.bits(), width, int(image.bytesPerLine()), height, rgb32Format(),
                      TJFLAG_FASTUPSAMPLE) != 0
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

namespace {

// libjpeg reports fatal errors through a callback that must not return.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onFatal(j_common_ptr c)
{
    auto* e = reinterpret_cast<ErrorManager*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

void onWarning(j_common_ptr, int) {}

// Output into one buffer per thread that keeps its size between photos, so
// encoding a photo neither reallocates as it grows nor touches fresh memory.
struct BufferDestination {
    jpeg_destination_mgr pub;
    std::vector<unsigned char>* buffer;
};

std::vector<unsigned char>& threadOutputBuffer()
{
    thread_local std::vector<unsigned char> buffer;
    return buffer;
}

void initDestination(j_compress_ptr c)
{
    auto* d = reinterpret_cast<BufferDestination*>(c->dest);
    if (d->buffer->size() < 1u << 16)
        d->buffer->resize(1u << 16);
    d->pub.next_output_byte = d->buffer->data();
    d->pub.free_in_buffer = d->buffer->size();
}

boolean growDestination(j_compress_ptr c)
{
    // Called when the buffer is full; libjpeg ignores free_in_buffer here.
    auto* d = reinterpret_cast<BufferDestination*>(c->dest);
    const std::size_t used = d->buffer->size();
    d->buffer->resize(used + used / 2);
    d->pub.next_output_byte = d->buffer->data() + used;
    d->pub.free_in_buffer = d->buffer->size() - used;
    return TRUE;
}

void termDestination(j_compress_ptr) {}

} // namespace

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

    // The libjpeg interface (not TurboJPEG) for its scan scripts. Everything
    // with a destructor is made before setjmp.
    jpeg_compress_struct c {};
    ErrorManager errors {};
    BufferDestination destination {};
    destination.buffer = &threadOutputBuffer();
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = growDestination;
    destination.pub.term_destination = termDestination;
    jpeg_scan_info script[4] {};
    c.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onFatal;
    errors.pub.emit_message = onWarning;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&c);
        setError(error, QString::fromLocal8Bit(errors.message));
        return {};
    }
    jpeg_create_compress(&c);
    c.dest = &destination.pub;
    c.image_width = JDIMENSION(pixels.width());
    c.image_height = JDIMENSION(pixels.height());
    if (grey) {
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
    } else {
        c.input_components = 4;
        c.in_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
    if (!grey) {
        c.comp_info[0].h_samp_factor = chroma == JpegChroma::Full ? 1 : 2;
        c.comp_info[0].v_samp_factor = chroma == JpegChroma::Quarter ? 2 : 1;
        for (int k = 1; k < 3; ++k)
            c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
    }
    if (progressive) {
        // Progressive by spectral selection: the DC of every component first,
        // then each component's whole AC band. Viewers build the picture up
        // the same way as with the usual ten-scan script, the file is within
        // a few per cent of its size, and the encoder needs well under half
        // the time (no successive-approximation refinement scans).
        const int components = grey ? 1 : 3;
        script[0].comps_in_scan = components;
        for (int k = 0; k < components; ++k)
            script[0].component_index[k] = k;
        script[0].Ss = script[0].Se = script[0].Ah = script[0].Al = 0;
        for (int k = 0; k < components; ++k) {
            jpeg_scan_info& s = script[k + 1];
            s.comps_in_scan = 1;
            s.component_index[0] = k;
            s.Ss = 1;
            s.Se = 63;
            s.Ah = s.Al = 0;
        }
        c.scan_info = script;
        c.num_scans = components + 1;
    } else {
        c.optimize_coding = TRUE;
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    const std::size_t used = destination.buffer->size() - destination.pub.free_in_buffer;
    jpeg_destroy_compress(&c);
    return QByteArray(reinterpret_cast<const char*>(destination.buffer->data()), qsizetype(used));
}

} // namespace plat
