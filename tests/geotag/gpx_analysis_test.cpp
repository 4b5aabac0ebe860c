// One analysis from start to end: blocks of 500 rows and their log lines,
// results in photo order with their full paths, photos without a capture
// time, a stop half-way, and an index that cannot be made.
#include "geotag/gpx/GpxAnalysis.h"
#include "geotag/gpx/GpxTime.h"

#include <QTemporaryDir>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

QList<gpx::TrackPoint> pointsEverySecond(int count, const char* start = "2018-03-14T10:00:00Z")
{
    QList<gpx::TrackPoint> points;
    const qint64 first = *gpx::parseGpxTime(QString::fromUtf8(start));
    for (int i = 0; i < count; ++i) {
        gpx::TrackPoint p;
        p.lat = QString::number(40 + i / 100000.0, 'f', 6);
        p.lon = QString::number(-3 - i / 100000.0, 'f', 6);
        p.seconds = first + i;
        points.append(p);
    }
    return points;
}

int countOf(const QStringList& lines, const QString& line) { return int(lines.count(line)); }

struct Blocks {
    int points;
    int fullBlockLines;
};

class AnalysisBlocks : public ::testing::TestWithParam<Blocks> {};

TEST_P(AnalysisBlocks, LogOneLinePerFullBlockThenTheLast)
{
    QTemporaryDir dir;
    QStringList log;
    gpx::GpxAnalysis analysis(dir.filePath(QStringLiteral("QX_GPX_Index")), pointsEverySecond(GetParam().points), {},
                              {0, 5}, [&](const QString& line) { log << line; });
    analysis.runToEnd();
    EXPECT_EQ(analysis.phase(), gpx::GpxAnalysis::Phase::Done);
    EXPECT_EQ(analysis.pointsIndexed(), GetParam().points);
    EXPECT_EQ(countOf(log, QStringLiteral("GPX - Escribiendo Bloque de Datos SqLite3 500...")), GetParam().fullBlockLines);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("GPX - Escribiendo Bloque de Datos SqLite3 Final..."));
}

INSTANTIATE_TEST_SUITE_P(Tracks, AnalysisBlocks,
                         ::testing::Values(Blocks{1234, 2}, Blocks{500, 0}, Blocks{501, 1}, Blocks{1, 0}, Blocks{0, 0}));

TEST(Analysis, ResultsKeepPhotoOrderAndFullPaths)
{
    QTemporaryDir dir;
    const QList<gpx::PhotoToMatch> photos = {
        {QStringLiteral("/photos/b/IMG_2.JPG"), *gpx::parseGpxTime(u"2018-03-14T10:00:10")},
        {QStringLiteral("/photos/a/IMG_1.jpg"), std::nullopt}, // no capture time: never matches
        {QStringLiteral("/photos/a/IMG_3.jpg"), *gpx::parseGpxTime(u"2018-03-14T11:00:10")}, // outside the track
        {QStringLiteral("/photos/a/IMG_2.JPG"), *gpx::parseGpxTime(u"2018-03-14T10:00:20")},
    };
    QStringList log;
    gpx::GpxAnalysis analysis(dir.filePath(QStringLiteral("QX_GPX_Index")), pointsEverySecond(100), photos, {0, 5},
                              [&](const QString& line) { log << line; });
    const QList<gpx::MatchResult> results = analysis.runToEnd();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].path, QStringLiteral("/photos/b/IMG_2.JPG"));
    EXPECT_EQ(results[0].match.pointId, 11);
    EXPECT_EQ(results[0].match.state, gpx::MatchState::Exacta);
    EXPECT_EQ(results[1].path, QStringLiteral("/photos/a/IMG_2.JPG"));
    EXPECT_EQ(results[1].match.pointId, 21);
    EXPECT_EQ(countOf(log, QStringLiteral("LATLON: 40.000100 -3.000100")), 1);
}

TEST(Analysis, StepsStopAtTheirDeadlineAndGoOn)
{
    QTemporaryDir dir;
    gpx::GpxAnalysis analysis(dir.filePath(QStringLiteral("QX_GPX_Index")), pointsEverySecond(3000),
                              {{QStringLiteral("/p.jpg"), *gpx::parseGpxTime(u"2018-03-14T10:10:00")}}, {0, 5});
    ASSERT_TRUE(analysis.start());
    // An expired deadline still does one item per step.
    QList<gpx::MatchResult> found;
    EXPECT_EQ(analysis.step(QDeadlineTimer(0), &found), gpx::GpxAnalysis::Phase::Indexing);
    EXPECT_EQ(analysis.pointsIndexed(), 1);
    int steps = 1;
    while (analysis.step(QDeadlineTimer(0), &found) == gpx::GpxAnalysis::Phase::Indexing)
        ++steps;
    EXPECT_EQ(steps, 3000);
    while (analysis.phase() == gpx::GpxAnalysis::Phase::Matching)
        analysis.step(QDeadlineTimer(0), &found);
    EXPECT_EQ(analysis.phase(), gpx::GpxAnalysis::Phase::Done);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].match.pointId, 601);
}

TEST(Analysis, CancelKeepsTheRowsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QX_GPX_Index"));
    gpx::GpxAnalysis analysis(path, pointsEverySecond(2000), {}, {0, 5});
    ASSERT_TRUE(analysis.start());
    for (int i = 0; i < 700; ++i)
        analysis.step(QDeadlineTimer(0), nullptr);
    analysis.cancel();
    EXPECT_EQ(analysis.phase(), gpx::GpxAnalysis::Phase::Done);
    gpx::TrackIndex index(path);
    ASSERT_TRUE(index.open());
    ASSERT_TRUE(index.createTimeIndex()); // made only by a run that finishes
    const qint64 start = *gpx::parseGpxTime(u"2018-03-14T10:00:00Z");
    EXPECT_TRUE(index.firstBetween(start + 699, start + 699));
    EXPECT_FALSE(index.firstBetween(start + 700, start + 700));
}

TEST(Analysis, AnIndexThatCannotBeMadeFailsAtTheStart)
{
    QTemporaryDir dir;
    gpx::GpxAnalysis analysis(dir.filePath(QStringLiteral("no/such/folder/QX_GPX_Index")), pointsEverySecond(10), {},
                              {0, 5});
    EXPECT_FALSE(analysis.start());
    EXPECT_EQ(analysis.phase(), gpx::GpxAnalysis::Phase::Failed);
    EXPECT_EQ(analysis.failure(), gpx::GpxAnalysis::Failure::IndexNotCreated);
    EXPECT_FALSE(analysis.error().isEmpty());
}

} // namespace
