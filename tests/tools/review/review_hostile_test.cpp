// The review window's readers fed files that are not what their names say: a
// huge sparse file, a link to a named pipe, an empty file, a photo cut short,
// stray bytes or garbage in its picture data, a frame claiming 40000x40000,
// and a camera RAW cut short. Each is refused (the window says the photo
// cannot be shown) or shown for what it holds, and every read returns.
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"
#include "tests/support/raw_factory.h"
#include "tests/support/wait_until.h"
#include "tools/review/ReviewDecoder.h"
#include "tools/review/ReviewFrame.h"
#include "tools/review/ReviewPreloader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <new>

namespace {

using testing_support::OddFile;

TEST(ReviewHostileFiles, EachOddFileIsRefusedOrShownForWhatItHolds)
{
    review::ReviewFrame frame;
    review::DecodedPhoto full;
    testing_support::readEachOddFile(
        {"x.jpg", "x.tif", "x.psd", "x.nef", "x.png"}, testing_support::jpegWithHead(),
        [&](const QString& path) {
            frame = review::loadReviewFrame(path, QSize(1920, 1080));
            full = review::decodeForReview(path, QSize(40000, 40000)); // a zoom asks for every pixel
        },
        [&](OddFile kind) {
            // A damaged photo shows what the decoder makes of it (the upper
            // part of one cut short), as it always has.
            if (testing_support::decodesDamaged(kind)) {
                EXPECT_TRUE(frame.photo.ok());
            } else {
                EXPECT_FALSE(frame.photo.ok());
                EXPECT_FALSE(full.ok());
            }
        });
}

TEST(ReviewHostileFiles, ACameraRawCutShortShowsItsPreviewOrNothingNeverABlackFrame)
{
    using testing_support::RawSensor;
    QImage preview(160, 120, QImage::Format_RGB32);
    preview.fill(Qt::red);
    for (const RawSensor sensor : {RawSensor::LosslessTiles, RawSensor::Black}) {
        const QByteArray whole = testing_support::dngWithPreview(preview, 1, sensor);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("IMG_0001.dng"));
        if (sensor == RawSensor::LosslessTiles) {
            // Whole, its grey sensor data is developed.
            ASSERT_TRUE(testing_support::writeBytes(path, whole));
            const review::DecodedPhoto developed = review::decodeForReview(path, QSize(1920, 1080));
            ASSERT_TRUE(developed.ok());
            EXPECT_EQ(developed.image.size(), QSize(128, 128));
            EXPECT_GT(qGray(developed.image.pixel(64, 100)), 60);
        }
        // Cut where the sensor data starts, within its first tile (or rows)
        // and within the last.
        const qsizetype sensorAt = sensor == RawSensor::LosslessTiles ? whole.indexOf(QByteArray("\xFF\xD8\xFF\xC3", 4))
                                                                      : whole.size() - 256 * 256 * 2;
        ASSERT_GT(sensorAt, 0);
        for (const qsizetype cut : {sensorAt, sensorAt + 1000, whole.size() - 100}) {
            SCOPED_TRACE(testing::Message() << "sensor " << int(sensor) << ", cut at " << cut << " of " << whole.size());
            ASSERT_TRUE(testing_support::writeBytes(path, whole.left(cut)));
            const review::DecodedPhoto shown = review::decodeForReview(path, QSize(1920, 1080));
            ASSERT_TRUE(shown.ok());
            // The camera's preview: red, never the black of missing sensor data.
            EXPECT_EQ(shown.image.size(), QSize(160, 120));
            const QColor middle = shown.image.pixelColor(80, 100);
            EXPECT_GT(middle.red(), 200);
            EXPECT_LT(middle.green(), 60);
        }
    }
}

TEST(ReviewHostileFiles, AReaderThatThrowsMakesAPhotoThatCannotBeShown)
{
    review::ReviewPreloader preloader;
    preloader.setLoader([](const QString& path, QSize box) -> review::ReviewFrame {
        if (path == QLatin1String("/bad.jpg"))
            throw std::bad_alloc();
        review::ReviewFrame frame;
        frame.path = path;
        frame.box = box;
        frame.photo.image = QImage(4, 4, QImage::Format_RGB32);
        return frame;
    });
    QStringList ready;
    QObject::connect(&preloader, &review::ReviewPreloader::frameReady, [&](const QString& path) { ready << path; });
    const QSize box(800, 600);
    EXPECT_EQ(preloader.frame(QStringLiteral("/bad.jpg"), box), nullptr);
    EXPECT_EQ(preloader.frame(QStringLiteral("/good.jpg"), box), nullptr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return ready.size() == 2; }));
    const review::ReviewFrame* bad = preloader.frame(QStringLiteral("/bad.jpg"), box);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->photo.ok());
    const review::ReviewFrame* good = preloader.frame(QStringLiteral("/good.jpg"), box);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->photo.ok());
}

} // namespace
