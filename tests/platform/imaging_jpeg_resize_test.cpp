// JPEG re-encoding at a new size: the fitted size, the pixels as stored, the
// quality and chroma of the encoding, grey pictures, and what is refused.
#include "platform/imaging/jpeg_resize.h"
#include "tests/support/photo_factory.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <turbojpeg.h>

#include <gtest/gtest.h>

using plat::imaging::JpegResizeResult;
using plat::imaging::fittedToSide;
using plat::imaging::resizeJpeg;

namespace {

struct FitCase {
    QSize in;
    int side;
    // The expected size; an empty QSize means the input or the side is refused.
    QSize out;
};

class FitToSide : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToSide, TheLongerSideBecomesTheSide)
{
    EXPECT_EQ(fittedToSide(GetParam().in, GetParam().side), GetParam().out);
}

// The longer side becomes the side and the other side scales with it. For example, 4000 x 2048 /
// 6000 = 1365.3 gives 1365, and 480 x 800 / 640 = 600. For 10000 x 10 the short side would be 0.1,
// so it is kept at one pixel.
INSTANTIATE_TEST_SUITE_P(Cases, FitToSide,
                         ::testing::Values(FitCase{{6000, 4000}, 2048, {2048, 1365}},
                                           FitCase{{4000, 6000}, 2048, {1365, 2048}},
                                           FitCase{{640, 480}, 800, {800, 600}},   // enlarged too
                                           FitCase{{500, 500}, 3, {3, 3}},
                                           FitCase{{10000, 10}, 100, {100, 1}},  // never below one pixel
                                           FitCase{{0, 10}, 100, {}}, FitCase{{10, 10}, 0, {}}));

QImage decoded(const QByteArray& jpeg)
{
    // QBuffer needs a non-const array, so the input is copied.
    QByteArray copy = jpeg;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer, "jpeg");
    // Turning by the orientation tag is off, so pixels are compared as stored.
    reader.setAutoTransform(false);
    return reader.read();
}

int subsamplingOf(const QByteArray& jpeg)
{
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = -1, cs = 0;
    // Reads only the header, to learn the chroma subsampling the encoder chose.
    tjDecompressHeader3(tj, reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData())),
                        static_cast<unsigned long>(jpeg.size()), &w, &h, &sub, &cs);
    tjDestroy(tj);
    return sub;
}

// Left half red, right half blue, stored with orientation 6.
QByteArray halvesJpeg(QSize size, int orientation = 6)
{
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    QPainter(&pixels).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    testing_support::PhotoRecipe recipe;
    recipe.pixels = pixels;
    recipe.orientation = orientation;
    return testing_support::photoBytes(recipe);
}

TEST(JpegResize, ShrinksAndEnlargesKeepingThePixelsAsStored)
{
    const QByteArray source = halvesJpeg({400, 200});
    // Sides below, between, equal to and above the 400-pixel width.
    for (int side : {100, 333, 400, 1000}) {
        SCOPED_TRACE(side);
        const JpegResizeResult r = resizeJpeg(source, side, 90);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const QImage image = decoded(r.jpeg);
        EXPECT_EQ(r.size, fittedToSide({400, 200}, side));
        EXPECT_EQ(image.size(), r.size);
        // Not turned: red stays left, blue right.
        const QColor left = image.pixelColor(image.width() / 8, image.height() / 2);
        const QColor right = image.pixelColor(image.width() * 7 / 8, image.height() / 2);
        EXPECT_GT(left.red(), 200);
        EXPECT_LT(left.blue(), 60);
        EXPECT_GT(right.blue(), 200);
        EXPECT_LT(right.red(), 60);
    }
}

TEST(JpegResize, QualityAndChromaFollowTheQuality)
{
    QImage noise(300, 200, QImage::Format_RGB32);
    // A varied pattern, so the encoded size depends on the quality.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * x + y) % 256, (y * 11) % 256));
    testing_support::PhotoRecipe recipe;
    recipe.pixels = noise;
    const QByteArray source = testing_support::photoBytes(recipe);

    const JpegResizeResult low = resizeJpeg(source, 250, 40);
    const JpegResizeResult high = resizeJpeg(source, 250, 95);
    ASSERT_TRUE(low.ok());
    ASSERT_TRUE(high.ok());
    EXPECT_LT(low.jpeg.size(), high.jpeg.size());
    // The chroma changes at quality 90: 90 and above keep full chroma (4:4:4), while 89 and below
    // halve it both ways (4:2:0).
    EXPECT_EQ(subsamplingOf(low.jpeg), TJSAMP_420);
    EXPECT_EQ(subsamplingOf(high.jpeg), TJSAMP_444);
    EXPECT_EQ(subsamplingOf(resizeJpeg(source, 250, 90).jpeg), TJSAMP_444);
    EXPECT_EQ(subsamplingOf(resizeJpeg(source, 250, 89).jpeg), TJSAMP_420);
}

TEST(JpegResize, GreyStaysGrey)
{
    QImage grey(120, 80, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A grey picture saved by Qt gives a one-component JPEG.
    ASSERT_TRUE(grey.save(&buffer, "JPEG", 90));
    const JpegResizeResult r = resizeJpeg(bytes, 60, 90);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(subsamplingOf(r.jpeg), TJSAMP_GRAY);
    // 120 x 80 fitted to a side of 60 gives 60 x 40.
    EXPECT_EQ(r.size, QSize(60, 40));
}

TEST(JpegResize, RefusesWhatNoJpegHoldsBeforeDecoding)
{
    const QByteArray source = halvesJpeg({40, 20});
    struct Case {
        const char* name;
        QByteArray data;
        int side;
        JpegResizeResult::Status status;
    };
    // 65500 is the largest side libjpeg accepts, so 65501 is refused. 40 x 40 fitted to 60000
    // would be 60000 x 60000 pixels, over the pixel limit.
    const Case cases[] = {
        {"side beyond JPEG", source, 65501, JpegResizeResult::Status::TooLarge},
        {"side zero", source, 0, JpegResizeResult::Status::TooLarge},
        {"too many pixels", halvesJpeg({40, 40}), 60000, JpegResizeResult::Status::TooLarge},
        {"not a JPEG", QByteArray(300, 'x'), 100, JpegResizeResult::Status::Unreadable},
        {"empty", QByteArray(), 100, JpegResizeResult::Status::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegResizeResult r = resizeJpeg(c.data, c.side, 90);
        EXPECT_EQ(r.status, c.status);
        // A refusal never carries encoded bytes.
        EXPECT_TRUE(r.jpeg.isEmpty());
    }
    // 65500 x 32750 pixels is over the pixel limit: refused, not attempted.
    EXPECT_EQ(resizeJpeg(source, 65500, 90).status, JpegResizeResult::Status::TooLarge);
}

TEST(JpegResize, ACancelledResizeGivesNothing)
{
    // Cancel is set before the call, so the resize stops without giving a picture.
    const std::atomic<bool> cancel{true};
    const JpegResizeResult r = resizeJpeg(halvesJpeg({400, 200}), 100, 90, &cancel);
    EXPECT_EQ(r.status, JpegResizeResult::Status::Cancelled);
    EXPECT_TRUE(r.jpeg.isEmpty());
}

} // namespace
