#include "platform/jpeg_planes.h"

#include "platform/exif_orientation.h"
#include "platform/jpeg_compress.h"
#include "platform/turbojpeg_support.h"

#include <QPainter>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace plat {

namespace {

int roundUp(int value, int step) { return (value + step - 1) / step * step; }

unsigned char clampByte(double v) { return static_cast<unsigned char>(std::clamp(int(std::lround(v)), 0, 255)); }

// JFIF's full-range YCbCr.
QRgb toRgb(int y, int cb, int cr)
{
    const double c = cb - 128.0, r = cr - 128.0;
    return qRgb(clampByte(y + 1.402 * r), clampByte(y - 0.344136 * c - 0.714136 * r), clampByte(y + 1.772 * c));
}

double lumaOf(QRgb p) { return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p); }
double cbOf(QRgb p) { return -0.168736 * qRed(p) - 0.331264 * qGreen(p) + 0.5 * qBlue(p) + 128.0; }
double crOf(QRgb p) { return 0.5 * qRed(p) - 0.418688 * qGreen(p) - 0.081312 * qBlue(p) + 128.0; }

// Fills the padding right of and below `filledW x filledH` with the last
// column and row, as the encoder would: no stray values in edge blocks.
void replicateEdges(unsigned char* plane, int stride, int rows, int filledW, int filledH)
{
    for (int y = 0; y < filledH; ++y) {
        unsigned char* row = plane + std::size_t(y) * stride;
        std::fill(row + filledW, row + stride, row[filledW - 1]);
    }
    for (int y = filledH; y < rows; ++y)
        std::copy(plane + std::size_t(filledH - 1) * stride, plane + std::size_t(filledH) * stride,
                  plane + std::size_t(y) * stride);
}

} // namespace

JpegPlanes decodeJpegPlanes(const QByteArray& data, JpegPlanes reuse)
{
    auto* src = reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData()));
    const auto size = static_cast<unsigned long>(data.size());
    const std::optional<JpegHeader> header = readJpegHeader(src, size);
    if (!header || header->width <= 0 || header->height <= 0)
        return {};
    tjhandle tj = threadDecompressor();
    const auto [width, height, subsamp, colorspace] = *header;
    if (colorspace != TJCS_YCbCr || (subsamp != TJSAMP_444 && subsamp != TJSAMP_422 && subsamp != TJSAMP_420)
        || qint64(width) * height > kMaxJpegPixels)
        return {};
    if (exifOrientationFromBytes(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size())) != 1)
        return {};

    JpegPlanes p = std::move(reuse);
    p.width = width;
    p.height = height;
    p.hSub = subsamp == TJSAMP_444 ? 1 : 2;
    p.vSub = subsamp == TJSAMP_420 ? 2 : 1;
    p.chroma = subsamp == TJSAMP_444 ? JpegChroma::Full : subsamp == TJSAMP_422 ? JpegChroma::Half : JpegChroma::Quarter;
    // Whole MCUs of the encoder: 8 x 8 blocks of every plane.
    const int lumaW = roundUp(width, 8 * p.hSub), lumaH = roundUp(height, 8 * p.vSub);
    const int dims[3][2] = {{lumaW, lumaH}, {lumaW / p.hSub, lumaH / p.vSub}, {lumaW / p.hSub, lumaH / p.vSub}};
    unsigned char* planes[3];
    for (int k = 0; k < 3; ++k) {
        p.stride[std::size_t(k)] = dims[k][0];
        p.rows[std::size_t(k)] = dims[k][1];
        const std::size_t need = std::size_t(dims[k][0]) * dims[k][1];
        // Kept at its largest size: a later photo of the same camera touches no new memory.
        if (p.plane[std::size_t(k)].size() < need) {
            try {
                p.plane[std::size_t(k)].resize(need);
            } catch (const std::bad_alloc&) {
                return {}; // no memory for it now: the caller says the photo failed
            }
        }
        planes[k] = p.plane[std::size_t(k)].data();
    }
    int strides[3] = {p.stride[0], p.stride[1], p.stride[2]};
    p.damaged = false;
    if (tjDecompressToYUVPlanes(tj, src, size, planes, width, strides, height, 0) != 0) {
        if (tjGetErrorCode(tj) != TJERR_WARNING)
            return {};
        p.damaged = true;
    }
    for (int k = 0; k < 3; ++k)
        replicateEdges(planes[k], strides[k], p.rows[std::size_t(k)], tjPlaneWidth(k, width, subsamp),
                       tjPlaneHeight(k, height, subsamp));
    return p;
}

QImage planesToImage(const JpegPlanes& p, const QRect& area)
{
    const QRect r = area.intersected(QRect(0, 0, p.stride[0], p.rows[0]));
    QImage out(r.size(), QImage::Format_RGB32);
    if (p.isNull() || r.isEmpty())
        return out;
    const unsigned char* Y = p.plane[0].data();
    const unsigned char* Cb = p.plane[1].data();
    const unsigned char* Cr = p.plane[2].data();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y - r.top()));
        const std::size_t crow = std::size_t(y / p.vSub) * p.stride[1];
        for (int x = r.left(); x <= r.right(); ++x) {
            const std::size_t c = crow + std::size_t(x / p.hSub);
            line[x - r.left()] = toRgb(Y[std::size_t(y) * p.stride[0] + x], Cb[c], Cr[c]);
        }
    }
    return out;
}

QImage planesPreview(const JpegPlanes& p, QSize size)
{
    if (p.isNull() || size.isEmpty())
        return {};
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    constexpr int kSamples = 4; // across and down, in each pixel's part of the picture
    const unsigned char* Y = p.plane[0].data();
    const unsigned char* Cb = p.plane[1].data();
    const unsigned char* Cr = p.plane[2].data();
    const auto sampleAt = [](int index, int samples, int outSize, int inSize) {
        const qint64 at = (qint64(index) * kSamples + samples) * inSize * 2 + inSize;
        return int(std::min<qint64>(inSize - 1, at / (qint64(outSize) * kSamples * 2)));
    };
    for (int ty = 0; ty < size.height(); ++ty) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(ty));
        for (int tx = 0; tx < size.width(); ++tx) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                const int y = sampleAt(ty, sy, size.height(), p.height);
                const std::size_t crow = std::size_t(y / p.vSub) * p.stride[1];
                for (int sx = 0; sx < kSamples; ++sx) {
                    const int x = sampleAt(tx, sx, size.width(), p.width);
                    const std::size_t c = crow + std::size_t(x / p.hSub);
                    const QRgb rgb = toRgb(Y[std::size_t(y) * p.stride[0] + x], Cb[c], Cr[c]);
                    r += qRed(rgb);
                    g += qGreen(rgb);
                    b += qBlue(rgb);
                }
            }
            constexpr int n = kSamples * kSamples;
            line[tx] = qRgb(r / n, g / n, b / n);
        }
    }
    return out;
}

void drawOnPlanes(JpegPlanes& p, const QImage& layer, QPoint at, double opacity)
{
    if (p.isNull() || layer.isNull() || opacity <= 0)
        return;
    QRect r = QRect(at, layer.size()).intersected(QRect(0, 0, p.width, p.height));
    if (r.isEmpty())
        return;
    // Whole chroma samples: the area grows to the blocks of pixels that share one.
    const int left = r.left() / p.hSub * p.hSub, top = r.top() / p.vSub * p.vSub;
    const int right = std::min(roundUp(r.right() + 1, p.hSub), p.stride[0]);
    const int bottom = std::min(roundUp(r.bottom() + 1, p.vSub), p.rows[0]);
    r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));

    const QImage before = planesToImage(p, r);
    QImage after = before;
    {
        QPainter painter(&after);
        painter.setOpacity(std::min(opacity, 1.0));
        painter.drawImage(at - r.topLeft(), layer);
    }
    unsigned char* Y = p.plane[0].data();
    unsigned char* Cb = p.plane[1].data();
    unsigned char* Cr = p.plane[2].data();
    for (int y = 0; y < r.height(); ++y) {
        const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const QRgb* now = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < r.width(); ++x)
            if (now[x] != was[x])
                Y[std::size_t(r.top() + y) * p.stride[0] + std::size_t(r.left() + x)] = clampByte(lumaOf(now[x]));
    }
    for (int cy = 0; cy < r.height() / p.vSub; ++cy) {
        for (int cx = 0; cx < r.width() / p.hSub; ++cx) {
            bool changed = false;
            double cb = 0, cr = 0;
            for (int dy = 0; dy < p.vSub; ++dy) {
                const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(cy * p.vSub + dy));
                const QRgb* now = reinterpret_cast<const QRgb*>(after.constScanLine(cy * p.vSub + dy));
                for (int dx = 0; dx < p.hSub; ++dx) {
                    const int x = cx * p.hSub + dx;
                    changed = changed || now[x] != was[x];
                    cb += cbOf(now[x]);
                    cr += crOf(now[x]);
                }
            }
            if (!changed)
                continue;
            const double n = p.hSub * p.vSub;
            const std::size_t at = std::size_t(r.top() / p.vSub + cy) * p.stride[1] + std::size_t(r.left() / p.hSub + cx);
            Cb[at] = clampByte(cb / n);
            Cr[at] = clampByte(cr / n);
        }
    }
}

QByteArray encodeJpegPlanes(const JpegPlanes& p, int quality, bool progressive, QString* error)
{
    if (p.isNull()) {
        if (error)
            *error = QStringLiteral("no picture to encode");
        return {};
    }
    jpeg_compress::Input in;
    in.width = p.width;
    in.height = p.height;
    in.kind = jpeg_compress::Input::Kind::Planes;
    in.hSub = p.hSub;
    in.vSub = p.vSub;
    for (int k = 0; k < 3; ++k) {
        in.base[k] = p.plane[std::size_t(k)].data();
        in.stride[k] = p.stride[std::size_t(k)];
    }
    return jpeg_compress::compress(in, quality, progressive, error);
}

} // namespace plat
