// Decoding photos for the review window: upright, about the screen's size,
// from JPEG, TIFF, PSD and camera RAW, and never more than a bounded size.
#include "tests/support/photo_factory.h"
#include "tests/support/raw_factory.h"
#include "tools/review/ReviewDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using testing_support::PhotoRecipe;

class ReviewDecoder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QTemporaryDir dir;
};

QImage halves(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, right);
    return image;
}

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(ReviewDecoder, AJpegIsTurnedUprightByItsOrientation)
{
    PhotoRecipe r;
    r.pixels = halves({64, 48}, Qt::red, Qt::blue);
    r.orientation = 6; // shown turned a quarter clockwise: the stored left becomes the top
    ASSERT_TRUE(testing_support::makePhoto(file(QStringLiteral("turned.jpg")), r));
    const review::DecodedPhoto photo = review::decodeForReview(file(QStringLiteral("turned.jpg")), {1920, 1080});
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(photo.image.size(), QSize(48, 64));
    EXPECT_EQ(photo.originalSize, QSize(48, 64));
    EXPECT_EQ(photo.bitsPerSample, 8);
    EXPECT_TRUE(near(photo.image.pixelColor(24, 4), Qt::red));
    EXPECT_TRUE(near(photo.image.pixelColor(24, 60), Qt::blue));
}

struct ScaleCase {
    QSize box;
    QSize picture;
};

TEST_F(ReviewDecoder, ALargeJpegIsDecodedAtTheSmallestScaleThatFillsTheView)
{
    PhotoRecipe r;
    r.size = QSize(2400, 1600);
    ASSERT_TRUE(testing_support::makePhoto(file(QStringLiteral("big.jpg")), r));
    const ScaleCase cases[] = {
        {{500, 500}, {500, 333}}, // a quarter (600 x 400), fitted: an eighth would not fill 500 x 333
        {{620, 420}, {600, 400}}, // a quarter is nearly 620 x 413: shown as it is, not read at 3/8
        {{700, 480}, {700, 467}}, // a quarter falls short by more than a tenth: 3/8 (900 x 600), fitted
        {{300, 200}, {300, 200}}, // an eighth exactly
    };
    for (const ScaleCase& c : cases) {
        const review::DecodedPhoto photo = review::decodeForReview(file(QStringLiteral("big.jpg")), c.box);
        ASSERT_TRUE(photo.ok());
        EXPECT_EQ(photo.image.size(), c.picture) << c.box.width() << "x" << c.box.height();
        EXPECT_EQ(photo.originalSize, QSize(2400, 1600));
    }
    // A small photo is never enlarged.
    const review::DecodedPhoto full = review::decodeForReview(file(QStringLiteral("big.jpg")), {4000, 3000});
    EXPECT_EQ(full.image.size(), QSize(2400, 1600));
}

// A header claiming a picture of billions of pixels is refused before any
// memory is asked for, by libjpeg-turbo's path and by Qt's alike.
TEST_F(ReviewDecoder, AnAbsurdPictureSizeIsRefused)
{
    QByteArray jpeg = testing_support::photoBytes(PhotoRecipe{});
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int i = 5; i <= 8; ++i)
        jpeg[sof + i] = char(0xFF); // 65535 x 65535
    ASSERT_TRUE(testing_support::writeBytes(file(QStringLiteral("huge.jpg")), jpeg));
    EXPECT_FALSE(review::decodeForReview(file(QStringLiteral("huge.jpg")), {1920, 1080}).ok());
    EXPECT_FALSE(review::decodeJpegForReview(jpeg, {1920, 1080}).ok());

    // The next photo is read as usual, at a quarter of its size (Qt's reader
    // would fit it to the view instead: 620 x 413).
    PhotoRecipe next;
    next.size = QSize(2400, 1600);
    ASSERT_TRUE(testing_support::makePhoto(file(QStringLiteral("next.jpg")), next));
    EXPECT_EQ(review::decodeForReview(file(QStringLiteral("next.jpg")), {620, 420}).image.size(), QSize(600, 400));
}

TEST(ReviewDecoderBounds, APictureHandedOutIsNeverLargerThanTheCap)
{
    const QSize huge = review::boundedBox({40000, 20000});
    EXPECT_LE(qint64(huge.width()) * huge.height(), review::kMaxOutputPixels);
    EXPECT_NEAR(double(huge.width()) / huge.height(), 2.0, 0.01);
    EXPECT_EQ(review::boundedBox({6000, 4000}), QSize(6000, 4000));
}

TEST_F(ReviewDecoder, UnreadableAndMissingFilesGiveNoPicture)
{
    ASSERT_TRUE(testing_support::writeBytes(file(QStringLiteral("bad.jpg")), QByteArray(3000, 'x')));
    ASSERT_TRUE(testing_support::writeBytes(file(QStringLiteral("bad.nef")), QByteArray(3000, 'x')));
    ASSERT_TRUE(testing_support::writeBytes(file(QStringLiteral("bad.psd")), QByteArray("8BPS") + QByteArray(40, '\0')));
    for (const char* name : {"bad.jpg", "bad.nef", "bad.psd", "missing.jpg", "empty.tif"})
        EXPECT_FALSE(review::decodeForReview(file(QLatin1String(name)), {800, 600}).ok()) << name;
    EXPECT_FALSE(review::decodeForReview(QString(), {800, 600}).ok());
}

TEST_F(ReviewDecoder, ASixteenBitTiffSaysSo)
{
    QImage deep(40, 30, QImage::Format_RGBA64);
    deep.fill(QColor(10, 200, 30));
    ASSERT_TRUE(deep.save(file(QStringLiteral("deep.tif")), "tiff"));
    const review::DecodedPhoto photo = review::decodeForReview(file(QStringLiteral("deep.tif")), {800, 600});
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(photo.bitsPerSample, 16);
    EXPECT_EQ(photo.image.size(), QSize(40, 30));
    EXPECT_TRUE(near(photo.image.pixelColor(20, 15), QColor(10, 200, 30), 4));
}

TEST_F(ReviewDecoder, ATiffLargerThanTheScreenIsFitted)
{
    PhotoRecipe r;
    r.format = PhotoRecipe::Format::Tiff;
    r.size = QSize(400, 200);
    ASSERT_TRUE(testing_support::makePhoto(file(QStringLiteral("wide.tif")), r));
    const review::DecodedPhoto photo = review::decodeForReview(file(QStringLiteral("wide.tif")), {100, 100});
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(photo.image.size(), QSize(100, 50));
    EXPECT_EQ(photo.originalSize, QSize(400, 200));
}

// A PSD as Photoshop saves it without layers: RGB, 8 bits, raw planes.
QByteArray flatPsd(QSize size, QColor colour)
{
    QByteArray psd("8BPS");
    auto put16 = [&](quint16 v) { psd.append(char(v >> 8)).append(char(v & 0xFF)); };
    auto put32 = [&](quint32 v) { put16(quint16(v >> 16)); put16(quint16(v & 0xFFFF)); };
    put16(1);
    psd.append(QByteArray(6, '\0'));
    put16(3);
    put32(quint32(size.height()));
    put32(quint32(size.width()));
    put16(8);
    put16(3);  // RGB
    put32(0);  // colour mode data
    put32(0);  // image resources
    put32(0);  // layers and masks
    put16(0);  // raw planes
    for (int c : {colour.red(), colour.green(), colour.blue()})
        psd.append(QByteArray(size.width() * size.height(), char(c)));
    return psd;
}

TEST_F(ReviewDecoder, APsdShowsItsMergedImage)
{
    ASSERT_TRUE(testing_support::writeBytes(file(QStringLiteral("flat.psd")), flatPsd({60, 40}, QColor(200, 100, 50))));
    const review::DecodedPhoto photo = review::decodeForReview(file(QStringLiteral("flat.psd")), {800, 600});
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(photo.image.size(), QSize(60, 40));
    EXPECT_EQ(photo.originalSize, QSize(60, 40));
    EXPECT_EQ(photo.bitsPerSample, 8);
    EXPECT_TRUE(near(photo.image.pixelColor(30, 20), QColor(200, 100, 50), 2));
}

// ---- A minimal DNG: one IFD holding a 16-bit RGGB sensor ----

void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v) { put16(b, quint16(v & 0xFFFF)); put16(b, quint16(v >> 16)); }

QByteArray sensorDng(int width, int height, int orientation)
{
    struct Entry {
        quint16 tag, type;
        quint32 count;
        QByteArray value; // little-endian, padded by the writer
    };
    auto shorts = [](std::initializer_list<int> v) { QByteArray b; for (int x : v) put16(b, quint16(x)); return b; };
    auto longs = [](std::initializer_list<quint32> v) { QByteArray b; for (quint32 x : v) put32(b, x); return b; };
    QByteArray sensor;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put16(sensor, quint16(((x + y) % 2) ? 30000 : 20000)); // greens brighter than red and blue
    std::vector<Entry> entries = {
        {254, 4, 1, longs({0})},
        {256, 3, 1, shorts({width})},
        {257, 3, 1, shorts({height})},
        {258, 3, 1, shorts({16})},
        {259, 3, 1, shorts({1})},
        {262, 3, 1, shorts({32803})},
        {271, 2, 6, QByteArray("Canon", 6)},
        {272, 2, 8, QByteArray("TestCam", 8)},
        {273, 4, 1, {}}, // strip offset, filled below
        {274, 3, 1, shorts({orientation})},
        {277, 3, 1, shorts({1})},
        {278, 3, 1, shorts({height})},
        {279, 4, 1, longs({quint32(sensor.size())})},
        {33421, 3, 2, shorts({2, 2})},
        {33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4)},
        {50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)},
        {50708, 2, 8, QByteArray("TestCam", 8)},
        {50717, 3, 1, shorts({65535})},
    };
    const quint32 ifdAt = 8;
    const quint32 ifdSize = 2 + quint32(entries.size()) * 12 + 4;
    QByteArray extra;
    const quint32 extraAt = ifdAt + ifdSize;
    quint32 sensorAt = extraAt;
    for (const Entry& e : entries)
        if (e.value.size() > 4)
            sensorAt += quint32((e.value.size() + 1) & ~1);
    QByteArray file("II*\0", 4);
    put32(file, ifdAt);
    put16(file, quint16(entries.size()));
    for (Entry& e : entries) {
        if (e.tag == 273)
            e.value = longs({sensorAt});
        put16(file, e.tag);
        put16(file, e.type);
        put32(file, e.count);
        if (e.value.size() <= 4) {
            file.append(e.value.leftJustified(4, '\0'));
        } else {
            put32(file, extraAt + quint32(extra.size()));
            extra.append(e.value);
            if (extra.size() % 2)
                extra.append('\0');
        }
    }
    put32(file, 0);
    file.append(extra);
    file.append(sensor);
    return file;
}

TEST_F(ReviewDecoder, ACameraRawIsDevelopedAtHalfSizeAndUpright)
{
    ASSERT_TRUE(testing_support::writeBytes(file(QStringLiteral("level.dng")), sensorDng(128, 64, 1)));
    ASSERT_TRUE(testing_support::writeBytes(file(QStringLiteral("turned.dng")), sensorDng(128, 64, 6)));
    const review::DecodedPhoto level = review::decodeForReview(file(QStringLiteral("level.dng")), {1920, 1080});
    ASSERT_TRUE(level.ok());
    EXPECT_EQ(level.image.size(), QSize(64, 32));
    const review::DecodedPhoto turned = review::decodeForReview(file(QStringLiteral("turned.dng")), {1920, 1080});
    ASSERT_TRUE(turned.ok());
    EXPECT_EQ(turned.image.size(), QSize(32, 64));
    EXPECT_EQ(turned.originalSize, QSize(64, 128));
    EXPECT_EQ(turned.bitsPerSample, 16);
}

// A RAW whose sensor data is missing, which only LibRaw reads (an ORF
// header: Qt's TIFF reader does not take it), shows the preview the camera
// embedded, upright, as the grid's thumbnail does.
TEST_F(ReviewDecoder, ARawWhosePictureCannotBeDevelopedShowsItsEmbeddedPreview)
{
    using testing_support::RawHeader;
    using testing_support::RawSensor;
    const QImage preview = halves({160, 80}, Qt::red, Qt::blue);
    const QString cut = file(QStringLiteral("P1010001.ORF"));
    ASSERT_TRUE(testing_support::writeBytes(cut, testing_support::dngWithPreview(preview, 6, RawSensor::Missing,
                                                                                 RawHeader::Olympus)));
    const review::DecodedPhoto shown = review::decodeForReview(cut, {1920, 1080});
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(shown.image.size(), QSize(80, 160));
    EXPECT_TRUE(near(shown.image.pixelColor(40, 20), Qt::red));
    EXPECT_TRUE(near(shown.image.pixelColor(40, 140), Qt::blue));
    EXPECT_EQ(shown.originalSize, QSize(80, 160));
    // Fitted to a smaller view; its own size is the preview's, all a zoom can show.
    const review::DecodedPhoto small = review::decodeForReview(cut, {40, 40});
    EXPECT_EQ(small.image.size(), QSize(20, 40));
    EXPECT_EQ(small.originalSize, QSize(80, 160));

    // With its sensor data the same file is developed, not previewed: black (the sensor's zeros).
    const QString whole = file(QStringLiteral("P1010002.ORF"));
    ASSERT_TRUE(testing_support::writeBytes(whole, testing_support::dngWithPreview(preview, 1, RawSensor::Black,
                                                                                   RawHeader::Olympus)));
    const review::DecodedPhoto developed = review::decodeForReview(whole, {1920, 1080});
    ASSERT_TRUE(developed.ok());
    EXPECT_EQ(developed.image.size(), QSize(128, 128));
    EXPECT_TRUE(near(developed.image.pixelColor(64, 64), Qt::black));
}

// Some of LibRaw's decoders read a little past sensor data that ends the
// file (here the Huffman bit reader looks two bytes ahead of the last tile,
// which has no end marker): the file is whole, and is developed. One byte
// less and its data is cut short: the camera's preview is shown.
TEST_F(ReviewDecoder, AWholeRawWhoseDecoderReadsPastItsEndIsDevelopedNotPreviewed)
{
    using testing_support::RawSensor;
    QImage preview(160, 120, QImage::Format_RGB32);
    preview.fill(Qt::red);
    const QByteArray whole = testing_support::dngWithPreview(preview, 1, RawSensor::LosslessTilesEndingTheFile);
    const QString path = file(QStringLiteral("IMG_0002.dng"));

    ASSERT_TRUE(testing_support::writeBytes(path, whole));
    const review::DecodedPhoto developed = review::decodeForReview(path, {1920, 1080});
    ASSERT_TRUE(developed.ok());
    EXPECT_EQ(developed.image.size(), QSize(128, 128));
    const QColor grey = developed.image.pixelColor(64, 100);
    EXPECT_GT(qGray(grey.rgb()), 60);
    EXPECT_LT(std::abs(grey.red() - grey.green()), 40) << "the red preview, not the grey sensor data";

    ASSERT_TRUE(testing_support::writeBytes(path, whole.chopped(1)));
    const review::DecodedPhoto cut = review::decodeForReview(path, {1920, 1080});
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut.image.size(), QSize(160, 120));
    EXPECT_TRUE(near(cut.image.pixelColor(80, 60), Qt::red));
}

} // namespace
