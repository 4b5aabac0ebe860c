// Whole-picture JPEG decoding and encoding for the photo tools, as packed
// pixels and as Y, Cb and Cr planes.
#include "platform/jpeg_codec.h"
#include "platform/jpeg_planes.h"
#include "platform/metadata/orientation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Encodes with Qt's own writer at quality 95 into an in-memory buffer, so the orientation test
// starts from a file made by another encoder; a failed write is recorded as a test failure, but
// whatever bytes were written are still returned.
QByteArray qtJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before QImageWriter can put bytes into it.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Makes the left half red and the right half blue; width / 2 rounds down, so on an odd width the
// blue side gets the extra column.
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The whole image is filled blue first, so only the left half has to be painted.
    image.fill(QColor(30, 60, 200));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(220, 40, 30));
    return image;
}

TEST(JpegCodec, ProgressiveOutputReadsBackAsItWasDrawn)
{
    // At 160 x 96 the left half is x 0 to 79, so x 20 samples red and x 140 samples blue; a
    // tolerance of 6 allows for lossy coding.
    const QImage source = halves(QSize(160, 96));
    QString error;
    const QByteArray jpeg = plat::encodeJpeg(source, 95, true, plat::JpegChroma::Quarter, &error);
    ASSERT_FALSE(jpeg.isEmpty()) << error.toStdString();
    EXPECT_TRUE(jpeg.contains(QByteArray("\xFF\xC2", 2))); // progressive frame
    const plat::DecodedJpeg back = plat::decodeJpegUpright(jpeg);
    ASSERT_FALSE(back.image.isNull());
    EXPECT_EQ(back.image.size(), source.size());
    // The decoder reports the subsampling it found in the file, and that must match what the
    // encoder was asked for.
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
    // Runs eight round trips: each of the four chroma modes, in both baseline and progressive.
    for (plat::JpegChroma chroma : {plat::JpegChroma::Full, plat::JpegChroma::Half, plat::JpegChroma::Quarter,
                                    plat::JpegChroma::Grey}) {
        for (bool progressive : {false, true}) {
            const QByteArray jpeg = plat::encodeJpeg(source, 90, progressive, chroma);
            ASSERT_FALSE(jpeg.isEmpty());
            const plat::DecodedJpeg back = plat::decodeJpegUpright(jpeg);
            // Streaming the chroma as an int and the progressive flag names the case that failed.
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
    // Orientation 6 is written into the file's metadata without touching the pixels, so only the
    // turning in decodeJpegUpright can change the size.
    ASSERT_TRUE(meta::setOrientation(path, 6).ok());
    // The file is reopened for reading after the metadata write, so the changed bytes are the ones
    // decoded.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const plat::DecodedJpeg back = plat::decodeJpegUpright(f.readAll());
    EXPECT_EQ(back.orientation, 6);
    // A quarter turn swaps the sides, so the stored 80 x 40 comes back as 40 x 80.
    ASSERT_EQ(back.image.size(), QSize(40, 80));
    // The stored left (red) half is on top once turned a quarter clockwise.
    EXPECT_GT(qRed(back.image.pixel(20, 10)), 150);
    EXPECT_GT(qBlue(back.image.pixel(20, 70)), 150);
}

TEST(JpegCodec, TransparentPixelsBecomeBlackAndNothingIsNoPicture)
{
    QImage clear(16, 16, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // The fully transparent source is encoded with Full chroma and read back, and its middle pixel
    // must come out near black.
    const plat::DecodedJpeg back = plat::decodeJpegUpright(plat::encodeJpeg(clear, 95, false, plat::JpegChroma::Full));
    ASSERT_FALSE(back.image.isNull());
    EXPECT_LT(qRed(back.image.pixel(8, 8)), 8);
    QString error;
    // A null image gives no bytes and must fill in the error text that the caller passed by
    // pointer.
    EXPECT_TRUE(plat::encodeJpeg(QImage(), 95, true, plat::JpegChroma::Quarter, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(plat::decodeJpegUpright(QByteArray("not a jpeg at all")).image.isNull());
}

} // namespace

// ---- Planes: Y, Cb and Cr kept as stored ----

namespace {

QImage busy(QSize size)
{
    // Each channel steps with x, y or both at a different rate and wraps through & 255, so
    // neighbouring samples differ and any stray change shows.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    return image;
}

TEST(JpegPlanes, OnlyTheStampedAreaChangesItsSamples)
{
    // An odd size: the planes are padded to whole MCUs with replicated edges.
    const QByteArray jpeg = plat::encodeJpeg(busy(QSize(101, 77)), 95, false, plat::JpegChroma::Quarter);
    const plat::JpegPlanes original = plat::decodeJpegPlanes(jpeg);
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(original.width, 101);
    EXPECT_EQ(original.chroma, plat::JpegChroma::Quarter);
    // Quarter chroma codes in 16 x 16 MCUs, so 101 columns round up to 7 MCUs (112 samples) and 77
    // rows round up to 5 MCUs (80 rows).
    EXPECT_EQ(original.stride[0], 112);
    EXPECT_EQ(original.rows[0], 80);
    // In row 10, the last padded column, 111, repeats the last real column, 100.
    EXPECT_EQ(original.plane[0][std::size_t(10) * 112 + 111], original.plane[0][std::size_t(10) * 112 + 100]);

    // The stamp goes on a copy, so original keeps the samples from before it.
    plat::JpegPlanes stamped = original;
    QImage red(20, 10, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    // The opaque 20 x 10 stamp placed at (31, 21) covers x 31 to 50 and y 21 to 30, drawn at full
    // strength 1.0.
    plat::drawOnPlanes(stamped, red, QPoint(31, 21), 1.0);
    const QImage shown = plat::planesToImage(stamped, QRect(0, 0, 101, 77));
    EXPECT_GT(qRed(shown.pixel(40, 25)), 230);
    EXPECT_LT(qGreen(shown.pixel(40, 25)), 30);
    // Luma outside the stamp, and chroma outside its 2 x 2 blocks, are untouched.
    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 101; ++x) {
            const bool inside = x >= 31 && x < 51 && y >= 21 && y < 31;
            if (!inside) {
                ASSERT_EQ(stamped.plane[0][std::size_t(y) * 112 + x], original.plane[0][std::size_t(y) * 112 + x])
                    << x << "," << y;
            }
        }
    // The chroma planes are half size, 56 x 40. The stamp's columns 31 to 50 halve to 15 to 25 and
    // its rows 21 to 30 halve to 10 to 15, so only chroma samples in those ranges may change.
    for (int cy = 0; cy < 40; ++cy)
        for (int cx = 0; cx < 56; ++cx) {
            const bool touched = cx >= 15 && cx <= 25 && cy >= 10 && cy <= 15;
            if (!touched) {
                ASSERT_EQ(stamped.plane[1][std::size_t(cy) * 56 + cx], original.plane[1][std::size_t(cy) * 56 + cx]);
            }
        }
    // Encoded again, the file reads back with the stamp.
    const QByteArray again = plat::encodeJpegPlanes(stamped, 95, true);
    ASSERT_FALSE(again.isEmpty());
    const plat::DecodedJpeg back = plat::decodeJpegUpright(again);
    ASSERT_EQ(back.image.size(), QSize(101, 77));
    EXPECT_GT(qRed(back.image.pixel(40, 25)), 200);
    // Far from the stamp, the green at (5, 5) stays within 4 of the first decode, even after a
    // second lossy encode.
    EXPECT_NEAR(qGreen(back.image.pixel(5, 5)), qGreen(plat::decodeJpegUpright(jpeg).image.pixel(5, 5)), 4);
}

// A small picture of the planes (a thumbnail) shows each part where it lies,
// a stamp included, from a few samples a pixel: an odd size's padding never
// shows, and a picture smaller than the preview is spread over it.
TEST(JpegPlanes, APreviewShowsEachPartWhereItLies)
{
    // The left 200 of 401 columns are blue and the rest yellow; the red stamp then covers x 301 to
    // 400 and y 225 to 300, the bottom-right corner.
    QImage halves(401, 301, QImage::Format_RGB32);
    halves.fill(QColor(250, 240, 20));
    for (int y = 0; y < 301; ++y)
        for (int x = 0; x < 200; ++x)
            halves.setPixel(x, y, qRgb(20, 40, 230));
    plat::JpegPlanes planes = plat::decodeJpegPlanes(plat::encodeJpeg(halves, 95, false, plat::JpegChroma::Quarter));
    ASSERT_FALSE(planes.isNull());
    QImage red(100, 76, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    plat::drawOnPlanes(planes, red, QPoint(301, 225), 1.0);

    // Each of the 8 columns spans about 50 source columns. Column 3 ends near x 200 and column 4
    // starts just past it, so the two fall on either side of the blue and yellow edge.
    const QImage preview = plat::planesPreview(planes, QSize(8, 6));
    ASSERT_EQ(preview.size(), QSize(8, 6));
    const auto near = [](QRgb c, QColor want) {
        return std::abs(qRed(c) - want.red()) < 40 && std::abs(qGreen(c) - want.green()) < 40
               && std::abs(qBlue(c) - want.blue()) < 40;
    };
    for (int y = 0; y < 6; ++y) {
        EXPECT_TRUE(near(preview.pixel(0, y), QColor(20, 40, 230))) << y;
        EXPECT_TRUE(near(preview.pixel(3, y), QColor(20, 40, 230))) << y;
        EXPECT_TRUE(near(preview.pixel(4, y), QColor(250, 240, 20))) << y;
    }
    EXPECT_TRUE(near(preview.pixel(7, 0), QColor(250, 240, 20)));
    // Column 7 spans about x 351 to 400 and row 5 about y 251 to 300, which lies inside the stamp.
    // Column 6, row 3 spans about y 150 to 200, above the stamp, so it stays yellow.
    EXPECT_TRUE(near(preview.pixel(7, 5), QColor(255, 0, 0)));
    EXPECT_TRUE(near(preview.pixel(6, 3), QColor(250, 240, 20)));

    // At 802 x 602 each source pixel spreads over 2 x 2 preview pixels, so (790, 590) falls on
    // source (395, 295), inside the stamp.
    const QImage larger = plat::planesPreview(planes, QSize(802, 602));
    EXPECT_TRUE(near(larger.pixel(0, 0), QColor(20, 40, 230)));
    EXPECT_TRUE(near(larger.pixel(790, 590), QColor(255, 0, 0)));
    EXPECT_TRUE(plat::planesPreview(plat::JpegPlanes{}, QSize(8, 6)).isNull());
}

TEST(JpegPlanes, TurnedGreyOrUnusualPhotosTakeTheOtherWay)
{
    // Grey JPEGs and bytes that are not a JPEG both yield null planes, which sends the caller to
    // the packed-pixel path.
    EXPECT_TRUE(plat::decodeJpegPlanes(plat::encodeJpeg(busy(QSize(32, 32)), 90, false, plat::JpegChroma::Grey)).isNull());
    EXPECT_TRUE(plat::decodeJpegPlanes(QByteArray("nothing")).isNull());
    // Full and Half chroma also decode into planes, keep their chroma, and encode again.
    for (plat::JpegChroma chroma : {plat::JpegChroma::Full, plat::JpegChroma::Half}) {
        const plat::JpegPlanes p = plat::decodeJpegPlanes(plat::encodeJpeg(busy(QSize(40, 24)), 90, false, chroma));
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.chroma, chroma);
        EXPECT_FALSE(plat::encodeJpegPlanes(p, 90, true).isEmpty());
    }
}

} // namespace

#include "tests/support/odd_files.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace {

// A CMYK JPEG (libjpeg-turbo writes it as YCCK): a photo only Qt's reader decodes here.
QByteArray cmykJpeg(QSize size)
{
    // Holds four bytes per pixel, one per ink, filled with a repeating pattern so the scan data is
    // not flat.
    std::vector<unsigned char> inks(std::size_t(size.width()) * size.height() * 4);
    for (std::size_t i = 0; i < inks.size(); ++i)
        inks[i] = static_cast<unsigned char>((i * 37 + i / 97) % 251);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // A pitch of 0 tells libjpeg-turbo that the rows are packed tightly; TJSAMP_444 leaves the
    // chroma unsubsampled, at quality 90 and with no flags.
    const int rc = tjCompress2(tj, inks.data(), size.width(), 0, size.height(), TJPF_CMYK, &out, &outSize,
                               TJSAMP_444, 90, 0);
    // On failure the helper returns empty bytes, which the caller's ASSERT catches.
    QByteArray jpeg = rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize)) : QByteArray();
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

// Damage shows: the decoders still give a picture (grey where data is
// missing) but say it is damaged, and the clean-decode check says no, for
// the usual photo and for one only Qt's reader takes.
TEST(JpegCodec, DamagedDataIsToldApartFromWholeData)
{
    const QByteArray whole = testing_support::detailedJpeg();
    const QByteArray cmyk = cmykJpeg(QSize(96, 64));
    ASSERT_FALSE(cmyk.isEmpty());
    struct Case {
        const char* what;
        QByteArray jpeg;
        bool damaged;
        bool decoded; // by our own decoders (not CMYK, not garbage)
    };
    // Each case says whether the check must call the data damaged and whether our own decoders are
    // expected to return a picture.
    const Case cases[] = {
        {"whole", whole, false, true},
        {"cut short", testing_support::cutShort(whole), true, true},
        {"corrupt scan", testing_support::withCorruptScan(whole), true, true},
        {"whole CMYK", cmyk, false, false},
        {"CMYK cut short", cmyk.left(cmyk.size() * 2 / 3), true, false},
        {"no JPEG", QByteArray(500, 'x'), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clean-decode check runs on every case, CMYK and garbage included.
        EXPECT_EQ(plat::jpegDecodesCleanly(c.jpeg), !c.damaged);
        if (c.decoded) {
            const plat::DecodedJpeg packed = plat::decodeJpegUpright(c.jpeg);
            ASSERT_FALSE(packed.image.isNull());
            // The detailed test photo is 240 x 160, and even a damaged copy decodes at full size.
            EXPECT_EQ(packed.image.size(), QSize(240, 160));
            EXPECT_EQ(packed.damaged, c.damaged);
            const plat::JpegPlanes planes = plat::decodeJpegPlanes(c.jpeg);
            ASSERT_FALSE(planes.isNull());
            EXPECT_EQ(planes.damaged, c.damaged);
        }
    }
    // The planes a thread reuses forget the damage of the photo before.
    plat::JpegPlanes reused = plat::decodeJpegPlanes(testing_support::cutShort(whole));
    ASSERT_TRUE(reused.damaged);
    EXPECT_FALSE(plat::decodeJpegPlanes(whole, std::move(reused)).damaged);
}

} // namespace
