#include "tests/platform/thumbgrid_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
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

namespace {

struct TiffEntry {
    quint16 tag, type;
    quint32 count;
    QByteArray value;  // little-endian bytes
};

QByteArray le16s(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        put16(b, x, false);
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b;
    put32(b, v, false);
    return b;
}

// One IFD at `at`; values longer than four bytes go to `extra`, which starts at `extraAt`.
QByteArray ifd(QList<TiffEntry> entries, quint32 extraAt, QByteArray& extra)
{
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    QByteArray out;
    put16(out, int(entries.size()), false);
    for (const TiffEntry& e : entries) {
        put16(out, e.tag, false);
        put16(out, e.type, false);
        put32(out, e.count, false);
        if (e.value.size() <= 4) {
            out.append(e.value.leftJustified(4, '\0'));
        } else {
            put32(out, extraAt + quint32(extra.size()), false);
            extra.append(e.value);
            if (extra.size() % 2)
                extra.append('\0');
        }
    }
    put32(out, 0, false);
    return out;
}

} // namespace

QByteArray dngWithPreview(const QImage& preview, int orientation)
{
    const QByteArray jpeg = jpegBytes(preview);
    const int rawSide = 256;  // larger than the preview, so LibRaw takes it as the sensor data
    const QByteArray raw(rawSide * rawSide * 2, '\0');

    auto build = [&](quint32 jpegAt, quint32 rawAt, quint32 ifd1At, quint32 extra0At, quint32 extra1At,
                     QByteArray& ifd0, QByteArray& x0, QByteArray& ifd1, QByteArray& x1) {
        const QList<TiffEntry> preview0 = {
            {254, 4, 1, le32(1)},  // a reduced-resolution picture
            {256, 3, 1, le16s({preview.width()})},
            {257, 3, 1, le16s({preview.height()})},
            {258, 3, 3, le16s({8, 8, 8})},
            {259, 3, 1, le16s({7})},  // JPEG
            {262, 3, 1, le16s({6})},
            {271, 2, 6, QByteArray("Canon", 6)},
            {272, 2, 8, QByteArray("TestCam", 8)},
            {273, 4, 1, le32(jpegAt)},
            {274, 3, 1, le16s({orientation})},
            {277, 3, 1, le16s({3})},
            {278, 3, 1, le16s({preview.height()})},
            {279, 4, 1, le32(quint32(jpeg.size()))},
            {330, 4, 1, le32(ifd1At)},
            {50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)},  // DNG 1.4
            {50708, 2, 8, QByteArray("TestCam", 8)},
        };
        const QList<TiffEntry> sensor = {
            {254, 4, 1, le32(0)},
            {256, 3, 1, le16s({rawSide})},
            {257, 3, 1, le16s({rawSide})},
            {258, 3, 1, le16s({16})},
            {259, 3, 1, le16s({1})},
            {262, 3, 1, le16s({32803})},  // colour filter array
            {273, 4, 1, le32(rawAt)},
            {277, 3, 1, le16s({1})},
            {278, 3, 1, le16s({rawSide})},
            {279, 4, 1, le32(quint32(raw.size()))},
            {33421, 3, 2, le16s({2, 2})},
            {33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4)},
        };
        x0.clear();
        x1.clear();
        ifd0 = ifd(preview0, extra0At, x0);
        ifd1 = ifd(sensor, extra1At, x1);
    };
    // Lay out once to learn the sizes, then again with the real offsets.
    QByteArray ifd0, x0, ifd1, x1;
    build(0, 0, 0, 0, 0, ifd0, x0, ifd1, x1);
    const quint32 ifd1At = 8 + quint32(ifd0.size());
    const quint32 extra0At = ifd1At + quint32(ifd1.size());
    const quint32 extra1At = extra0At + quint32(x0.size());
    quint32 jpegAt = extra1At + quint32(x1.size());
    jpegAt += jpegAt % 2;
    quint32 rawAt = jpegAt + quint32(jpeg.size());
    rawAt += rawAt % 2;
    build(jpegAt, rawAt, ifd1At, extra0At, extra1At, ifd0, x0, ifd1, x1);

    QByteArray file("II*\0", 4);
    put32(file, 8, false);
    file.append(ifd0).append(ifd1).append(x0).append(x1);
    file = file.leftJustified(jpegAt, '\0').append(jpeg);
    file = file.leftJustified(rawAt, '\0').append(raw);
    return file;
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace thumbgrid_test
