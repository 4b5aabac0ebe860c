// Lossless quarter turns of JPEG photos: pixels turned as the photo is shown,
// metadata kept, orientation reset, and the file untouched on failure.
#include "platform/jpeg_lossless.h"

#include "platform/exif_orientation.h"
#include "platform/jpeg_codec.h"
#include "tests/support/file_checks.h"
#include "tests/support/odd_files.h"
#include "tests/support/small_disk.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <ostream>
#include <string>

// Exiv2 0.27 hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// What readMetadata finds in a photo, compared field by field by the defaulted ==; a zero or empty
// field means the tag was not there.
struct Metadata {
    std::string make;
    long orientation = 0;      // 0 = no tag
    long xmpOrientation = 0;   // 0 = no property
    std::string caption;       // IPTC
    QSize thumbnailSize;       // empty = no EXIF thumbnail
    long pixelX = 0;
    long pixelY = 0;
    bool operator==(const Metadata&) const = default;
};

// Lets gtest print a Metadata in failure messages instead of its raw bytes.
void PrintTo(const Metadata& m, std::ostream* os)
{
    *os << "{" << m.make << ", orientation " << m.orientation << ", XMP " << m.xmpOrientation << ", " << m.caption
        << ", thumbnail " << m.thumbnailSize.width() << "x" << m.thumbnailSize.height() << ", " << m.pixelX << "x"
        << m.pixelY << "}";
}

// What withMetadata writes, with a 64 x 48 thumbnail, once a quarter turn has
// made the photo `turned` in size: the orientation reset, the thumbnail and
// the pixel dimensions turned with it.
Metadata afterAQuarterTurn(QSize turned)
{
    // Orientation 1 in both EXIF and XMP, and the 64 x 48 thumbnail turned to 48 x 64.
    return {"OrvintaCam", 1, 1, "Sunset at the harbour", QSize(48, 64), turned.width(), turned.height()};
}

// Uses Exiv2 to write make, orientation, pixel size, an optional EXIF thumbnail, an IPTC caption
// and an XMP orientation into an in-memory copy of `jpeg`, and returns the rewritten bytes.
QByteArray withMetadata(const QByteArray& jpeg, int orientation, const QByteArray& thumbnail = {})
{
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "OrvintaCam";
    // The same orientation also goes into XMP below, so a test can see that both tags are reset.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    const QImage decoded = QImage::fromData(jpeg);
    // Taken from the decoded input, so the EXIF pixel size starts out matching the stored picture.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(decoded.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(decoded.height());
    if (!thumbnail.isEmpty()) {
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), long(thumbnail.size()));
    }
    image->iptcData()["Iptc.Application2.Caption"] = "Sunset at the harbour";
    image->xmpData()["Xmp.tiff.Orientation"] = std::to_string(orientation);
    // Writing goes to Exiv2's in-memory io, which is rewound before reading so that the whole file
    // is copied out rather than what lies after the current position.
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buf = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
}

// Reads back the fields withMetadata writes; any key not found leaves its default, so a missing
// tag shows as 0 or empty.
Metadata readMetadata(const QByteArray& jpeg)
{
    Metadata m;
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Make")); it != exif.end())
        m.make = it->toString();
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end())
        m.orientation = it->toLong();
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")); it != exif.end())
        m.pixelX = it->toLong();
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension")); it != exif.end())
        m.pixelY = it->toLong();
    Exiv2::IptcData& iptc = image->iptcData();
    if (auto it = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption")); it != iptc.end())
        m.caption = it->toString();
    Exiv2::XmpData& xmp = image->xmpData();
    if (auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")); it != xmp.end())
        m.xmpOrientation = it->toLong();
    Exiv2::ExifThumbC thumb(exif);
    // An empty buffer leaves thumbnailSize empty, the value that stands for no thumbnail.
    const Exiv2::DataBuf data = thumb.copy();
    if (data.size_ > 0)
        m.thumbnailSize = QImage::fromData(data.pData_, int(data.size_)).size();
    return m;
}

#pragma GCC diagnostic pop

// Four coloured 16x16 corners on white: every turn or mirror moves them to
// other corners, and 16-pixel blocks survive JPEG compression well.
QImage cornerImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, 16, 16, Qt::red);
    p.fillRect(width - 16, 0, 16, 16, Qt::green);
    p.fillRect(0, height - 16, 16, 16, Qt::blue);
    p.fillRect(width - 16, height - 16, 16, 16, Qt::yellow);
    return img;
}

QByteArray encodeJpeg(const QImage& img)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 95; the colour comparisons then allow for the remaining loss through
    // sameColour's tolerance.
    img.save(&buffer, "JPG", 95);
    return data;
}

// The stored pixels, or the picture as shown (EXIF orientation applied by Qt).
QImage decode(const QByteArray& jpeg, bool asShown)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "JPG");
    reader.setAutoTransform(asShown);
    // Converted so that pixels from either decode and from cornerImage compare in one format.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

bool sameColour(QRgb a, QRgb b)
{
    // Each channel may be off by at most 47: room for JPEG loss, yet far below the 255 that
    // separates any two corner colours, or a corner colour and white, in at least one channel.
    return qAbs(qRed(a) - qRed(b)) < 48 && qAbs(qGreen(a) - qGreen(b)) < 48 && qAbs(qBlue(a) - qBlue(b)) < 48;
}

// Compares the four corner blocks, sampled at their middles.
::testing::AssertionResult sameCorners(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " instead of "
                                             << expected.width() << "x" << expected.height();
    const int w = actual.width(), h = actual.height();
    // Eight pixels in from each edge is the middle of a 16-pixel corner block, and the centre must
    // match the white background; for 96 x 64 the points are (8,8), (88,8), (8,56), (88,56) and
    // (48,32).
    const QPoint points[] = {{8, 8}, {w - 8, 8}, {8, h - 8}, {w - 8, h - 8}, {w / 2, h / 2}};
    for (const QPoint& pt : points)
        if (!sameColour(actual.pixel(pt), expected.pixel(pt)))
            return ::testing::AssertionFailure() << "colour differs at " << pt.x() << "," << pt.y() << ": "
                                                 << QColor(actual.pixel(pt)).name().toStdString() << " instead of "
                                                 << QColor(expected.pixel(pt)).name().toStdString();
    return ::testing::AssertionSuccess();
}

TEST(JpegLossless, TurnsAFileRightKeepingMetadataAndResettingOrientation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    const QByteArray thumb = encodeJpeg(cornerImage(64, 48));
    ASSERT_TRUE(writeBytes(path, withMetadata(encodeJpeg(cornerImage(96, 64)), 1, thumb)));

    QString error;
    // One quarter turn, written back over the file at `path`.
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();

    const QByteArray turned = readBytes(path);
    const QImage stored = decode(turned, false);
    // 96 x 64 turned once becomes 64 x 96.
    ASSERT_EQ(stored.size(), QSize(64, 96));
    // The red top-left corner is now top-right.
    EXPECT_TRUE(sameColour(stored.pixel(64 - 8, 8), qRgb(255, 0, 0)));
    // The blue bottom-left corner is now top-left.
    EXPECT_TRUE(sameColour(stored.pixel(8, 8), qRgb(0, 0, 255)));

    // The orientation written as 1 stays 1, and the thumbnail and EXIF pixel dimensions follow the
    // new 64 x 96 shape.
    EXPECT_EQ(readMetadata(turned), afterAQuarterTurn(QSize(64, 96)));
}

// One photo to turn: the orientation stored in it, the quarter turns asked for (negative or above
// four is wrapped as the test does below), and its size.
struct TurnCase {
    int orientation;
    int turns;
    QSize size = {96, 64}; // whole blocks: lossless; else encoded again
};

void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << "orientation " << c.orientation << ", " << c.turns << " quarter turns, " << c.size.width() << "x"
        << c.size.height();
}

// Runs ResultIsTheShownPictureTurned once for each TurnCase listed in the suite below.
class JpegLosslessTurns : public ::testing::TestWithParam<TurnCase> {};

// Whatever the stored orientation, the result shows what was shown before,
// turned by the requested quarter turns, with its pixels stored upright.
TEST_P(JpegLosslessTurns, ResultIsTheShownPictureTurned)
{
    const TurnCase c = GetParam();
    const QByteArray original = withMetadata(encodeJpeg(cornerImage(c.size.width(), c.size.height())), c.orientation);
    const QImage shownBefore = decode(original, true);
    // Turns are wrapped into 0 to 3 before becoming degrees: -1 gives ((-1 % 4) + 4) % 4 = 3, so
    // 270 degrees, and 5 gives 1, so 90 degrees.
    const QImage expected = shownBefore.transformed(QTransform().rotate(90.0 * (((c.turns % 4) + 4) % 4)));

    QByteArray turned;
    QString error;
    ASSERT_TRUE(plat::rotateJpegDataLossless(original, c.turns, &turned, &error)) << error.toStdString();
    // Stored and shown pixels must both match the expected picture, which holds only if the pixels
    // were turned and the orientation left at 1.
    EXPECT_TRUE(sameCorners(decode(turned, false), expected));
    EXPECT_TRUE(sameCorners(decode(turned, true), expected));
    EXPECT_EQ(plat::exifOrientationFromBytes(reinterpret_cast<const uchar*>(turned.constData()),
                                             std::size_t(turned.size())),
              1);
}

INSTANTIATE_TEST_SUITE_P(AllOrientations, JpegLosslessTurns,
                         ::testing::Values(TurnCase{1, 1}, TurnCase{1, -1}, TurnCase{1, 2}, TurnCase{2, 1},
                                           TurnCase{3, 1}, TurnCase{4, -1}, TurnCase{5, 1}, TurnCase{6, 1},
                                           TurnCase{6, -1}, TurnCase{6, 2}, TurnCase{7, 1}, TurnCase{8, 1},
                                           TurnCase{8, 5}, TurnCase{1, 1, {101, 75}}, TurnCase{2, 1, {101, 75}},
                                           TurnCase{5, 1, {101, 75}}, TurnCase{6, -1, {101, 75}},
                                           TurnCase{7, 2, {101, 75}}, TurnCase{8, 1, {100, 72}}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             // Builds names such as Orientation6TurnsMinus1OddSize for TurnCase{6,
                             // -1, {101, 75}}; every size but 96 x 64 is tagged OddSize, so each
                             // listed case gets its own name.
                             return "Orientation" + std::to_string(info.param.orientation) + "Turns"
                                    + (info.param.turns < 0 ? "Minus" : "") + std::to_string(std::abs(info.param.turns))
                                    + (info.param.size == QSize(96, 64) ? "" : "OddSize");
                         });

// A size no lossless turn keeps whole is encoded again, never trimmed: every
// pixel row and column stays, and so does the metadata.
TEST(JpegLossless, OddSizesKeepEveryPixelAndTheMetadata)
{
    const QByteArray thumb = encodeJpeg(cornerImage(64, 48));
    const QByteArray original = withMetadata(encodeJpeg(cornerImage(101, 75)), 1, thumb);
    QByteArray turned;
    QString error;
    ASSERT_TRUE(plat::rotateJpegDataLossless(original, 1, &turned, &error)) << error.toStdString();
    const QImage stored = decode(turned, false);
    // The expected picture is the original as shown, turned 90 degrees, so the 101 x 75 photo must
    // come out 75 x 101 with no row or column lost.
    EXPECT_TRUE(sameCorners(stored, decode(original, true).transformed(QTransform().rotate(90))));
    EXPECT_EQ(readMetadata(turned), afterAQuarterTurn(QSize(75, 101)));
}

TEST(JpegLossless, FailuresLeaveTheFileByteIdentical)
{
    QTemporaryDir dir;
    const QByteArray jpeg = encodeJpeg(cornerImage(96, 64));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        cornerImage(32, 32).save(&b, "PNG");
    }
    using plat::JpegTurnFailure;
    // Each case names a file, what is written under it, and the failure kind to report; over.jpg
    // claims 20000 pixels wide and kMaxJpegPixels / 20000 + 1 rows, where one row fewer fits the
    // limit after rounding down.
    const struct {
        const char* name;
        QByteArray content;
        JpegTurnFailure failure;
    } cases[] = {
        {"picture.jpg", png, JpegTurnFailure::NotJpeg}, // a PNG under a JPEG name
        {"notes.jpg", "just some text", JpegTurnFailure::NotJpeg},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), JpegTurnFailure::Damaged}, // damaged photos are not rewritten
        {"empty.jpg", QByteArray(), JpegTurnFailure::NotJpeg},
        // A few kilobytes claiming 1.6 gigapixels: refused from the header,
        // before libjpeg-turbo takes gigabytes for its coefficients.
        {"huge.jpg", testing_support::withClaimedSize(jpeg, QSize(40000, 40000)), JpegTurnFailure::TooLarge},
        // More than the limit by one row of pixels: the limit is the decoders'.
        {"over.jpg", testing_support::withClaimedSize(jpeg, QSize(20000, int(plat::kMaxJpegPixels / 20000) + 1)),
         JpegTurnFailure::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(writeBytes(path, c.content));
        QString error;
        JpegTurnFailure failure = JpegTurnFailure::None;
        // Every case must fail, give a message and the expected failure kind, and leave the file's
        // bytes as they were written.
        EXPECT_FALSE(plat::rotateJpegLossless(path, 1, &error, &failure));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(readBytes(path), c.content);
    }
    // Names that give no photo to read: nothing there, or a pipe (opening it
    // to read would wait for a writer for ever).
    const QString pipe = dir.filePath("pipe.jpg");
    // A named pipe has no content to write beforehand, so it is checked apart from the table,
    // together with a name that does not exist.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    for (const char* name : {"missing.jpg", "pipe.jpg"}) {
        SCOPED_TRACE(name);
        QString error;
        JpegTurnFailure failure = JpegTurnFailure::None;
        EXPECT_FALSE(plat::rotateJpegLossless(dir.filePath(name), 1, &error, &failure));
        EXPECT_EQ(failure, JpegTurnFailure::Unreadable);
    }
    // QDir::System lists the pipe too, so the directory must hold exactly the table's files plus
    // the pipe.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), qsizetype(std::size(cases)) + 1)
        << "no temporary file left behind";
}

// A disk without room for the turned photo: the photo stays as it was, and
// the failure says the disk is full (the user is told so, where).
TEST(JpegLossless, ADiskWithoutRoomLeavesThePhotoAndSaysSo)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("card");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A disk of 256 * 1024 bytes at `folder`; where it cannot be set up the test is skipped with
    // the reason given.
    testing_support::SmallDisk disk(folder, 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = folder + QStringLiteral("/photo.jpg");
    const QByteArray original = withMetadata(encodeJpeg(cornerImage(320, 240)), 1);
    ASSERT_TRUE(writeBytes(path, original));
    // The photo is written before the disk is filled, so it is there to be turned while the turned
    // copy finds no room.
    ASSERT_TRUE(disk.fill(1024));

    QString error;
    plat::JpegTurnFailure failure = plat::JpegTurnFailure::None;
    EXPECT_FALSE(plat::rotateJpegLossless(path, 1, &error, &failure));
    EXPECT_EQ(failure, plat::JpegTurnFailure::DiskFull) << error.toStdString();
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the photo and the filler, nothing else";
}

TEST(JpegLossless, WholeTurnsLeaveTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    const QByteArray original = withMetadata(encodeJpeg(cornerImage(96, 64)), 6);
    ASSERT_TRUE(writeBytes(path, original));
    // Four quarter turns and zero quarter turns both succeed without writing, so even orientation
    // 6 stays as it was.
    EXPECT_TRUE(plat::rotateJpegLossless(path, 4));
    EXPECT_TRUE(plat::rotateJpegLossless(path, 0));
    EXPECT_EQ(readBytes(path), original);
}

TEST(JpegLossless, RecognisesJpegFilesByContent)
{
    QTemporaryDir dir;
    // JPEG bytes under a .png name still count as a JPEG file: the content decides, not the name.
    ASSERT_TRUE(writeBytes(dir.filePath("a.png"), encodeJpeg(cornerImage(32, 32))));
    ASSERT_TRUE(writeBytes(dir.filePath("b.jpg"), "not a jpeg"));
    ASSERT_TRUE(writeBytes(dir.filePath("c.jpg"), QByteArray()));
    EXPECT_TRUE(plat::isJpegFile(dir.filePath("a.png")));
    EXPECT_FALSE(plat::isJpegFile(dir.filePath("b.jpg")));
    // An empty file and a missing file both give false.
    EXPECT_FALSE(plat::isJpegFile(dir.filePath("c.jpg")));
    EXPECT_FALSE(plat::isJpegFile(dir.filePath("missing.jpg")));
}

} // namespace
