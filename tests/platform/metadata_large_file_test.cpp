// A large picture that is no JPEG (a camera RAW, a big TIFF) has its
// metadata read where it lies in the file: a badge probe over a folder of
// RAW files must not read every byte of every file.
#include "platform/metadata/capture.h"
#include "platform/metadata/gps.h"
#include "tests/support/photo_factory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::PhotoRecipe;

// Bytes this process has read through read() and its kin so far.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = io.readLine(); !line.isEmpty(); line = io.readLine())
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

TEST(MetadataOfLargeFiles, ABigTiffIsReadWithoutReadingItWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tif");
    PhotoRecipe recipe;
    recipe.format = PhotoRecipe::Format::Tiff;
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.gps = meta::GpsPosition{40.4168, -3.7038};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    {
        // The bulk of a RAW file: sensor data the metadata never points into.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        const QByteArray block(1 << 20, '\x5A');
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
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

} // namespace
