// Thumbnail decoding on small files made by the tests: orientation, fitting,
// the format routes and their fallbacks.
#include "platform/exif_orientation.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/thumbgrid/psd_thumbnail.h"
#include "platform/thumbgrid/raw_thumbnail.h"
#include "platform/thumbgrid/thumbnail_decoder.h"
#include "tests/platform/thumbgrid_fixtures.h"

#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace thumbgrid_test;

namespace {

class ThumbDecoderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

QColor pixel(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }

} // namespace

// Orientation 6 is shown turned 90 degrees clockwise, 8 counter-clockwise:
// the stored left half (red) ends on top for 6 and at the bottom for 8.
TEST_F(ThumbDecoderTest, JpegOrientationSixAndEightTurnThePicture)
{
    struct Case {
        int orientation;
        QColor top, bottom;
    };
    for (const Case& c : {Case{6, Qt::red, Qt::blue}, Case{8, Qt::blue, Qt::red}}) {
        SCOPED_TRACE(c.orientation);
        const QString file = path(QStringLiteral("o%1.jpg").arg(c.orientation));
        ASSERT_TRUE(writeFile(file, jpegBytes(halves(64, 32, Qt::red, Qt::blue), c.orientation)));

        const QImage img = plat::loadThumbnail(file, QSize(200, 200));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(32, 64));  // upright, never enlarged
        EXPECT_TRUE(near(pixel(img, 16, 8), c.top));
        EXPECT_TRUE(near(pixel(img, 16, 56), c.bottom));
    }
}

// A big photo goes through DCT scaling; the fit is computed on the upright picture.
TEST_F(ThumbDecoderTest, LargeRotatedJpegFitsTheBoxUpright)
{
    const QString file = path(QStringLiteral("big.jpg"));
    ASSERT_TRUE(writeFile(file, jpegBytes(halves(1600, 800, Qt::red, Qt::blue), 6, /*bigEndian*/ true)));

    const QImage img = plat::loadThumbnail(file, QSize(100, 100));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(50, 100));
    EXPECT_TRUE(near(pixel(img, 25, 10), Qt::red));
    EXPECT_TRUE(near(pixel(img, 25, 90), Qt::blue));

    const QImage plain = plat::loadThumbnail(file, QSize(290, 100));
    EXPECT_EQ(plain.size(), QSize(50, 100));
}

TEST(ThumbExifOrientation, ReadsEveryValueInBothByteOrders)
{
    const QImage img = halves(16, 8, Qt::red, Qt::blue);
    for (bool be : {false, true}) {
        for (int o = 1; o <= 8; ++o) {
            const QByteArray jpeg = jpegBytes(img, o, be);
            EXPECT_EQ(plat::exifOrientationFromBytes(reinterpret_cast<const uchar*>(jpeg.constData()),
                                                        std::size_t(jpeg.size())),
                      o)
                << "orientation " << o << (be ? " big-endian" : " little-endian");
        }
    }
}

TEST(ThumbExifOrientation, MissingOrDamagedExifMeansUpright)
{
    const QImage img = halves(16, 8, Qt::red, Qt::blue);
    const QByteArray none = jpegBytes(img);
    EXPECT_EQ(plat::exifOrientationFromBytes(reinterpret_cast<const uchar*>(none.constData()), none.size()), 1);

    QByteArray bad = jpegBytes(img, 6);
    bad[2 + 2] = char(0x7F);  // segment length far beyond the file
    EXPECT_EQ(plat::exifOrientationFromBytes(reinterpret_cast<const uchar*>(bad.constData()), bad.size()), 1);

    const QByteArray cut = jpegBytes(img, 6).left(20);  // EXIF cut in the middle
    EXPECT_EQ(plat::exifOrientationFromBytes(reinterpret_cast<const uchar*>(cut.constData()), cut.size()), 1);

    QByteArray outOfRange = jpegBytes(img, 6);
    const int value = int(outOfRange.indexOf(QByteArray("\x12\x01\x03\x00", 4))) + 8;
    outOfRange[value] = char(9);
    EXPECT_EQ(plat::exifOrientationFromBytes(reinterpret_cast<const uchar*>(outOfRange.constData()),
                                                outOfRange.size()),
              1);
}

// Every orientation against the EXIF definition, pixel by pixel: stored
// (x, y) of a W x H picture must land where the standard puts it.
TEST(ThumbOrientation, AllEightOrientationsMatchTheExifDefinition)
{
    const int W = 3, H = 2;
    QImage stored(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            stored.setPixel(x, y, qRgb(x * 80, y * 80, 7));

    auto target = [&](int o, int x, int y) -> QPoint {
        switch (o) {
        case 1: return {x, y};
        case 2: return {W - 1 - x, y};
        case 3: return {W - 1 - x, H - 1 - y};
        case 4: return {x, H - 1 - y};
        case 5: return {y, x};
        case 6: return {H - 1 - y, x};
        case 7: return {H - 1 - y, W - 1 - x};
        default: return {y, W - 1 - x};  // 8
        }
    };
    for (int o = 1; o <= 8; ++o) {
        const QImage up = plat::thumbs::applyOrientation(stored, o);
        ASSERT_EQ(up.size(), plat::thumbs::swapsAxes(o) ? QSize(H, W) : QSize(W, H)) << o;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(up.pixel(target(o, x, y)), stored.pixel(x, y)) << "orientation " << o;
    }
}

TEST(ThumbFit, KeepsAspectAndNeverEnlarges)
{
    using plat::thumbs::fittedSize;
    EXPECT_EQ(fittedSize({6000, 4000}, {282, 272}), QSize(282, 188));
    EXPECT_EQ(fittedSize({4000, 6000}, {282, 272}), QSize(181, 272));
    EXPECT_EQ(fittedSize({100, 50}, {282, 272}), QSize(100, 50));
    EXPECT_EQ(fittedSize({10000, 1}, {100, 100}), QSize(100, 1));
    EXPECT_TRUE(fittedSize({0, 10}, {100, 100}).isEmpty());
}

TEST_F(ThumbDecoderTest, TiffAndPngGoThroughQt)
{
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("tiff")) << "Qt's TIFF plugin is missing";
    const QImage source = halves(80, 40, Qt::green, Qt::blue);
    ASSERT_TRUE(source.save(path(QStringLiteral("a.tif")), "tiff"));
    QImage withAlpha(40, 80, QImage::Format_ARGB32);
    withAlpha.fill(QColor(255, 0, 0, 128));
    ASSERT_TRUE(withAlpha.save(path(QStringLiteral("b.png")), "png"));

    const QImage tif = plat::loadThumbnail(path(QStringLiteral("a.tif")), QSize(20, 20));
    ASSERT_FALSE(tif.isNull());
    EXPECT_EQ(tif.size(), QSize(20, 10));
    EXPECT_TRUE(near(pixel(tif, 2, 5), Qt::green, 10));
    EXPECT_TRUE(near(pixel(tif, 17, 5), Qt::blue, 10));

    const QImage png = plat::loadThumbnail(path(QStringLiteral("b.png")), QSize(20, 20));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(10, 20));
    EXPECT_TRUE(png.hasAlphaChannel());
}

// A file with a camera extension that is no RAW at all must neither crash nor
// pretend to be a picture.
TEST_F(ThumbDecoderTest, NonRawFileWithRawExtensionGivesNull)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("IMG_0001.CR2")), QByteArray("not a raw file, just text\n")));
    ASSERT_TRUE(writeFile(path(QStringLiteral("empty.NEF")), QByteArray()));
    EXPECT_TRUE(plat::loadThumbnail(path(QStringLiteral("IMG_0001.CR2")), QSize(100, 100)).isNull());
    EXPECT_TRUE(plat::loadThumbnail(path(QStringLiteral("empty.NEF")), QSize(100, 100)).isNull());
    EXPECT_TRUE(plat::loadThumbnail(path(QStringLiteral("missing.arw")), QSize(100, 100)).isNull());
}

// The sensor data of the fixture is black: a red and blue picture can only
// come from the embedded preview, turned by the RAW's orientation.
TEST_F(ThumbDecoderTest, RawShowsItsEmbeddedPreviewUpright)
{
    const QString file = path(QStringLiteral("IMG_0002.DNG"));
    ASSERT_TRUE(writeFile(file, dngWithPreview(halves(160, 80, Qt::red, Qt::blue), 6)));

    const QImage img = plat::loadThumbnail(file, QSize(200, 200));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(80, 160));
    EXPECT_TRUE(near(pixel(img, 40, 20), Qt::red));
    EXPECT_TRUE(near(pixel(img, 40, 140), Qt::blue));

    const QString upright = path(QStringLiteral("IMG_0003.dng"));
    ASSERT_TRUE(writeFile(upright, dngWithPreview(halves(160, 80, Qt::red, Qt::blue), 1)));
    EXPECT_EQ(plat::loadThumbnail(upright, QSize(80, 80)).size(), QSize(80, 40));
}

TEST(ThumbRawOrientation, LibRawFlipCodesMapBackToExif)
{
    const int exifForFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    for (int flip = 0; flip < 8; ++flip)
        EXPECT_EQ(plat::thumbs::orientationFromLibRawFlip(flip), exifForFlip[flip]) << flip;
}

TEST_F(ThumbDecoderTest, PsdShowsItsEmbeddedThumbnail)
{
    const QString withThumb = path(QStringLiteral("a.psd"));
    ASSERT_TRUE(writeFile(withThumb, psdWithThumbnail(halves(160, 80, Qt::red, Qt::blue), 4000, 2000)));
    const QImage img = plat::loadThumbnail(withThumb, QSize(80, 80));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(80, 40));
    EXPECT_TRUE(near(pixel(img, 10, 20), Qt::red));
    EXPECT_TRUE(near(pixel(img, 70, 20), Qt::blue));

    const QString without = path(QStringLiteral("b.psd"));
    ASSERT_TRUE(writeFile(without, psdWithThumbnail(QImage(), 4000, 2000)));
    EXPECT_TRUE(plat::thumbs::decodePsdThumbnail(without, QSize(80, 80)).isNull());

    // A resource section whose length runs past the end of the file.
    QByteArray damaged = psdWithThumbnail(halves(16, 8, Qt::red, Qt::blue), 16, 8);
    damaged[26 + 4] = char(0x7F);
    EXPECT_TRUE(plat::thumbs::decodePsdEmbeddedThumbnail(damaged, QSize(80, 80)).isNull());
}

TEST_F(ThumbDecoderTest, DamagedAndMisnamedJpegs)
{
    // Cut in the middle of the image data: whatever libjpeg-turbo recovers, no crash.
    const QByteArray full = jpegBytes(halves(400, 200, Qt::red, Qt::blue));
    ASSERT_TRUE(writeFile(path(QStringLiteral("cut.jpg")), full.left(full.size() / 2)));
    const QImage cut = plat::loadThumbnail(path(QStringLiteral("cut.jpg")), QSize(100, 100));
    if (!cut.isNull()) {
        EXPECT_EQ(cut.size(), QSize(100, 50));
    }

    ASSERT_TRUE(writeFile(path(QStringLiteral("garbage.jpg")), QByteArray(1000, '\x42')));
    EXPECT_TRUE(plat::loadThumbnail(path(QStringLiteral("garbage.jpg")), QSize(100, 100)).isNull());

    // A PNG saved under a .jpg name still shows.
    ASSERT_TRUE(halves(40, 20, Qt::red, Qt::blue).save(path(QStringLiteral("png.jpg")), "png"));
    EXPECT_EQ(plat::loadThumbnail(path(QStringLiteral("png.jpg")), QSize(100, 100)).size(), QSize(40, 20));

    // A JPEG under an unknown extension is found by its content.
    ASSERT_TRUE(writeFile(path(QStringLiteral("photo.bin")), jpegBytes(halves(40, 20, Qt::red, Qt::blue), 6)));
    EXPECT_EQ(plat::loadThumbnail(path(QStringLiteral("photo.bin")), QSize(100, 100)).size(), QSize(20, 40));
}
