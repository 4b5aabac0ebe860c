// PSD/PSB thumbnails from files written byte by byte here: the embedded
// preview first, else the merged image in its various depths, modes and
// compressions; damaged files give a null image.
#include "platform/thumbgrid/psd_thumbnail.h"
#include "platform/thumbgrid/thumbnail_decoder.h"
#include "tests/platform/thumbgrid_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

using namespace thumbgrid_test;

namespace {

enum Mode { Bitmap = 0, Gray = 1, Indexed = 2, Rgb = 3, Cmyk = 4 };

void put16(QByteArray& b, quint32 v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
void putLength(QByteArray& b, quint64 v, bool wide)
{
    if (wide)
        put32(b, quint32(v >> 32));
    put32(b, quint32(v));
}

// PackBits with both run kinds: repeats of three or more, literals otherwise.
QByteArray packBits(const QByteArray& row)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < row.size()) {
        qsizetype run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.append(char(1 - run));
            out.append(row[i]);
            i += run;
            continue;
        }
        qsizetype end = i;
        while (end < row.size() && end - i < 128
               && !(end + 2 < row.size() && row[end] == row[end + 1] && row[end] == row[end + 2]))
            ++end;
        out.append(char(end - i - 1));
        out.append(row.mid(i, end - i));
        i = end;
    }
    return out;
}

struct PsdParts {
    int width = 0, height = 0, depth = 8, mode = Rgb;
    std::vector<QByteArray> planes;  // one per channel, rows stored at `depth`
    bool packed = false;
    bool large = false;      // PSB
    int layerCount = 0;      // 0: no layer section; negative flags merged transparency
    QByteArray colorModeData;
    QByteArray resources;
};

QByteArray writePsd(const PsdParts& p)
{
    QByteArray psd("8BPS", 4);
    put16(psd, p.large ? 2 : 1);
    psd.append(QByteArray(6, '\0'));
    put16(psd, quint32(p.planes.size()));
    put32(psd, quint32(p.height));
    put32(psd, quint32(p.width));
    put16(psd, quint32(p.depth));
    put16(psd, quint32(p.mode));
    put32(psd, quint32(p.colorModeData.size()));
    psd.append(p.colorModeData);
    put32(psd, quint32(p.resources.size()));
    psd.append(p.resources);

    QByteArray layers;
    if (p.layerCount != 0) {
        QByteArray info;
        put16(info, quint32(quint16(qint16(p.layerCount))));
        info.append(QByteArray(40, '\xAB'));  // layer records the reader must step over
        putLength(layers, quint64(info.size()), p.large);
        layers.append(info);
        put32(layers, 0);  // global layer mask info
    }
    putLength(psd, quint64(layers.size()), p.large);
    psd.append(layers);

    put16(psd, p.packed ? 1 : 0);
    const qsizetype rowBytes = p.planes.empty() ? 0 : p.planes[0].size() / p.height;
    if (!p.packed) {
        for (const QByteArray& plane : p.planes)
            psd.append(plane);
        return psd;
    }
    QByteArray counts, rows;
    for (const QByteArray& plane : p.planes) {
        for (int y = 0; y < p.height; ++y) {
            const QByteArray packedRow = packBits(plane.mid(y * rowBytes, rowBytes));
            if (p.large)
                put32(counts, quint32(packedRow.size()));
            else
                put16(counts, quint32(packedRow.size()));
            rows.append(packedRow);
        }
    }
    return psd + counts + rows;
}

// Channel values (8 bits) of a colour as each mode stores it.
std::vector<int> channelValues(int mode, QColor c)
{
    switch (mode) {
    case Gray: return {qGray(c.rgb())};
    case Cmyk: {
        // Stored inverted (255 means no ink), black taken out first.
        const int k = 255 - std::max({c.red(), c.green(), c.blue()});
        const auto ink = [k](int v) { return k == 255 ? 0 : (255 - v - k) * 255 / (255 - k); };
        return {255 - ink(c.red()), 255 - ink(c.green()), 255 - ink(c.blue()), 255 - k};
    }
    default: return {c.red(), c.green(), c.blue()};
    }
}

// Planes of a picture at `depth` bits; 32-bit values are linear light.
std::vector<QByteArray> planesOf(int width, int height, int depth, int channels,
                                 const std::function<int(int x, int y, int channel)>& value,
                                 int colorChannels)
{
    std::vector<QByteArray> planes(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        QByteArray& plane = planes[std::size_t(c)];
        for (int y = 0; y < height; ++y) {
            QByteArray row(depth == 1 ? (width + 7) / 8 : 0, '\0');
            for (int x = 0; x < width; ++x) {
                const int v = value(x, y, c);
                if (depth == 1) {
                    if (v)
                        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                } else if (depth == 8) {
                    row.append(char(v));
                } else if (depth == 16) {
                    put16(row, quint32(v << 8 | (255 - v)));  // a low byte unlike the high one
                } else {
                    const double f = c < colorChannels ? std::pow(v / 255.0, 2.2) : v / 255.0;
                    put32(row, std::bit_cast<quint32>(float(f)));
                }
            }
            plane.append(row);
        }
    }
    return planes;
}

// Quadrants: red, green / blue, grey; each mode draws them its own way.
const QColor kQuadrant[4] = {Qt::red, Qt::green, Qt::blue, QColor(128, 128, 128)};

int quadrantAt(int x, int y, int width, int height) { return (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1); }

PsdParts quadrantPsd(int mode, int depth, int width, int height)
{
    PsdParts p;
    p.width = width;
    p.height = height;
    p.depth = depth;
    p.mode = mode;
    std::function<int(int, int, int)> value;
    int channels = 0;
    if (mode == Bitmap) {
        channels = 1;  // set bits are black: the dark blue and grey quadrants
        value = [=](int x, int y, int) { return quadrantAt(x, y, width, height) >= 2 ? 1 : 0; };
    } else if (mode == Indexed) {
        channels = 1;
        p.colorModeData = QByteArray(768, '\0');
        for (int i = 0; i < 4; ++i) {
            p.colorModeData[i] = char(kQuadrant[i].red());
            p.colorModeData[256 + i] = char(kQuadrant[i].green());
            p.colorModeData[512 + i] = char(kQuadrant[i].blue());
        }
        value = [=](int x, int y, int) { return quadrantAt(x, y, width, height); };
    } else {
        channels = int(channelValues(mode, Qt::red).size());
        value = [=](int x, int y, int c) {
            return channelValues(mode, kQuadrant[quadrantAt(x, y, width, height)])[std::size_t(c)];
        };
    }
    p.planes = planesOf(width, height, depth, channels, value, channels);
    return p;
}

QColor expectedColour(int mode, int quadrant)
{
    const QColor c = kQuadrant[quadrant];
    switch (mode) {
    case Bitmap: return quadrant >= 2 ? QColor(Qt::black) : QColor(Qt::white);
    case Gray: return QColor(qGray(c.rgb()), qGray(c.rgb()), qGray(c.rgb()));
    default: return c;
    }
}

// The thumbnail shows each quadrant's colour at its centre.
void expectQuadrants(const QImage& img, int mode)
{
    ASSERT_FALSE(img.isNull());
    const int w = img.width(), h = img.height();
    const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int q = 0; q < 4; ++q) {
        const QColor got(img.pixel(centres[q]));
        EXPECT_TRUE(near(got, expectedColour(mode, q), 6))
            << "quadrant " << q << " got " << got.name().toStdString() << " want "
            << expectedColour(mode, q).name().toStdString();
    }
}

class PsdThumbnailTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

} // namespace

// No embedded preview (as ImageMagick writes them): the merged image is drawn,
// from the bytes and through the grid's decoder on a file.
TEST_F(PsdThumbnailTest, MergedImageInEachDepthModeAndCompression)
{
    struct Case {
        const char* name;
        int mode, depth;
        bool packed, large;
        int layerCount;
    };
    const Case cases[] = {
        {"rgb8-raw", Rgb, 8, false, false, 0},
        {"rgb8-rle", Rgb, 8, true, false, 1},
        {"rgb16-raw-with-layers", Rgb, 16, false, false, 1},
        {"rgb16-rle", Rgb, 16, true, false, 0},
        {"rgb32-raw", Rgb, 32, false, false, 0},
        {"gray8-raw", Gray, 8, false, false, 0},
        {"gray16-rle", Gray, 16, true, false, 1},
        {"cmyk8-rle", Cmyk, 8, true, false, 0},
        {"indexed8-raw", Indexed, 8, false, false, 0},
        {"bitmap1-rle", Bitmap, 1, true, false, 0},
        {"psb-rgb8-rle", Rgb, 8, true, true, 1},
        {"psb-rgb16-raw", Rgb, 16, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsdParts parts = quadrantPsd(c.mode, c.depth, 60, 40);
        parts.packed = c.packed;
        parts.large = c.large;
        parts.layerCount = c.layerCount;
        const QByteArray psd = writePsd(parts);

        const QImage fromBytes = plat::thumbs::decodePsdThumbnail(psd, QSize(30, 30));
        EXPECT_EQ(fromBytes.size(), QSize(30, 20));
        expectQuadrants(fromBytes, c.mode);

        const QString file = path(QString::fromLatin1(c.name) + (c.large ? ".psb" : ".psd"));
        ASSERT_TRUE(writeFile(file, psd));
        const QImage viaGrid = plat::loadThumbnail(file, QSize(30, 30));
        EXPECT_EQ(viaGrid.size(), QSize(30, 20));
        expectQuadrants(viaGrid, c.mode);
    }
}

// A large picture is sampled while it is read and still lands the right way round.
TEST_F(PsdThumbnailTest, LargeMergedImageIsSampledDown)
{
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        PsdParts parts = quadrantPsd(Rgb, 8, 1500, 1000);
        parts.packed = packed;
        const QImage img = plat::thumbs::decodePsdMergedImage(writePsd(parts), QSize(90, 90));
        EXPECT_EQ(img.size(), QSize(90, 60));
        expectQuadrants(img, Rgb);
    }
    // A sliver much thinner than the sampling step keeps at least one column.
    PsdParts sliver = quadrantPsd(Gray, 8, 2, 4000);
    sliver.packed = true;
    EXPECT_FALSE(plat::thumbs::decodePsdMergedImage(writePsd(sliver), QSize(100, 100)).isNull());
}

// The embedded preview wins over the merged image: it is cheaper to decode.
TEST_F(PsdThumbnailTest, EmbeddedPreviewComesFirst)
{
    const QByteArray withPreview = psdWithThumbnail(halves(64, 32, Qt::red, Qt::blue), 64, 32);
    PsdParts parts = quadrantPsd(Rgb, 8, 64, 32);
    // Keep the preview's resource section but swap in real merged data.
    const qsizetype resourcesAt = 26 + 4;
    const quint32 resourcesLength = quint32(uchar(withPreview[resourcesAt])) << 24
                                    | quint32(uchar(withPreview[resourcesAt + 1])) << 16
                                    | quint32(uchar(withPreview[resourcesAt + 2])) << 8
                                    | quint32(uchar(withPreview[resourcesAt + 3]));
    parts.resources = withPreview.mid(resourcesAt + 4, resourcesLength);
    const QByteArray psd = writePsd(parts);

    const QImage img = plat::thumbs::decodePsdThumbnail(psd, QSize(64, 64));
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(near(QColor(img.pixel(16, 24)), Qt::red));  // the preview, not the blue quadrant
    EXPECT_TRUE(near(QColor(img.pixel(48, 24)), Qt::blue));
    expectQuadrants(plat::thumbs::decodePsdMergedImage(psd, QSize(64, 64)), Rgb);
}

// An extra channel is transparency only when a negative layer count says so;
// otherwise it is a saved selection and the picture stays opaque.
TEST_F(PsdThumbnailTest, ExtraChannelIsTransparencyOnlyWhenFlagged)
{
    for (const int layerCount : {-1, 1, 0}) {
        SCOPED_TRACE(layerCount);
        PsdParts parts = quadrantPsd(Rgb, 16, 40, 20);
        parts.planes.push_back(
            planesOf(40, 20, 16, 1, [](int x, int, int) { return x < 20 ? 255 : 0; }, 0).front());
        parts.layerCount = layerCount;
        const QImage img = plat::thumbs::decodePsdThumbnail(writePsd(parts), QSize(40, 40));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(qAlpha(img.pixel(5, 5)), 255);
        EXPECT_EQ(qAlpha(img.pixel(35, 5)), layerCount < 0 ? 0 : 255);
    }
}

// Cut anywhere, the file gives a null image and nothing is read past its end.
TEST_F(PsdThumbnailTest, TruncatedFilesGiveNullImages)
{
    for (const bool packed : {false, true}) {
        PsdParts parts = quadrantPsd(Rgb, 16, 12, 8);
        parts.packed = packed;
        parts.layerCount = 1;
        const QByteArray psd = writePsd(parts);
        ASSERT_FALSE(plat::thumbs::decodePsdThumbnail(psd, QSize(12, 12)).isNull());
        for (qsizetype cut = 0; cut < psd.size(); ++cut) {
            // A detached copy so the cut really ends the buffer.
            const QByteArray shortened(psd.constData(), cut);
            EXPECT_TRUE(plat::thumbs::decodePsdThumbnail(shortened, QSize(12, 12)).isNull())
                << (packed ? "rle" : "raw") << " cut at " << cut;
        }
    }
    const QString cutFile = path(QStringLiteral("cut.psd"));
    const QByteArray psd = writePsd(quadrantPsd(Rgb, 8, 600, 400));
    ASSERT_TRUE(writeFile(cutFile, psd.left(psd.size() / 2)));
    EXPECT_TRUE(plat::loadThumbnail(cutFile, QSize(100, 100)).isNull());
}

// Damaged lengths and row data: no crash, and a lying row count gives null.
TEST_F(PsdThumbnailTest, DamagedBytesNeverCrash)
{
    PsdParts parts = quadrantPsd(Gray, 8, 16, 6);
    parts.packed = true;
    parts.layerCount = 1;
    const QByteArray psd = writePsd(parts);
    for (qsizetype i = 0; i < psd.size(); ++i) {
        for (const char value : {'\xFF', '\x80', '\0'}) {
            QByteArray damaged = psd;
            damaged[i] = value;
            (void)plat::thumbs::decodePsdThumbnail(damaged, QSize(16, 16));
        }
    }
    // Row counts claiming more than the file holds.
    const qsizetype tableAt = psd.size() - 2 * 6 - [&] {
        qsizetype rows = 0;
        for (int y = 0; y < 6; ++y)
            rows += packBits(parts.planes[0].mid(y * 16, 16)).size();
        return rows;
    }();
    QByteArray lying = psd;
    lying[tableAt + 4] = char(0x7F);
    EXPECT_TRUE(plat::thumbs::decodePsdMergedImage(lying, QSize(16, 16)).isNull());
}

// Modes without a drawing here (Lab) and zip compression fail cleanly.
TEST_F(PsdThumbnailTest, UnsupportedModesAndCompressionGiveNull)
{
    PsdParts lab = quadrantPsd(Rgb, 8, 8, 8);
    lab.mode = 9;
    EXPECT_TRUE(plat::thumbs::decodePsdThumbnail(writePsd(lab), QSize(8, 8)).isNull());

    QByteArray zip = writePsd(quadrantPsd(Rgb, 8, 8, 8));
    const qsizetype compressionAt = zip.size() - 3 * 8 * 8 - 2;
    zip[compressionAt + 1] = 2;
    EXPECT_TRUE(plat::thumbs::decodePsdThumbnail(zip, QSize(8, 8)).isNull());
}
