// The two batches one photo per step: result texts read as positions, photos
// in use passed over, a failure going on (apply) or stopping (delete), and
// only ".jpg"/".jpeg" photos losing their GPS data.
#include "geotag/gpx/GpsBatch.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QMutex>

#include <atomic>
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
                      Text{"abc -3.2", std::nullopt}, Text{"inf 1", std::nullopt}, Text{"1 -inf", std::nullopt},
                      Text{"0x28 1", std::nullopt}, Text{"90.5 0", std::nullopt}, Text{"0 180.5", std::nullopt},
                      Text{"-90 -180", std::make_pair(-90.0, -180.0)}));

class ApplyRun : public ::testing::TestWithParam<int> {};

TEST_P(ApplyRun, InUseIsSkippedFailuresGoOnNoPositionIsPassedOverInListOrder)
{
    QStringList written;
    QMutex lock;
    gpx::GpsApplyRun run(
        {{"/a.jpg", "1 2"}, {"/open.jpg", "3 4"}, {"/fails.jpg", "5 6"}, {"/blank.jpg", " "}, {"/c.jpg", "7.5 -8.25"}},
        [&](const QString& path, double lat, double lon) {
            const QMutexLocker locked(&lock);
            written << QStringLiteral("%1 %2 %3").arg(path).arg(lat).arg(lon);
            return path == QLatin1String("/fails.jpg") ? meta::WriteResult{meta::WriteStatus::RefusedReadOnly, {}}
                                                       : meta::WriteResult{};
        },
        [](const QString& path) { return path == QLatin1String("/open.jpg"); }, GetParam());
    using O = gpx::GpsApplyRun::Outcome;
    QList<O> outcomes;
    QList<int> indexes;
    while (!run.finished()) {
        const auto r = run.next();
        ASSERT_TRUE(r);
        outcomes << r->outcome;
        indexes << r->index;
        if (r->outcome == O::Failed) {
            EXPECT_EQ(r->write.status, meta::WriteStatus::RefusedReadOnly);
        }
    }
    EXPECT_EQ(outcomes, (QList<O>{O::Written, O::InUse, O::Failed, O::NoPosition, O::Written}));
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(run.position(), 5);
    // Passed over, failed and without a position alike: not written.
    EXPECT_EQ(run.writtenCount(), 2);
    EXPECT_EQ(run.failureCount(), 3);
    EXPECT_FALSE(run.next());
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("/a.jpg 1 2"), QStringLiteral("/c.jpg 7.5 -8.25"),
                                    QStringLiteral("/fails.jpg 5 6")}));
}

INSTANTIATE_TEST_SUITE_P(Parallel, ApplyRun, ::testing::Values(1, 3));

TEST(ApplyRunStop, StartsNoMoreWritesAndReportsThoseUnderWay)
{
    QList<gpx::GpsWrite> items;
    for (int i = 0; i < 20; ++i)
        items.append({QStringLiteral("/p%1.jpg").arg(i), QStringLiteral("1 2")});
    std::atomic<int> writes{0};
    gpx::GpsApplyRun run(items, [&](const QString&, double, double) { ++writes; return meta::WriteResult{}; }, {}, 4);
    ASSERT_TRUE(run.next());
    run.stop();
    int reported = 1;
    while (!run.finished())
        reported += run.next() ? 1 : 0;
    EXPECT_EQ(reported, writes.load());
    EXPECT_LT(writes.load(), 20);
}

// A link to a photo in another folder is left out and the run goes on; any
// other failure stops it.
TEST(DeleteRun, OnlyJpegFilesAndTheRunStopsAtAFailure)
{
    QStringList deleted;
    gpx::GpsDeleteRun run({"/a.jpg", "/b.png", "/c.JPEG", "/d.jpe", "/link.jpg", "/e.jpg", "/f.jpg"},
                          [&](const QString& path) {
                              deleted << path;
                              if (path == QLatin1String("/link.jpg"))
                                  return meta::WriteStatus::RefusedLink;
                              return path == QLatin1String("/e.jpg") ? meta::WriteStatus::RefusedReadOnly
                                                                     : meta::WriteStatus::Ok;
                          });
    using O = gpx::GpsDeleteRun::Outcome;
    EXPECT_EQ(run.step(), O::Deleted);
    EXPECT_EQ(run.step(), O::Skipped);
    EXPECT_EQ(run.step(), O::Deleted);
    EXPECT_EQ(run.step(), O::Skipped);
    EXPECT_EQ(run.step(), O::LeftOut);
    EXPECT_FALSE(run.finished());
    EXPECT_EQ(run.step(), O::Failed);
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.position(), 5);
    EXPECT_EQ(run.step(), O::Finished);
    EXPECT_EQ(deleted, (QStringList{"/a.jpg", "/c.JPEG", "/link.jpg", "/e.jpg"}));
}

} // namespace
