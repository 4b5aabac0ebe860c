// The watermark over the originals never loses what the photo held: real
// camera files keep every segment and every EXIF byte but those describing
// the picture (orientation, size, thumbnail); a photo whose metadata cannot
// be carried so, or that holds no JPEG picture, is left byte for byte; a file
// listed under two names is stamped once; and each photo's memory is
// reserved before its file is read.
#include "platform/exif_orientation.h"
#include "platform/jpeg_codec.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/jpeg_head_checks.h"
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"
#include "tests/support/wait_until.h"
#include "tests/tools/watermark/watermark_photos.h"
#include "tools/watermark/MemoryGate.h"
#include "tools/watermark/WatermarkBatch.h"
#include "tools/watermark/WatermarkRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include <unistd.h>

using namespace watermark;
using testing_support::PhotoRecipe;
using testing_support::readBytes;

namespace {

class WatermarkOriginals : public watermark_testing::WatermarkPhotos {
protected:
    void SetUp() override
    {
        WatermarkPhotos::SetUp();
        settings.margin = 0;
    }

    static bool red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70; }
};

QString cameraFile(const QString& name)
{
    return QStringLiteral(ORV_CAMERA_FILES "/") + name;
}

// EXIF tags that describe the picture, which a new picture changes.
bool describesThePicture(const QString& key)
{
    return key == QLatin1String("Exif.Image.Orientation") || key == QLatin1String("Exif.Image.ImageWidth")
           || key == QLatin1String("Exif.Image.ImageLength") || key == QLatin1String("Exif.Photo.PixelXDimension")
           || key == QLatin1String("Exif.Photo.PixelYDimension") || key.startsWith(QLatin1String("Exif.Thumbnail."));
}

class CameraFilesOverTheOriginals : public WatermarkOriginals, public ::testing::WithParamInterface<const char*> {};

// Each real camera file is watermarked in place: its picture shows the mark,
// every segment (a thermal picture, a maker's block, FlashPix, extended XMP,
// Photoshop resources) keeps its bytes in its order, the EXIF block changes
// only where it describes the picture (maker notes keep every byte where they
// lie), and a thumbnail left in it shows the mark too.
TEST_P(CameraFilesOverTheOriginals, KeepEverythingButThePicture)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString path = photos + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::copy(cameraFile(name), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = readBytes(path);
    const auto tagsBefore = metadata_test::exifTags(path);

    const BatchSummary s = run({path});
    ASSERT_EQ(s.written, 1) << (s.failures.isEmpty() ? std::string() : s.failures[0].toStdString());
    const QByteArray after = readBytes(path);

    const auto segmentsBefore = testing_support::metadataSegments(before);
    const auto segmentsAfter = testing_support::metadataSegments(after);
    ASSERT_EQ(segmentsAfter.size(), segmentsBefore.size());
    for (int i = 0; i < segmentsBefore.size(); ++i) {
        EXPECT_EQ(segmentsAfter[i].first, segmentsBefore[i].first) << "segment " << i;
        if (!segmentsBefore[i].second.startsWith(QByteArray("Exif\0\0", 6))) {
            EXPECT_EQ(segmentsAfter[i].second, segmentsBefore[i].second) << "segment " << i;
        }
    }
    EXPECT_EQ(testing_support::exifChangesBeyondPicture(before, after), QString());
    // Exiv2's own reading agrees: every tag of the photo and of its maker
    // notes, but those describing the picture, as it was stored.
    const auto tagsAfter = metadata_test::exifTags(path);
    QList<std::pair<QString, metadata_test::ExifStorage>> keptBefore, keptAfter;
    for (const auto& tag : tagsBefore)
        if (!describesThePicture(tag.first))
            keptBefore << tag;
    for (const auto& tag : tagsAfter)
        if (!describesThePicture(tag.first))
            keptAfter << tag;
    EXPECT_EQ(keptAfter, keptBefore);

    // Upright, the mark in its top-left corner.
    EXPECT_EQ(plat::exifOrientationFromBytes(reinterpret_cast<const unsigned char*>(after.constData()),
                                             std::size_t(after.size())),
              1);
    const QImage picture = QImage::fromData(after, "JPG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(red(picture.pixel(1, 1)));
    // The thumbnail, where one is left, shows the mark too; the old one is gone.
    const QByteArray oldThumbnail = testing_support::exifThumbnail(before);
    const QByteArray thumbnail = testing_support::exifThumbnail(after);
    if (!thumbnail.isEmpty()) {
        const QImage shown = QImage::fromData(thumbnail, "JPG");
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(red(shown.pixel(0, 0)));
    }
    if (oldThumbnail.size() >= 16) {
        EXPECT_FALSE(after.contains(oldThumbnail));
    }
}

INSTANTIATE_TEST_SUITE_P(RealCameras, CameraFilesOverTheOriginals,
                         ::testing::Values("Canon.jpg", "Nikon.jpg", "NikonD2Hs.jpg", "OlympusE1.jpg", "Olympus2.jpg",
                                           "Pentax.jpg", "GPS.jpg", "IPTC.jpg", "FLIR.jpg", "GoPro.jpg", "Kodak.jpg",
                                           "CasioQVCI.jpg", "Ricoh2.jpg", "InfiRay.jpg", "ExtendedXMP.jpg", "MWG.jpg",
                                           "Sanyo.jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// Photos whose head the new picture cannot carry whole, or that hold no
// JPEG picture, stay byte for byte and are named with why; the good photo
// beside them is done.
struct LeftCase {
    const char* name;
    std::function<QByteArray()> bytes;
    Failure failure;
};

void PrintTo(const LeftCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeftOverTheOriginals : public WatermarkOriginals, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(LeftOverTheOriginals, StayByteForByteAndAreNamedWithWhy)
{
    const LeftCase& c = GetParam();
    const QString left = photos + QStringLiteral("/left.jpg");
    const QByteArray bytes = c.bytes();
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_TRUE(testing_support::writeBytes(left, bytes));
    const QString good = photo(QStringLiteral("good.jpg"));

    const BatchSummary s = run({left, good});
    EXPECT_EQ(readBytes(left), bytes);
    EXPECT_EQ(s.written, 1);
    ASSERT_EQ(s.left.size(), 1);
    EXPECT_EQ(s.left[0].source, left);
    EXPECT_EQ(s.left[0].failure, c.failure);
    EXPECT_TRUE(red(QImage(good).pixel(1, 1)));
    for (const QString& entry : testing_support::folderEntries(photos))
        EXPECT_FALSE(entry.contains(QStringLiteral("orvpart"))) << entry.toStdString();
}

PhotoRecipe withExif()
{
    PhotoRecipe recipe;
    recipe.size = QSize(160, 120);
    recipe.capture.emplace();
    recipe.exifThumbnail = true;
    return recipe;
}

QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Photos, LeftOverTheOriginals,
    ::testing::Values(
        // What Exiv2 refuses too: the metadata engine's copy would have lost it all.
        LeftCase{"ExifIfdsOutsideTheBlock",
                 [] { return testing_support::damagedExifJpeg(testing_support::ExifDamage::BadSubIfdOffsets, withExif()); },
                 Failure::MetadataNotCarried},
        LeftCase{"ExifValuesOutsideTheBlock",
                 [] { return testing_support::damagedExifJpeg(testing_support::ExifDamage::BadValueOffsets, withExif()); },
                 Failure::MetadataNotCarried},
        LeftCase{"LoopingExifIfds",
                 [] { return testing_support::damagedExifJpeg(testing_support::ExifDamage::LoopingIfds, withExif()); },
                 Failure::MetadataNotCarried},
        LeftCase{"APngNamedJpg", [] { return pngBytes(); }, Failure::Unreadable},
        LeftCase{"PlainText", [] { return QByteArray("not a photo at all\n").repeated(40); }, Failure::Unreadable},
        LeftCase{"AJpegHeadWithoutAFrame",
                 [] { return QByteArray("\xFF\xD8\xFF\xFE\x00\x06hello\xFF\xD9", 13); },
                 Failure::Unreadable}),
    [](const ::testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

// Camera files holding what one new picture cannot keep are left too.
TEST_F(WatermarkOriginals, CameraFilesWithMoreThanAPictureAreLeft)
{
    const std::pair<const char*, Failure> cases[] = {
        {"ExifTool.jpg", Failure::DataAfterPictures},
        {"AFCP.jpg", Failure::DataAfterPictures},
        {"PhotoMechanic.jpg", Failure::DataAfterPictures},
    };
    for (const auto& [file, failure] : cases) {
        SCOPED_TRACE(file);
        const QString path = photos + QLatin1Char('/') + QLatin1String(file);
        ASSERT_TRUE(QFile::copy(cameraFile(QLatin1String(file)), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const QByteArray before = readBytes(path);
        const BatchSummary s = run({path});
        EXPECT_EQ(readBytes(path), before);
        ASSERT_EQ(s.left.size(), 1);
        EXPECT_EQ(s.left[0].failure, failure);
    }
}

// A new file beside a photo whose EXIF block cannot be read through is still
// made (the photo stays as it was), with what the metadata engine carries.
TEST_F(WatermarkOriginals, ANewFileOfAPhotoWhoseHeadCannotBeCarriedIsStillMade)
{
    const QString source = photos + QStringLiteral("/a.jpg");
    const QByteArray bytes = testing_support::damagedExifJpeg(testing_support::ExifDamage::BadValueOffsets, withExif());
    ASSERT_TRUE(testing_support::writeBytes(source, bytes));
    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);
    const BatchSummary s = run({source}, OutputMode::OtherFolder, out);
    EXPECT_EQ(s.written, 1);
    EXPECT_EQ(readBytes(source), bytes);
    EXPECT_TRUE(red(QImage(out + QStringLiteral("/a.jpg")).pixel(1, 1)));
}

// A photo the list holds under two names (a link beside it, a second hard
// link) is stamped once over the originals, and counted once; the grid hears
// of every name. Into another folder each name is a file of its own.
TEST_F(WatermarkOriginals, APhotoListedUnderTwoNamesIsStampedOnce)
{
    settings.alpha = 128; // stamped twice, the red would be far stronger
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString link = photos + QStringLiteral("/enlace.jpg");
    const QString hard = photos + QStringLiteral("/otro.jpg");
    ASSERT_EQ(::symlink("a.jpg", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hard).constData()), 0);
    const QString b = photo(QStringLiteral("b.jpg"));

    const QList<BatchItem> plan = planBatch({link, a, b, hard}, OutputMode::Overwrite, {});
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(plan[0].source, link);
    EXPECT_EQ(plan[0].otherNames, (QStringList{a, hard}));
    EXPECT_EQ(plan[1].source, b);
    EXPECT_EQ(plan[1].row, 2);
    EXPECT_EQ(planBatch({link, a, b, hard}, OutputMode::Prefix, {}).size(), 4);

    const BatchSummary s = run({link, a, b, hard});
    EXPECT_EQ(s.total, 2);
    EXPECT_EQ(s.written, 2);
    EXPECT_EQ(s.failed, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const QRgb once = QImage(a).pixel(5, 5);
    EXPECT_NEAR(qRed(once), 191, 14); // half of 255 over 128, once
    EXPECT_NEAR(qGreen(once), 64, 14);
    EXPECT_EQ(QImage(b).pixel(5, 5), once);
    QStringList changed = s.changedNames;
    changed.sort();
    QStringList expected{link, a, b, hard};
    expected.sort();
    EXPECT_EQ(changed, expected);
}

// Each photo waits in the gate for the memory of its file and its picture
// before its file is read: the source replaced while the photo waits there is
// the one watermarked, and the gate held its whole size.
TEST_F(WatermarkOriginals, ThePhotosMemoryIsReservedBeforeItsFileIsRead)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "over the original" : "a new file");
        // The photo first (noise: a larger file), then a blue one of the same
        // length (zeros after its end) in its place while it waits.
        const QString source = photos + QStringLiteral("/a.jpg");
        ASSERT_TRUE(testing_support::writeBytes(source, testing_support::detailedJpeg(QSize(160, 120))));
        const QString target = inPlace ? source : dir.filePath(QStringLiteral("a.jpg"));
        QFile::remove(dir.filePath(QStringLiteral("a.jpg")));
        const qint64 fileSize = QFileInfo(source).size();
        PhotoRecipe blue;
        blue.size = QSize(160, 120);
        blue.colour = QColor(20, 40, 220);
        QByteArray replacement = testing_support::photoBytes(blue);
        ASSERT_LT(replacement.size(), fileSize);
        replacement.append(QByteArray(fileSize - replacement.size(), '\0'));

        const PreparedMark mark = prepareMark(settings);
        MemoryGate gate(1000);
        std::optional<MemoryGate::Hold> taken;
        taken.emplace(gate, 1); // a request larger than the budget waits until it is alone
        PhotoOutcome outcome;
        std::thread worker([&] { outcome = watermarkPhoto(source, target, inPlace, mark, settings, &gate); });
        const bool waited = testing_support::waitUntil([&] { return gate.waiting() == 1; }, 30000);
        if (waited) {
            EXPECT_TRUE(testing_support::writeBytes(source, replacement));
        }
        taken.reset();
        worker.join();
        ASSERT_TRUE(waited);

        ASSERT_TRUE(outcome.ok) << outcome.reason.toStdString();
        const QImage written(target);
        ASSERT_EQ(written.size(), QSize(160, 120));
        const QRgb middle = written.pixel(100, 80);
        EXPECT_GT(qBlue(middle), 180);
        EXPECT_LT(qRed(middle), 60);
        EXPECT_GE(gate.peak(), fileSize + memoryNeeded(QSize(160, 120)));
        EXPECT_EQ(gate.held(), 0);
    }
}

} // namespace
