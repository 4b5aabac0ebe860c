#include "tools/review/ReviewDecoder.h"

#include "platform/exif_orientation.h"
#include "platform/file_kinds.h"
#include "platform/raw_sensor_data.h"
#include "platform/raw_stream.h"
#include "platform/regular_file.h"
#include "platform/imaging/image_depth.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/psd_thumbnail.h"
#include "platform/thumbgrid/raw_thumbnail.h"
#include "platform/turbojpeg_support.h"

#include <QFile>
#include <QImageReader>

#include <libraw/libraw.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace review {

namespace {

using plat::thumbs::applyOrientation;
using plat::thumbs::fittedSize;
using plat::thumbs::swapsAxes;

constexpr qint64 kMaxFileBytes = qint64(kMaxDecodeMegabytes) * 1024 * 1024;
// The longest side of a camera's preview read whole (far beyond any camera's).
constexpr int kMaxPreviewSide = 16384;

bool tooLarge(qint64 width, qint64 height) { return width <= 0 || height <= 0 || width * height > kMaxPixels; }

// The picture scaled down to fit the box; smaller pictures keep their size.
QImage fitInto(const QImage& image, QSize box)
{
    if (image.isNull())
        return {};
    const QSize target = fittedSize(image.size(), box);
    QImage out = target == image.size() || target.isEmpty()
        ? image
        : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.format() != QImage::Format_RGB32 && out.format() != QImage::Format_ARGB32_Premultiplied)
        out = out.convertToFormat(out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return out;
}

// ---- JPEG through libjpeg-turbo ----

// Nearly covering is enough: a picture a few per cent smaller than the view
// is shown as it is, and the next larger scale would cost far more to decode.
QSize nearlyCoveringScale(int width, int height, QSize need)
{
    return plat::coveringScaledSize({width, height}, QSize(need.width() * 9 / 10, need.height() * 9 / 10));
}

DecodedPhoto jpegFromBytes(const unsigned char* data, std::size_t size, QSize box)
{
    DecodedPhoto out;
    const std::optional<plat::JpegHeader> header = plat::readJpegHeader(data, size);
    if (!header)
        return out;
    tjhandle tj = plat::threadDecompressor();
    auto* src = const_cast<unsigned char*>(data); // the 2.1 interface takes a non-const pointer
    const auto [width, height, subsamp, colorspace] = *header;
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || tooLarge(width, height))
        return out;

    const int orientation = plat::exifOrientationFromBytes(data, size);
    const QSize storedBox = swapsAxes(orientation) ? box.transposed() : box;
    const QSize scaled = nearlyCoveringScale(width, height, fittedSize({width, height}, storedBox));
    QImage image(scaled, QImage::Format_RGB32);
    if (image.isNull())
        return out;
    if (tjDecompress2(tj, src, static_cast<unsigned long>(size), image.bits(), scaled.width(),
                      int(image.bytesPerLine()), scaled.height(), plat::rgb32PixelFormat(), 0)
            != 0
        && tjGetErrorCode(tj) != TJERR_WARNING) // a cut-off file still shows what it holds
        return out;

    // Down to the box here, off the interface thread, so the view paints it as it is.
    out.image = applyOrientation(fitInto(image, storedBox), orientation);
    out.originalSize = swapsAxes(orientation) ? QSize(height, width) : QSize(width, height);
    out.bitsPerSample = 8;
    return out;
}

QByteArray readBounded(const QString& path)
{
    // Read rather than mapped: a file cut short under a mapping ends the program.
    return plat::readRegularFile(path, kMaxFileBytes).bytes;
}

DecodedPhoto jpegFile(const QString& path, QSize box)
{
    const QByteArray bytes = readBounded(path);
    return jpegFromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()), box);
}

// ---- Qt's readers (TIFF, PNG, CMYK JPEG, ...) ----

DecodedPhoto viaQt(const QString& path, QSize box, const QByteArray& format = {})
{
    DecodedPhoto out;
    // Opened here, not by Qt: Qt would open a named pipe and wait on it.
    const std::unique_ptr<QFile> file = plat::openRegularQFile(path);
    if (!file || file->size() <= 0)
        return out;
    QImageReader reader(file.get(), format);
    reader.setAllocationLimit(kMaxDecodeMegabytes);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && tooLarge(stored.width(), stored.height()))
        return out;
    const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const int bits = plat::bitsPerChannel(reader.imageFormat());
    if (stored.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize target = fittedSize(stored, swaps ? box.transposed() : box);
        if (!target.isEmpty() && target != stored)
            reader.setScaledSize(target);
    }
    const QImage image = reader.read();
    if (image.isNull())
        return out;
    out.image = fitInto(image, box);
    out.originalSize = stored.isValid() ? (swaps ? stored.transposed() : stored) : image.size();
    out.bitsPerSample = bits ? bits : plat::bitsPerChannel(image.format());
    return out;
}

// ---- Photoshop: the merged image every PSD carries ----

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

DecodedPhoto psdFile(const QString& path, QSize box)
{
    DecodedPhoto out;
    const QByteArray head = plat::readRegularFileHead(path, 26).bytes;
    if (head.size() < 26 || !head.startsWith("8BPS"))
        return out;
    const qint64 height = bigEndian(head, 14, 4);
    const qint64 width = bigEndian(head, 18, 4);
    if (tooLarge(width, height))
        return out;
    const QByteArray bytes = readBounded(path);
    if (bytes.isEmpty())
        return out;
    const QImage merged = plat::thumbs::decodePsdMergedImage(bytes, box);
    if (merged.isNull())
        return out;
    out.image = fitInto(merged, box);
    out.originalSize = QSize(int(width), int(height));
    out.bitsPerSample = int(bigEndian(head, 22, 2));
    return out;
}

// ---- Camera RAW through LibRaw: half size, camera white balance ----

struct MemImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

DecodedPhoto rawFile(const QString& path, QSize box)
{
    DecodedPhoto out;
    const std::unique_ptr<plat::RawStream> stream = plat::openRawStream(path);
    if (!stream)
        return out;
    // LibRaw keeps large tables inline: never on a pool thread's stack.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    libraw_output_params_t& params = raw->imgdata.params;
    params.half_size = 1;
    params.use_camera_wb = 1; // the camera's own balance wins where it recorded one
    params.use_auto_wb = 1;
    params.max_raw_memory_mb = kMaxDecodeMegabytes;
    if (raw->open_datastream(stream.get()) != LIBRAW_SUCCESS)
        return out;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    if (tooLarge(sizes.raw_width, sizes.raw_height))
        return out;
    if (raw->unpack() != LIBRAW_SUCCESS)
        return out;
    // Sensor data cut short would be developed as black where it is missing:
    // the camera's preview is shown instead (or nothing, when it is gone too).
    if (plat::sensorDataCutShort(*raw, *stream))
        return out;
    if (raw->dcraw_process() != LIBRAW_SUCCESS)
        return out;
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, MemImageDeleter> developed(raw->dcraw_make_mem_image(&error));
    if (!developed || error != LIBRAW_SUCCESS || developed->type != LIBRAW_IMAGE_BITMAP || developed->colors != 3
        || developed->bits != 8 || developed->width == 0 || developed->height == 0
        || developed->data_size < unsigned(developed->width) * developed->height * 3u)
        return out;
    // The developed picture is already upright (LibRaw applies the camera's flip).
    const QImage view(developed->data, developed->width, developed->height, developed->width * 3,
                      QImage::Format_RGB888);
    out.image = fitInto(view, box); // always a converted copy: nothing points into LibRaw's memory
    out.originalSize = QSize(developed->width * 2, developed->height * 2);
    out.bitsPerSample = raw->imgdata.color.raw_bps > 0 ? raw->imgdata.color.raw_bps : 0;
    return out;
}

// A RAW whose sensor data cannot be developed (cut short, damaged, a
// compression LibRaw does not know) still carries the camera's preview: the
// picture the grid shows for it.
DecodedPhoto rawPreview(const QString& path, QSize box)
{
    DecodedPhoto out;
    // Read whole: its own size is what a zoom may show of it.
    const QImage preview = plat::thumbs::decodeRawPreview(path, QSize(kMaxPreviewSide, kMaxPreviewSide));
    if (preview.isNull())
        return out;
    out.image = fitInto(preview, box);
    out.originalSize = preview.size();
    out.bitsPerSample = 8;
    return out;
}

} // namespace

QSize boundedBox(QSize box)
{
    const qint64 area = qint64(box.width()) * box.height();
    if (area <= kMaxOutputPixels)
        return box;
    const double shrink = std::sqrt(double(kMaxOutputPixels) / double(area));
    return QSize(std::max(1, int(box.width() * shrink)), std::max(1, int(box.height() * shrink)));
}

DecodedPhoto decodeJpegForReview(const QByteArray& bytes, QSize box)
{
    box = boundedBox(box);
    if (box.isEmpty())
        return {};
    return jpegFromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()), box);
}

namespace {

DecodedPhoto decodeFile(const QString& path, QSize box)
{
    switch (plat::fileKind(path)) {
    case plat::FileKind::Jpeg: {
        DecodedPhoto photo = jpegFile(path, box);
        // CMYK and other JPEGs that libjpeg-turbo will not turn into RGB.
        return photo.ok() ? photo : viaQt(path, box);
    }
    case plat::FileKind::Psd:
        return psdFile(path, box);
    case plat::FileKind::Raw: {
        DecodedPhoto photo = rawFile(path, box);
        if (!photo.ok())
            photo = rawPreview(path, box);
        return photo.ok() ? photo : viaQt(path, box);
    }
    case plat::FileKind::Tiff:
        return viaQt(path, box, "tiff");
    case plat::FileKind::Other:
        break;
    }
    if (plat::isJpegFile(path)) {
        DecodedPhoto photo = jpegFile(path, box);
        if (photo.ok())
            return photo;
    }
    return viaQt(path, box);
}

} // namespace

DecodedPhoto decodeForReview(const QString& path, QSize box)
{
    box = boundedBox(box);
    if (path.isEmpty() || box.isEmpty())
        return {};
    // A decoder that throws (no memory for what a damaged file claims) makes
    // the photo one that cannot be shown; nothing leaves the worker thread.
    try {
        return decodeFile(path, box);
    } catch (...) {
        return {};
    }
}

} // namespace review
