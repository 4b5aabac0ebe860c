// Metadata writes into a JPEG go through its head only: the picture data
// after the first scan's SOS segment is copied as it is (also trailing data
// and large heads), and files that are not simple JPEG files take the
// whole-file way with the same result.
#include "platform/metadata/internal/jpeg_head.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "tests/support/photo_factory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using meta::internal::readJpegHead;
using testing_support::PhotoRecipe;
using testing_support::readBytes;

namespace {

// `count` APP15 segments of `each` bytes right after the SOI marker.
QByteArray withBigSegments(const QByteArray& jpeg, int count, int each)
{
    // Each segment is an APP15 marker, a big-endian length, then `each` bytes of one letter, 'a'
    // for the first, 'b' for the second and so on.
    QByteArray segments;
    for (int i = 0; i < count; ++i) {
        QByteArray s("\xFF\xEF", 2);
        // The length field counts its own two bytes, so it holds each+2, high byte first; for each
        // = 60000 that is 60002, bytes 0xEA and 0x62. each must stay at most 65533 for the field
        // to fit.
        s.append(char((each + 2) >> 8)).append(char((each + 2) & 0xFF));
        s.append(QByteArray(each, char('a' + i)));
        segments += s;
    }
    // Inserted right after the 2-byte SOI marker, so they come before every other segment.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

class JpegHeadWrites : public ::testing::Test {
protected:
    // The same name overwrites the earlier file, which HeadsThatCannotBeFoundAreNoHeads relies on
    // when it reuses case.jpg.
    QString save(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing_support::writeBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(JpegHeadWrites, ThePictureAfterTheHeadIsCopiedAsItIs)
{
    PhotoRecipe recipe;
    recipe.size = QSize(320, 240);
    recipe.capture.emplace();
    recipe.iccProfile = true;
    // Three big segments make the head larger than one read; data follows the end of the picture.
    const QByteArray original = withBigSegments(testing_support::photoBytes(recipe), 3, 60000) + QByteArray("TRAILER-DATA");
    const QString path = save("big_head.jpg", original);
    // The head size before the write is kept so the tail after it can be compared.
    const auto before = readJpegHead(path);
    ASSERT_TRUE(before.has_value());
    // Three 60000-byte segments put the head above 180000 bytes.
    ASSERT_GT(before->bytes.size(), 180000);
    const QImage pixels = testing_support::storedPixels(path);

    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::Caption, {QStringLiteral("Cabecera grande")}).ok());

    const QByteArray after = readBytes(path);
    const auto head = readJpegHead(path);
    ASSERT_TRUE(head.has_value());
    // The bytes after the new head equal those after the old one, though the head changed size:
    // scan data, end marker and trailer are copied unchanged.
    EXPECT_EQ(after.mid(head->bytes.size()), original.mid(before->bytes.size()));
    EXPECT_TRUE(after.endsWith("TRAILER-DATA"));
    // The third segment, filled with 'c', survives the write.
    EXPECT_TRUE(after.contains(QByteArray(60000, 'c'))); // segments Exiv2 does not know stay
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::Caption), QStringList{QStringLiteral("Cabecera grande")});
    EXPECT_EQ(testing_support::storedPixels(path), pixels);
}

TEST_F(JpegHeadWrites, AProgressiveJpegKeepsItsScans)
{
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // A progressive file has several scans, each with its own SOS; only the first ends the head,
    // so the later ones must pass through as picture data.
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(image));
    const QString path = save("progressive.jpg", bytes);
    const QImage pixels = testing_support::storedPixels(path);

    ASSERT_TRUE(meta::setOrientation(path, 3).ok());

    EXPECT_EQ(meta::readOrientation(path), 3);
    EXPECT_EQ(testing_support::storedPixels(path), pixels);
}

TEST_F(JpegHeadWrites, HeadsThatCannotBeFoundAreNoHeads)
{
    const QByteArray jpeg = testing_support::photoBytes({});
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(sos, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not a jpeg", QByteArray("GIF89a and so on")},
        {"cut in a segment", jpeg.left(30)},
        {"nothing after the scan header", jpeg.left(sos + 2 + (uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3])))},
        {"end before any scan", jpeg.left(2) + QByteArray("\xFF\xD9", 2)},
        {"no marker where one belongs", jpeg.left(2) + QByteArray("xxxx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readJpegHead(save("case.jpg", c.bytes)).has_value());
    }
    const auto head = readJpegHead(save("whole.jpg", jpeg));
    ASSERT_TRUE(head.has_value());
    // sosStart is the offset of the first SOS marker within the head, and the head is a prefix of
    // the file.
    EXPECT_EQ(head->bytes.mid(head->sosStart, 2), QByteArray("\xFF\xDA", 2));
    EXPECT_EQ(head->bytes, jpeg.left(head->bytes.size()));
}

TEST_F(JpegHeadWrites, APhotoReachedThroughALinkIsWrittenWhereItIs)
{
    const QString real = save("real.jpg", testing_support::photoBytes({}));
    const QString link = dir.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(meta::writeIptc(link, meta::iptc::City, {QStringLiteral("Lugo")}).ok());
    // The link is still a link after the write, so the file it points to was replaced and the link
    // was not.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(meta::readIptcDataset(real, meta::iptc::City), QStringList{QStringLiteral("Lugo")});
}

// A JPEG without picture data after its head still takes the whole-file way.
TEST_F(JpegHeadWrites, AFileCutAfterItsScanHeaderIsStillHandled)
{
    PhotoRecipe recipe;
    recipe.capture.emplace();
    const QByteArray jpeg = testing_support::photoBytes(recipe);
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    // Keeps 14 bytes from the SOS marker on and no picture data after them.
    const QString path = save("cut.jpg", jpeg.left(sos + 14));
    const meta::WriteResult result = meta::writeIptc(path, meta::iptc::City, {QStringLiteral("Ávila")});
    // Either outcome passes: a successful write must read back, and a refused one must leave the
    // file byte for byte.
    if (result.ok())
        EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::City), QStringList{QStringLiteral("Ávila")});
    else
        EXPECT_EQ(readBytes(path), jpeg.left(sos + 14));
}

} // namespace
