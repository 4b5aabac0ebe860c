// Files no photo reader may crash or freeze on, fed to the thumbnail decoder
// and to the metadata engine: a huge sparse file, a link to a named pipe, an
// empty file, a photo cut short, stray bytes or garbage in its picture data
// and a frame claiming 40000x40000. Each is refused or read for what it
// holds, every read returns, and nothing in the folder is written.
#include "platform/metadata/capture.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/placeholders.h"
#include "platform/thumbgrid/thumbnail_decoder.h"
#include "platform/thumbgrid/thumbnail_loader.h"
#include "tests/platform/thumbgrid_support.h"
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QHash>

#include <new>
#include <thread>

namespace {

using testing_support::jpegWithHead;
using testing_support::OddFile;
using testing_support::OddFileCase;
using testing_support::oddFileCases;

TEST(HostileFiles, TheThumbnailDecoderRefusesEachOddFileWithoutBlocking)
{
    // Under every kind of name the grid decodes its own way; the damaged
    // JPEGs only under a JPEG's.
    QImage thumb;
    testing_support::readEachOddFile(
        {"x.jpg", "x.tif", "x.psd", "x.nef"}, jpegWithHead(),
        [&](const QString& path) { thumb = plat::loadThumbnail(path, QSize(160, 160)); },
        [&](OddFile kind) {
            // A damaged photo shows what the decoder makes of it (the upper
            // part of one cut short), as it always has.
            if (testing_support::decodesDamaged(kind)) {
                EXPECT_FALSE(thumb.isNull());
            } else {
                EXPECT_TRUE(thumb.isNull());
            }
        });
}

TEST(HostileFiles, TheMetadataEngineReadsWhatTheFileHoldsWithoutBlocking)
{
    const QByteArray good = jpegWithHead();
    for (const OddFileCase& c : oddFileCases()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.jpg"));
        ASSERT_TRUE(makeOddFile(path, c.kind, good));
        std::optional<meta::ExifPlaceholders> exif;
        std::optional<meta::CaptureData> capture;
        std::optional<meta::IptcValues> iptc;
        std::optional<meta::GpsPosition> gps;
        ASSERT_TRUE(testing_support::returnsWithoutBlocking(
            [&] {
                exif = meta::readExifPlaceholders(path);
                capture = meta::readCapture(path);
                iptc = meta::readIptc(path);
                gps = meta::readGps(path);
            },
            dir.path()));
        // The damage to the picture leaves the head, where the metadata is, whole.
        const bool headWhole = testing_support::keepsItsHead(c.kind);
        EXPECT_EQ(exif.has_value(), headWhole);
        EXPECT_EQ(capture.has_value(), headWhole);
        EXPECT_EQ(iptc.has_value(), headWhole);
        EXPECT_EQ(gps.has_value(), headWhole);
        if (headWhole) {
            EXPECT_EQ(capture->model, QStringLiteral("OV-1 Mark II"));
            EXPECT_EQ(capture->bitsPerSample, 8); // from the frame header, read from the head in memory
            EXPECT_EQ(iptc->value(meta::iptc::ObjectName), QStringList{QStringLiteral("Boda")});
        }
    }
}

TEST(HostileFiles, APipeUnderAPhotosNameHoldsUpNoOtherRead)
{
    // The probe of a pipe once held the engine's lock for ever, so the next
    // photo selected froze the window.
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("x.jpg"));
    const QString photo = dir.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(makeOddFile(pipe, OddFile::LinkToPipe));
    ASSERT_TRUE(testing_support::writeBytes(photo, jpegWithHead()));
    std::optional<meta::GpsPosition> fromPipe;
    std::optional<meta::GpsPosition> fromPhoto;
    ASSERT_TRUE(testing_support::returnsWithoutBlocking(
        [&] {
            std::thread probe([&] { fromPipe = meta::readGps(pipe); });
            fromPhoto = meta::readGps(photo);
            probe.join();
        },
        dir.path()));
    EXPECT_FALSE(fromPipe.has_value());
    ASSERT_TRUE(fromPhoto.has_value());
    EXPECT_NEAR(fromPhoto->latitude, 40.4, 1e-6);
}

TEST(HostileFiles, AWriteToAHugeOrPipeFileWritesNothing)
{
    // A TIFF is read whole for a rewrite: one of 30 GB is refused, not read.
    for (const auto& [kind, name] : {std::pair{OddFile::HugeSparse, "x.tif"}, std::pair{OddFile::LinkToPipe, "x.jpg"}}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(makeOddFile(path, kind));
        const QStringList before = testing_support::folderEntries(dir.path());
        const qint64 size = QFileInfo(path).size();
        meta::WriteResult result;
        ASSERT_TRUE(testing_support::returnsWithoutBlocking(
            [&] { result = meta::writeGps(path, meta::GpsPosition{40.4, -3.7}); }, dir.path()));
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(testing_support::folderEntries(dir.path()), before);
        EXPECT_EQ(QFileInfo(path).size(), size);
    }
}

TEST(HostileFiles, ADecoderThatThrowsLeavesThePhotoUnreadableNotTheProgramEnded)
{
    plat::ThumbnailLoader loader(nullptr, [](const QString& path, QSize) -> QImage {
        if (path == QLatin1String("bad"))
            throw std::bad_alloc();
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }, 2);
    QHash<QString, bool> delivered; // path -> picture
    QObject::connect(&loader, &plat::ThumbnailLoader::loaded,
                     [&](const QString&, const QString& path, const QImage& image) { delivered.insert(path, !image.isNull()); });
    loader.setQueue({{QStringLiteral("bad"), QStringLiteral("bad"), {8, 8}}, {QStringLiteral("good"), QStringLiteral("good"), {8, 8}}});
    ASSERT_TRUE(thumbgrid_test::waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_FALSE(delivered.value(QStringLiteral("bad")));
    EXPECT_TRUE(delivered.value(QStringLiteral("good")));
}

} // namespace
