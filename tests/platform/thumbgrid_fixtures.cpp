#include "tests/platform/thumbgrid_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <cstdlib>

namespace thumbgrid_test {

namespace {

void put16(QByteArray& b, int v, bool be)
{
    if (be) {
        b.append(char((v >> 8) & 0xFF));
        b.append(char(v & 0xFF));
    } else {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    }
}

void put32(QByteArray& b, quint32 v, bool be)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = be ? (3 - i) * 8 : i * 8;
        b.append(char((v >> shift) & 0xFF));
    }
}

} // namespace

QByteArray exifOrientationSegment(int orientation, bool bigEndian)
{
    QByteArray tiff;
    tiff.append(bigEndian ? "MM" : "II");
    put16(tiff, 42, bigEndian);
    put32(tiff, 8, bigEndian);
    put16(tiff, 2, bigEndian);  // two entries: an unrelated one first
    put16(tiff, 0x010F, bigEndian);  // Make, ASCII, 4 bytes inline
    put16(tiff, 2, bigEndian);
    put32(tiff, 4, bigEndian);
    tiff.append("Cam", 4);
    put16(tiff, 0x0112, bigEndian);  // Orientation, SHORT
    put16(tiff, 3, bigEndian);
    put32(tiff, 1, bigEndian);
    put16(tiff, orientation, bigEndian);
    put16(tiff, 0, bigEndian);
    put32(tiff, 0, bigEndian);

    QByteArray seg("\xFF\xE1", 2);
    const int length = 2 + 6 + int(tiff.size());
    seg.append(char(length >> 8));
    seg.append(char(length & 0xFF));
    seg.append("Exif\0\0", 6);
    seg.append(tiff);
    return seg;
}

QByteArray jpegBytes(const QImage& image, int orientation, bool bigEndian)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(95);
    writer.write(image);
    if (orientation > 0)
        bytes.insert(2, exifOrientationSegment(orientation, bigEndian));
    return bytes;
}

QImage halves(int w, int h, QColor left, QColor right)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, left);
    p.fillRect(w / 2, 0, w - w / 2, h, right);
    return img;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray psdWithThumbnail(const QImage& thumbnail, int width, int height)
{
    QByteArray psd("8BPS", 4);
    put16(psd, 1, true);
    psd.append(QByteArray(6, '\0'));
    put16(psd, 3, true);  // channels
    put32(psd, quint32(height), true);
    put32(psd, quint32(width), true);
    put16(psd, 8, true);  // depth
    put16(psd, 3, true);  // RGB
    put32(psd, 0, true);  // no colour mode data

    QByteArray resources;
    auto addResource = [&](int id, const QByteArray& data) {
        resources.append("8BIM", 4);
        put16(resources, id, true);
        resources.append(QByteArray(2, '\0'));  // empty name, padded
        put32(resources, quint32(data.size()), true);
        resources.append(data);
        if (data.size() % 2)
            resources.append('\0');
    };
    addResource(1005, QByteArray(16, '\x01'));  // resolution info, skipped over
    if (!thumbnail.isNull()) {
        const QByteArray jpeg = jpegBytes(thumbnail);
        QByteArray data;
        put32(data, 1, true);  // kJpegRGB
        put32(data, quint32(thumbnail.width()), true);
        put32(data, quint32(thumbnail.height()), true);
        put32(data, quint32((thumbnail.width() * 24 + 31) / 32 * 4), true);
        put32(data, quint32((thumbnail.width() * 24 + 31) / 32 * 4 * thumbnail.height()), true);
        put32(data, quint32(jpeg.size()), true);
        put16(data, 24, true);
        put16(data, 1, true);
        data.append(jpeg);
        addResource(1036, data);
    }
    put32(psd, quint32(resources.size()), true);
    psd.append(resources);
    put32(psd, 0, true);  // no layers
    put16(psd, 0, true);  // raw image data follows (left out)
    return psd;
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace thumbgrid_test
