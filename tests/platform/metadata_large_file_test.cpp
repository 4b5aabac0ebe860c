// A large picture that is no JPEG (a camera RAW, a big TIFF) has its
// metadata read where it lies in the file: a badge probe over a folder of
// RAW files must not read every byte of every file.
#include "platform/metadata/capture.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/internal/image_access.h"
#include "tests/support/photo_factory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::PhotoRecipe;

// Bytes this process (or this thread alone) has read through read() and its kin so far.
qint64 bytesReadSoFar(const char* who = "self")
{
    QFile io(QStringLiteral("/proc/%1/io").arg(QLatin1String(who)));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = io.readLine(); !line.isEmpty(); line = io.readLine())
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A TIFF with its metadata at its start, 64 MB long: sensor data the
// metadata never points into makes up the bulk of a RAW file.
void makeBigTiff(const QString& path)
{
    PhotoRecipe recipe;
    recipe.format = PhotoRecipe::Format::Tiff;
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.gps = meta::GpsPosition{40.4168, -3.7038};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    const QByteArray block(1 << 20, '\x5A');
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(file.write(block), block.size());
}

TEST(MetadataOfLargeFiles, ABigTiffIsReadWithoutReadingItWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tif");
    ASSERT_NO_FATAL_FAILURE(makeBigTiff(path));
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    const std::optional<meta::GpsPosition> gps = meta::readGps(path);
    const std::optional<meta::CaptureData> capture = meta::readCapture(path);
    const qint64 read = bytesReadSoFar() - before;
    ASSERT_TRUE(gps.has_value());
    EXPECT_NEAR(gps->latitude, 40.4168, 1e-6);
    ASSERT_TRUE(capture.has_value());
    EXPECT_EQ(capture->model, QStringLiteral("OV-1 Mark II"));
    EXPECT_LT(read, 4 << 20) << "bytes read for two metadata reads of a 64 MB file";
}

// The part of a large file its metadata lies in is read when the file is
// opened, before the engine's lock is taken for the parse: a slow card or a
// hung mount then holds up the thread that asked, not every other thread's
// metadata read waiting for the lock.
TEST(MetadataOfLargeFiles, TheMetadataPartIsReadBeforeTheEngineIsTaken)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tif");
    ASSERT_NO_FATAL_FAILURE(makeBigTiff(path));

    const qint64 before = bytesReadSoFar("thread-self");
    ASSERT_GE(before, 0);
    QString why;
    const std::optional<meta::internal::PictureSource> source = meta::internal::PictureSource::open(path, &why);
    const qint64 read = bytesReadSoFar("thread-self") - before;

    ASSERT_TRUE(source.has_value()) << why.toStdString();
    EXPECT_GE(read, meta::internal::PictureSource::kReadAhead);
    EXPECT_LT(read, 2 * meta::internal::PictureSource::kReadAhead);
    const meta::internal::Session session;
    const meta::internal::ImagePtr image = source->image();
    const auto model = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Model"));
    ASSERT_NE(model, image->exifData().end());
    EXPECT_EQ(model->toString(), "OV-1 Mark II");
}

} // namespace
