#include "platform/jpeg_compress.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace plat::jpeg_compress {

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

QByteArray compress(const Input& in, int quality, bool progressive, QString* error)
{
    if (in.width <= 0 || in.height <= 0 || !in.base[0]) {
        if (error)
            *error = QStringLiteral("no picture to encode");
        return {};
    }
    const bool grey = in.kind == Input::Kind::Grey;
    const bool planes = in.kind == Input::Kind::Planes;

    // Plain data only from here to the end: a fatal error jumps back to setjmp.
    jpeg_compress_struct c {};
    ErrorManager errors {};
    BufferDestination destination {};
    destination.buffer = &threadOutputBuffer();
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = growDestination;
    destination.pub.term_destination = termDestination;
    jpeg_scan_info script[4] {};
    JSAMPROW rows[3][2 * DCTSIZE] {};
    JSAMPARRAY image[3] = {rows[0], rows[1], rows[2]};
    c.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onFatal;
    errors.pub.emit_message = onWarning;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&c);
        if (error)
            *error = QString::fromLocal8Bit(errors.message);
        return {};
    }
    jpeg_create_compress(&c);
    c.dest = &destination.pub;
    c.image_width = JDIMENSION(in.width);
    c.image_height = JDIMENSION(in.height);
    switch (in.kind) {
    case Input::Kind::Grey:
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        break;
    case Input::Kind::Bgrx:
        c.input_components = 4;
        c.in_color_space = JCS_EXT_BGRX;
        break;
    case Input::Kind::Xrgb:
        c.input_components = 4;
        c.in_color_space = JCS_EXT_XRGB;
        break;
    case Input::Kind::Planes:
        c.input_components = 3;
        c.in_color_space = JCS_YCbCr;
        break;
    }
    jpeg_set_defaults(&c);
    if (planes)
        jpeg_set_colorspace(&c, JCS_YCbCr);
    jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
    if (!grey) {
        c.comp_info[0].h_samp_factor = in.hSub;
        c.comp_info[0].v_samp_factor = in.vSub;
        for (int k = 1; k < 3; ++k)
            c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
    }
    c.raw_data_in = planes ? TRUE : FALSE;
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
        for (int k = 0; k < components; ++k) {
            jpeg_scan_info& s = script[k + 1];
            s.comps_in_scan = 1;
            s.component_index[0] = k;
            s.Ss = 1;
            s.Se = 63;
        }
        c.scan_info = script;
        c.num_scans = components + 1;
    } else {
        c.optimize_coding = TRUE;
    }
    jpeg_start_compress(&c, TRUE);
    if (planes) {
        // One MCU row per call: vSub * 8 luma rows and 8 rows of each chroma plane.
        const int lumaRows = in.vSub * DCTSIZE;
        while (c.next_scanline < c.image_height) {
            const int y = int(c.next_scanline);
            for (int i = 0; i < lumaRows; ++i)
                rows[0][i] = const_cast<JSAMPROW>(in.base[0] + std::size_t(y + i) * in.stride[0]);
            for (int k = 1; k < 3; ++k)
                for (int i = 0; i < DCTSIZE; ++i)
                    rows[k][i] = const_cast<JSAMPROW>(in.base[k] + std::size_t(y / in.vSub + i) * in.stride[k]);
            jpeg_write_raw_data(&c, image, JDIMENSION(lumaRows));
        }
    } else {
        while (c.next_scanline < c.image_height) {
            // libjpeg only reads the rows it is given.
            JSAMPROW row = const_cast<JSAMPROW>(in.base[0] + std::size_t(c.next_scanline) * in.stride[0]);
            jpeg_write_scanlines(&c, &row, 1);
        }
    }
    jpeg_finish_compress(&c);
    const std::size_t used = destination.buffer->size() - destination.pub.free_in_buffer;
    jpeg_destroy_compress(&c);
    return QByteArray(reinterpret_cast<const char*>(destination.buffer->data()), qsizetype(used));
}

} // namespace plat::jpeg_compress
