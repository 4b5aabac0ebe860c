// The two batches one photo per step: result texts read as positions, photos
// in use passed over, a failure going on (apply) or stopping (delete), and
// only ".jpg"/".jpeg" photos losing their GPS data.
#include "geotag/gpx/GpsBatch.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Text {
    const char* text;
    std::optional<std::pair<double, double>> expected;
};

class PositionText : public ::testing::TestWithParam<Text> {};

TEST_P(PositionText, TwoNumbersWithAPoint)
{
    EXPECT_EQ(gpx::positionOfText(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PositionText,
    ::testing::Values(Text{"40.4167754 -3.7037902", std::make_pair(40.4167754, -3.7037902)},
                      Text{"-33.8688 151.2093", std::make_pair(-33.8688, 151.2093)}, Text{"0 0", std::make_pair(0.0, 0.0)},
                      Text{"40,41 -3,70", std::nullopt}, Text{"40.41", std::nullopt}, Text{" ", std::nullopt},
                      Text{"", std::nullopt}, Text{"40.1 -3.2 7", std::nullopt}, Text{"nan 1", std::nullopt},
                      Text{"abc -3.2", std::nullopt}));

TEST(ApplyRun, InUseIsSkippedFailuresGoOnNoPositionIsPassedOver)
{
    QStringList written;
    gpx::GpsApplyRun run(
        {{"/a.jpg", "1 2"}, {"/open.jpg", "3 4"}, {"/fails.jpg", "5 6"}, {"/blank.jpg", " "}, {"/c.jpg", "7.5 -8.25"}},
        [&](const QString& path, double lat, double lon) {
            written << QStringLiteral("%1 %2 %3").arg(path).arg(lat).arg(lon);
            return path != QLatin1String("/fails.jpg");
        },
        [](const QString& path) { return path == QLatin1String("/open.jpg"); });
    using O = gpx::GpsApplyRun::Outcome;
    EXPECT_EQ(run.step(), O::Written);
    EXPECT_EQ(run.step(), O::InUse);
    EXPECT_EQ(run.step(), O::Failed);
    EXPECT_EQ(run.step(), O::NoPosition);
    EXPECT_EQ(run.position(), 4);
    EXPECT_EQ(run.step(), O::Written);
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.step(), O::Finished);
    EXPECT_EQ(written, (QStringList{QStringLiteral("/a.jpg 1 2"), QStringLiteral("/fails.jpg 5 6"),
                                    QStringLiteral("/c.jpg 7.5 -8.25")}));
}

TEST(DeleteRun, OnlyJpegFilesAndTheRunStopsAtAFailure)
{
    QStringList deleted;
    gpx::GpsDeleteRun run({"/a.jpg", "/b.png", "/c.JPEG", "/d.jpe", "/e.jpg", "/f.jpg"}, [&](const QString& path) {
        deleted << path;
        return path != QLatin1String("/e.jpg");
    });
    using O = gpx::GpsDeleteRun::Outcome;
    EXPECT_EQ(run.step(), O::Deleted);
    EXPECT_EQ(run.step(), O::Skipped);
    EXPECT_EQ(run.step(), O::Deleted);
    EXPECT_EQ(run.step(), O::Skipped);
    EXPECT_EQ(run.step(), O::Failed);
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.position(), 4);
    EXPECT_EQ(run.step(), O::Finished);
    EXPECT_EQ(deleted, (QStringList{"/a.jpg", "/c.JPEG", "/e.jpg"}));
}

} // namespace
