/*
 * Develops a RAW photo into a QImage. It opens the file through openRawStream and has LibRaw
 * unpack and process it at half size with 8-bit output. Data that sensorDataCutShort judges
 * incomplete is rejected. The result is copied out of LibRaw's memory image into an RGB32 image
 * before that buffer is freed.
 */
#include "platform/raw_decode.h"

#include "platform/raw_sensor_data.h"
#include "platform/raw_stream.h"

#include <libraw/libraw.h>

#include <memory>

namespace plat {

namespace {

// Frees LibRaw's processed image with LibRaw's own call when the unique_ptr goes, on every return
// path.
struct MemImageDeleter {
    void operator()(libraw_processed_image_t* img) const { LibRaw::dcraw_clear_mem(img); }
};

} // namespace

QImage developRawHalfSize(const QString& path)
{
    const std::unique_ptr<RawStream> stream = openRawStream(path);
    if (!stream)
        return {};
    // LibRaw keeps large tables inline; keep it off the (thread pool's) stack.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    libraw_output_params_t& params = raw->imgdata.params;
    params.half_size = 1;
    params.use_auto_wb = 1;
    params.use_camera_wb = 1;
    params.output_bps = 8;
    params.user_flip = 0; // as stored
    if (raw->open_datastream(stream.get()) != LIBRAW_SUCCESS)
        return {};
    // Sensor data cut short would come out black where it is missing.
    if (raw->unpack() != LIBRAW_SUCCESS || sensorDataCutShort(*raw, *stream) || raw->dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int err = 0;
    std::unique_ptr<libraw_processed_image_t, MemImageDeleter> image(raw->dcraw_make_mem_image(&err));
    if (!image || err != LIBRAW_SUCCESS || image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8
        || image->width == 0 || image->height == 0)
        return {};
    // Checked before wrapping: a buffer smaller than width × height × colors (3000 × 2000 × 3 =
    // 18,000,000 bytes) would let QImage read past it.
    const qsizetype need = qsizetype(image->width) * image->height * image->colors;
    if (qsizetype(image->data_size) < need)
        return {};
    if (image->colors == 3) {
        const QImage view(image->data, image->width, image->height, image->width * 3, QImage::Format_RGB888);
        return view.convertToFormat(QImage::Format_RGB32); // a copy that owns its pixels
    }
    if (image->colors == 1) {
        const QImage view(image->data, image->width, image->height, image->width, QImage::Format_Grayscale8);
        return view.convertToFormat(QImage::Format_RGB32);
    }
    return {};
}

} // namespace plat
