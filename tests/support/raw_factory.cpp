#include "tests/support/raw_factory.h"

#include "tests/support/photo_factory.h"

#include <QList>

#include <algorithm>

namespace testing_support {

namespace {

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (i * 8)) & 0xFF));
}

struct TiffEntry {
    quint16 tag, type;
    quint32 count;
    QByteArray value;  // little-endian bytes
};

QByteArray le16s(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        put16(b, x);
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b;
    put32(b, v);
    return b;
}

// One IFD at `at`; values longer than four bytes go to `extra`, which starts at `extraAt`.
QByteArray ifd(QList<TiffEntry> entries, quint32 extraAt, QByteArray& extra)
{
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    QByteArray out;
    put16(out, int(entries.size()));
    for (const TiffEntry& e : entries) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, e.count);
        if (e.value.size() <= 4) {
            out.append(e.value.leftJustified(4, '\0'));
        } else {
            put32(out, extraAt + quint32(extra.size()));
            extra.append(e.value);
            if (extra.size() % 2)
                extra.append('\0');
        }
    }
    put32(out, 0);
    return out;
}

// One tile of lossless JPEG (SOF3, 16 bits, one component, predictor 1)
// whose every difference is 0: a Huffman table with the one-bit code "0" for
// category 0 (and, with `longCode`, a 16-bit code for category 1 that the
// data never uses), and data of zero bits. Each row starts from the
// predictor's initial value, half the range. `withEnd`: the end-of-image marker.
QByteArray losslessTile(int side, bool longCode = false, bool withEnd = true)
{
    QByteArray t("\xFF\xD8", 2);
    t.append("\xFF\xC3\x00\x0B\x10", 5);
    t.append(char(side >> 8)).append(char(side & 0xFF)).append(char(side >> 8)).append(char(side & 0xFF));
    t.append("\x01\x01\x11\x00", 4);
    QByteArray counts(16, '\0');
    counts[0] = 1;
    if (longCode)
        counts[15] = 1;
    const QByteArray symbols = longCode ? QByteArray("\x00\x01", 2) : QByteArray(1, '\0');
    t.append("\xFF\xC4\x00", 3).append(char(3 + 16 + symbols.size())).append('\0').append(counts).append(symbols);
    t.append("\xFF\xDA\x00\x08\x01\x01\x00\x01\x00\x00", 10);
    t.append(QByteArray(side * side / 8, '\0'));
    if (withEnd)
        t.append("\xFF\xD9", 2);
    return t;
}

} // namespace

QByteArray dngWithPreview(const QImage& preview, int orientation, RawSensor sensorData, RawHeader header)
{
    PhotoRecipe recipe;
    recipe.pixels = preview;
    const QByteArray jpeg = photoBytes(recipe);
    const int rawSide = 256;  // larger than the preview, so LibRaw takes it as the sensor data
    const int tileSide = 128;
    const bool endingTheFile = sensorData == RawSensor::LosslessTilesEndingTheFile;
    const bool tiled = sensorData == RawSensor::LosslessTiles || endingTheFile;
    QList<QByteArray> tiles;
    for (int i = 0; i < 4; ++i)
        tiles << losslessTile(tileSide, endingTheFile, !(endingTheFile && i == 3));
    const QByteArray raw = tiled ? tiles.join() : QByteArray(rawSide * rawSide * 2, '\0');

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
        QList<TiffEntry> sensor = {
            {254, 4, 1, le32(0)},
            {256, 3, 1, le16s({rawSide})},
            {257, 3, 1, le16s({rawSide})},
            {258, 3, 1, le16s({16})},
            {259, 3, 1, le16s({tiled ? 7 : 1})},
            {262, 3, 1, le16s({32803})},  // colour filter array
            {277, 3, 1, le16s({1})},
            {33421, 3, 2, le16s({2, 2})},
            {33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4)},
        };
        if (tiled) {
            QByteArray offsets, counts;
            quint32 tileAt = rawAt;
            for (const QByteArray& tile : tiles) {
                put32(offsets, tileAt);
                put32(counts, quint32(tile.size()));
                tileAt += quint32(tile.size());
            }
            sensor += {{322, 3, 1, le16s({tileSide})}, {323, 3, 1, le16s({tileSide})}, {324, 4, 4, offsets}, {325, 4, 4, counts}};
        } else {
            sensor += {{273, 4, 1, le32(rawAt)}, {278, 3, 1, le16s({rawSide})}, {279, 4, 1, le32(quint32(raw.size()))}};
        }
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

    QByteArray file(header == RawHeader::Olympus ? "IIRO" : "II*\0", 4);
    put32(file, 8);
    file.append(ifd0).append(ifd1).append(x0).append(x1);
    file = file.leftJustified(jpegAt, '\0').append(jpeg);
    file = file.leftJustified(rawAt, '\0');
    if (sensorData != RawSensor::Missing)
        file.append(raw);
    return file;
}

} // namespace testing_support
