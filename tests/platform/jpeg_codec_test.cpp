// Whole-picture JPEG decoding and encoding for the photo tools.
#include "platform/jpeg_codec.h"
#include "platform/metadata/orientation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray qtJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 200));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(220, 40, 30));
    return image;
}

TEST(JpegCodec, ProgressiveOutputReadsBackAsItWasDrawn)
{
    const QImage source = halves(QSize(160, 96));
    QString error;
    const QByteArray jpeg = plat::encodeJpeg(source, 95, true, plat::JpegChroma::Quarter, &error);
    ASSERT_FALSE(jpeg.isEmpty()) << error.toStdString();
    EXPECT_TRUE(jpeg.contains(QByteArray("\xFF\xC2", 2))); // progressive frame
    const plat::DecodedJpeg back = plat::decodeJpegUpright(jpeg);
    ASSERT_FALSE(back.image.isNull());
    EXPECT_EQ(back.image.size(), source.size());
    EXPECT_EQ(back.chroma, plat::JpegChroma::Quarter);
    const QRgb left = back.image.pixel(20, 40), right = back.image.pixel(140, 40);
    EXPECT_NEAR(qRed(left), 220, 6);
    EXPECT_NEAR(qBlue(right), 200, 6);
    // Qt's own reader agrees (a standard file).
    EXPECT_FALSE(QImage::fromData(jpeg, "JPEG").isNull());
}

TEST(JpegCodec, BaselineAndEveryChromaAreReadable)
{
    const QImage source = halves(QSize(64, 48));
    for (plat::JpegChroma chroma : {plat::JpegChroma::Full, plat::JpegChroma::Half, plat::JpegChroma::Quarter,
                                    plat::JpegChroma::Grey}) {
        for (bool progressive : {false, true}) {
            const QByteArray jpeg = plat::encodeJpeg(source, 90, progressive, chroma);
            ASSERT_FALSE(jpeg.isEmpty());
            const plat::DecodedJpeg back = plat::decodeJpegUpright(jpeg);
            ASSERT_FALSE(back.image.isNull()) << int(chroma) << progressive;
            EXPECT_EQ(back.chroma, chroma);
        }
    }
}

TEST(JpegCodec, DecodingTurnsByTheOrientation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(qtJpeg(halves(QSize(80, 40))));
    f.close();
    ASSERT_TRUE(meta::setOrientation(path, 6).ok());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const plat::DecodedJpeg back = plat::decodeJpegUpright(f.readAll());
    EXPECT_EQ(back.orientation, 6);
    ASSERT_EQ(back.image.size(), QSize(40, 80));
    // The stored left (red) half is on top once turned a quarter clockwise.
    EXPECT_GT(qRed(back.image.pixel(20, 10)), 150);
    EXPECT_GT(qBlue(back.image.pixel(20, 70)), 150);
}

TEST(JpegCodec, TransparentPixelsBecomeBlackAndNothingIsNoPicture)
{
    QImage clear(16, 16, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const plat::DecodedJpeg back = plat::decodeJpegUpright(plat::encodeJpeg(clear, 95, false, plat::JpegChroma::Full));
    ASSERT_FALSE(back.image.isNull());
    EXPECT_LT(qRed(back.image.pixel(8, 8)), 8);
    QString error;
    EXPECT_TRUE(plat::encodeJpeg(QImage(), 95, true, plat::JpegChroma::Quarter, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(plat::decodeJpegUpright(QByteArray("not a jpeg at all")).image.isNull());
}

} // namespace
