// The metadata engine used from several threads at once, as the grid's badge
// probes do on pool threads while a tool writes: readers meet XMP namespaces
// nobody has registered yet while the main thread writes XMP (which makes
// Exiv2 0.27 drop and register its namespaces again). Every call gets its own
// values back intact. (Without the engine's turn-taking this test crashes
// most runs.)
#include "platform/metadata/capture.h"
#include "platform/metadata/exif_list.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/internal/session.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

using testing_support::PhotoRecipe;

namespace {

TEST(MetadataThreads, ReadersAndAWriterTakeTurns)
{
    constexpr int kReaders = 4;
    constexpr int kPhotosPerReader = 12;
    constexpr int kRounds = 10;
    QTemporaryDir dir;

    // Each reader's photos carry XMP in a namespace of their own.
    std::vector<QStringList> readerPhotos(kReaders);
    for (int r = 0; r < kReaders; ++r) {
        for (int i = 0; i < kPhotosPerReader; ++i) {
            PhotoRecipe recipe;
            recipe.size = {16, 16};
            recipe.capture = testing_support::CaptureRecipe{};
            recipe.capture->model = QStringLiteral("model %1-%2").arg(r).arg(i);
            recipe.gps = meta::GpsPosition{double(r), double(i)};
            recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("título %1-%2").arg(r).arg(i)}}};
            recipe.xmp = {{QStringLiteral("Xmp.r%1n%2.Label").arg(r).arg(i), QStringLiteral("value %1 %2").arg(r).arg(i)}};
            const QString path = dir.filePath(QStringLiteral("r%1-%2.jpg").arg(r).arg(i));
            ASSERT_TRUE(testing_support::makePhoto(path, recipe));
            readerPhotos[r].append(path);
        }
    }
    // The writer's photos have XMP counterparts of the IPTC texts it changes.
    QStringList writerPhotos;
    for (int i = 0; i < 3; ++i) {
        PhotoRecipe recipe;
        recipe.size = {16, 16};
        recipe.xmp = {{QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default start")},
                    {QStringLiteral("Xmp.tiff.Orientation"), QStringLiteral("1")}};
        const QString path = dir.filePath(QStringLiteral("w%1.jpg").arg(i));
        ASSERT_TRUE(testing_support::makePhoto(path, recipe));
        writerPhotos.append(path);
    }
    {
        // Forget the namespaces the factory registered: the readers meet them anew.
        const meta::internal::Session session;
        Exiv2::XmpProperties::unregisterNs();
    }

    std::atomic<int> wrong{0};
    std::atomic<int> done{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([r, &readerPhotos, &wrong, &done] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kPhotosPerReader; ++i) {
                    const QString& path = readerPhotos[r][i];
                    {
                        // As if the photo had never been seen: its namespace is met anew.
                        const meta::internal::Session session;
                        Exiv2::XmpProperties::unregisterNs(
                            QStringLiteral("http://orvinta.test/r%1n%2/").arg(r).arg(i).toStdString());
                    }
                    const auto capture = meta::readCapture(path);
                    const auto gps = meta::readGps(path);
                    const QStringList title = meta::readIptcDataset(path, meta::iptc::ObjectName);
                    const auto list = meta::readExifList(path);
                    if (!capture || capture->model != QStringLiteral("model %1-%2").arg(r).arg(i))
                        ++wrong;
                    if (!gps || gps->latitude != r || gps->longitude != i || !meta::hasGps(path))
                        ++wrong;
                    if (title != QStringList{QStringLiteral("título %1-%2").arg(r).arg(i)})
                        ++wrong;
                    if (!list || list->isEmpty())
                        ++wrong;
                }
            }
            ++done;
        });
    }
    // Meanwhile, writes on this thread until every reader is through.
    int writes = 0, written = 0;
    while (done.load() < kReaders) {
        const QString& path = writerPhotos[writes % writerPhotos.size()];
        if (meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("write %1").arg(writes)}).ok()
            && meta::setOrientation(path, 1 + writes % 8).ok())
            ++written;
        ++writes;
    }
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(written, writes);
    EXPECT_GT(writes, 0);
    const QString last = writerPhotos[(writes - 1) % writerPhotos.size()];
    EXPECT_EQ(metadata_test::xmpValue(last, "Xmp.dc.title"), QStringLiteral("lang=\"x-default\" write %1").arg(writes - 1));
    EXPECT_EQ(metadata_test::xmpValue(last, "Xmp.tiff.Orientation"), QString::number(1 + (writes - 1) % 8));
}

} // namespace
