// A photo's header may claim any size. Decodes are capped: a file whose
// picture would pass the stated limits shows the placeholder without its
// memory ever being asked for, and all decodes together stay within the
// budget however many threads decode.
#include "platform/thread_pools.h"
#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/thumbnail_decoder.h"
#include "tests/support/wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace plat::thumbs;

const QSize kBox(290, 300);

QByteArray encoded(int w, int h, const char* format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(120, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// A real small JPEG whose frame header claims w x h.
QByteArray forgedJpeg(int w, int h)
{
    QByteArray jpeg = encoded(64, 48, "JPG");
    for (int i = 2; i + 9 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            qToBigEndian<quint16>(quint16(h), jpeg.data() + i + 5);
            qToBigEndian<quint16>(quint16(w), jpeg.data() + i + 7);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real small PNG whose header claims w x h (with a right checksum).
QByteArray forgedPng(int w, int h)
{
    QByteArray png = encoded(64, 48, "PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    qToBigEndian<quint32>(quint32(w), png.data() + 16);
    qToBigEndian<quint32>(quint32(h), png.data() + 20);
    qToBigEndian<quint32>(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A hand-made uncompressed RGB TIFF of one small strip that claims w x h.
QByteArray forgedTiff(int w, int h)
{
    QByteArray t;
    const auto u16 = [&t](quint16 v) { t.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&t, &u16](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    t.append("II", 2);
    u16(42);
    u32(8);
    const quint16 entries = 9;
    const quint32 dataAt = 8 + 2 + entries * 12 + 4;
    const quint32 bitsAt = dataAt + 300;
    u16(entries);
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) { u16(tag); u16(type); u32(count); u32(value); };
    entry(256, 4, 1, quint32(w));   // ImageWidth
    entry(257, 4, 1, quint32(h));   // ImageLength
    entry(258, 3, 3, bitsAt);       // BitsPerSample 8,8,8
    entry(259, 3, 1, 1);            // no compression
    entry(262, 3, 1, 2);            // RGB
    entry(273, 4, 1, dataAt);       // StripOffsets
    entry(277, 3, 1, 3);            // SamplesPerPixel
    entry(278, 4, 1, quint32(h));   // RowsPerStrip
    entry(279, 4, 1, 300);          // StripByteCounts (much less than claimed)
    u32(0);
    t.append(QByteArray(300, char(90)));
    u16(8); u16(8); u16(8);
    return t;
}

struct Forged {
    const char* name;
    const char* file;
    std::function<QByteArray()> bytes;
};

void PrintTo(const Forged& f, std::ostream* os) { *os << f.name; }

class ForgedHeader : public ::testing::TestWithParam<Forged> {
protected:
    QTemporaryDir dir;
};

TEST_P(ForgedHeader, ShowsThePlaceholderWithoutAskingForItsMemory)
{
    const QString path = dir.filePath(QLatin1String(GetParam().file));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray bytes = GetParam().bytes();
    f.write(bytes);
    f.close();

    resetDecodeStatistics();
    EXPECT_TRUE(plat::loadThumbnail(path, kBox).isNull());
    // Nothing larger than the file itself was asked for.
    EXPECT_LE(largestRequestBytes(), qint64(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForgedHeader,
    ::testing::Values(Forged{"Jpeg65000", "claims.jpg", [] { return forgedJpeg(65000, 65000); }},
                      Forged{"JpegUnderAnotherName", "claims.tif", [] { return forgedJpeg(65000, 65000); }},
                      Forged{"Png60000", "claims.png", [] { return forgedPng(60000, 60000); }},
                      Forged{"Tiff60000", "claims.tif", [] { return forgedTiff(60000, 60000); }}),
    [](const ::testing::TestParamInfo<Forged>& info) { return std::string(info.param.name); });

TEST(DecodeLimits, ARealLargePhotoStillDecodesAtTheScaleOfTheBox)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(encoded(4000, 3000, "JPG"));
    f.close();
    resetDecodeStatistics();
    const QImage thumb = plat::loadThumbnail(path, kBox);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_LE(thumb.width(), kBox.width());
    EXPECT_LE(thumb.height(), kBox.height());
    // Decoded at 1/8, not whole: 500 x 375 pixels, and the file.
    EXPECT_LE(largestRequestBytes(), bufferBytes(500, 375, 4) + QFileInfo(path).size());
}

TEST(DecodeLimits, TheLimitsGrowWithTheBoxForTheLargeView)
{
    EXPECT_EQ(maxScaledJpegPixels(QSize(290, 300)), kMaxScaledJpegPixels);
    EXPECT_EQ(maxScaledJpegPixels(QSize(4000, 2500)), 4LL * 4000 * 2500);
    EXPECT_EQ(kMaxClaimedPixels, 1024LL * 1000 * 1000);
    EXPECT_EQ(bufferBytes(65000, 65000, 4), 16900000000LL);
    EXPECT_EQ(bufferBytes(-1, 5, 4), 0);
}

// Sixteen files of the largest size a decode may take, decoded at once on the
// decode pool: together they never hold more than the budget.
TEST(DecodeLimits, DecodesTogetherStayWithinTheBudget)
{
    QTemporaryDir dir;
    QStringList files;
    // A TIFF is read whole before it is scaled: 256 MB as RGB32, the most one decode may take.
    const QByteArray tiff = forgedTiff(8000, 8000);
    ASSERT_EQ(bufferBytes(8000, 8000, 4), 256000000);
    for (int i = 0; i < 16; ++i) {
        files << dir.filePath(QStringLiteral("f%1.tif").arg(i));
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tiff);
    }
    ASSERT_GE(plat::decodePool().maxThreadCount(), 1);
    resetDecodeStatistics();
    QtConcurrent::blockingMap(&plat::decodePool(), files, [](const QString& file) { plat::loadThumbnail(file, kBox); });
    EXPECT_EQ(largestRequestBytes(), 256000000);
    EXPECT_LE(peakHeldBytes(), kBudgetBytes);
}

// A decode that holds a share and asks for more (the whole budget held, then
// more) is never made to wait: it would wait on itself for ever.
TEST(DecodeLimits, AThreadThatHoldsAShareIsNeverMadeToWaitOnItself)
{
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::thread decode([returned] {
        const DecodeHold file(kBudgetBytes);
        const DecodeHold pixels(kMaxDecodeBytes);
        *returned = true;
    });
    const bool done = testing_support::waitUntil([&] { return returned->load(); });
    if (done)
        decode.join();
    else
        decode.detach(); // stuck for good: the test says so below
    EXPECT_TRUE(done);
}

} // namespace
