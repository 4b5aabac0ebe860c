// One analysis from start to end: blocks of 500 rows and their log lines,
// results in photo order with their full paths, photos without a capture
// time, a stop half-way, and an index that cannot be made.
#include "geotag/gpx/GpxAnalysis.h"
#include "geotag/gpx/GpxReader.h"
#include "geotag/gpx/GpxTime.h"
#include "tests/geotag/geotag_support.h"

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
    const qint64 start = *gpx::parseGpxTime(u"2018-03-14T10:00:00Z");
    EXPECT_TRUE(index.firstBetween(start + 699, start + 699));
    EXPECT_FALSE(index.firstBetween(start + 700, start + 700));
}

// A track point written in some zone against a photo whose camera shows
// that clock: the hour and minute count as written.
struct Zoned {
    const char* name;
    const char* pointTime;   // as in the GPX file
    const char* capture;     // the photo's clock
    int hourCorrection;
    std::optional<gpx::MatchState> expected;
};

void PrintTo(const Zoned& z, std::ostream* os) { *os << z.name; }

class ZonedTrack : public ::testing::TestWithParam<Zoned> {};

TEST_P(ZonedTrack, MatchesThePhotoAtTheTimeAsWritten)
{
    const Zoned z = GetParam();
    const gpx::GpxData track = gpx::readGpxBytes(
        geotag_testing::gpx11({{{"40.5", "-3.5", "", QString::fromUtf8(z.pointTime)}}}));
    ASSERT_TRUE(track.ok);
    QTemporaryDir dir;
    gpx::GpxAnalysis analysis(dir.filePath(QStringLiteral("QX_GPX_Index")), track.points,
                              {{QStringLiteral("/p.jpg"), *gpx::parseGpxTime(QString::fromUtf8(z.capture))}},
                              {z.hourCorrection, 5});
    const QList<gpx::MatchResult> results = analysis.runToEnd();
    ASSERT_EQ(analysis.phase(), gpx::GpxAnalysis::Phase::Done);
    ASSERT_EQ(results.size(), z.expected ? 1 : 0);
    if (z.expected) {
        EXPECT_EQ(results[0].match.state, *z.expected);
        EXPECT_EQ(results[0].match.lat, QStringLiteral("40.5"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ZonedTrack,
    ::testing::Values(
        Zoned{"plusTwo", "2018-03-14T10:22:33+02:00", "2018-03-14T10:22:33", 0, gpx::MatchState::Exacta},
        Zoned{"minusFive", "2018-03-14T10:22:30-05:00", "2018-03-14T10:22:33", 0, gpx::MatchState::Aproximada},
        Zoned{"utc", "2018-03-14T10:22:33Z", "2018-03-14T10:22:33", 0, gpx::MatchState::Exacta},
        Zoned{"noZone", "2018-03-14T10:22:33", "2018-03-14T10:22:33", 0, gpx::MatchState::Exacta},
        // not the UTC reading of the offset time: 08:22:33 finds nothing
        Zoned{"plusTwoNotUtc", "2018-03-14T10:22:33+02:00", "2018-03-14T08:22:33", 0, std::nullopt},
        // the hour correction still carries across midnight
        Zoned{"plusOneAcrossMidnight", "2018-03-14T23:30:00+02:00", "2018-03-15T00:30:00", 1,
              gpx::MatchState::Exacta},
        Zoned{"utcPlusOne", "2018-03-14T09:22:33Z", "2018-03-14T10:22:33", 1, gpx::MatchState::Exacta}),
    [](const ::testing::TestParamInfo<Zoned>& info) { return std::string(info.param.name); });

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
