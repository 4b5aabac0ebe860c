// Matching a capture time to the track: exact second first, then the
// photo's minute, the next minute and the previous minute within the
// tolerance (inclusive), the first point of the file winning inside a
// window; windows and the hour correction carry across hours, days and years.
#include "geotag/gpx/GpxTime.h"
#include "geotag/gpx/TimeMatching.h"
#include "geotag/gpx/TrackIndex.h"

#include <QTemporaryDir>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>

using gpx::MatchState;

namespace {

// Dereferences the parsed time without a check, so every text passed here must parse; the cases
// rely on a photo text without "Z" and a track text with it landing on the same second count,
// since "exactSecond" expects an exact match between them.
qint64 at(const char* isoTime) { return *gpx::parseGpxTime(QString::fromUtf8(isoTime)); }

struct MatchCase {
    const char* name;
    // Each entry becomes one inserted point, and the insert order gives the ids 1, 2, … that
    // `expectedId` refers to.
    QList<const char*> points; // times, in file order (Id 1, 2, ...)
    const char* photo;         // the camera's clock, as an ISO text
    int tolerance;
    int hourCorrection;
    // The test stores each point with lat equal to its id and lon equal to minus its id, so the
    // returned coordinates also show which point was chosen.
    int expectedId; // 0: no match
    MatchState expectedState = MatchState::Aproximada;
};

// gtest prints a parameter with this overload, so failure messages and test names show only the
// case name, not the whole struct.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, FindsTheRightPointOrNone)
{
    const MatchCase c = GetParam();
    QTemporaryDir dir;
    // Each case builds its own index in a fresh temporary folder in the order recreate, begin,
    // insert each point, commit; the lookup runs only after the commit.
    gpx::TrackIndex index(dir.filePath(QStringLiteral("QX_GPX_Index")));
    ASSERT_TRUE(index.recreate());
    ASSERT_TRUE(index.begin());
    int n = 0;
    for (const char* time : c.points) {
        ++n;
        // Elevation is left empty, and the seconds are filled in from the time text afterwards.
        gpx::TrackPoint p{QString::number(n), QString::number(-n), QString(), QString::fromUtf8(time), {}};
        p.seconds = gpx::parseGpxTime(p.time);
        // The hour correction is applied to the track points as they are stored, not to the photo
        // time. In "plusOneHour", for example, the point at 09:15:00 is stored as 10:15:00 and so
        // matches the 10:15:00 photo exactly.
        ASSERT_TRUE(index.insert(p, c.hourCorrection));
    }
    ASSERT_TRUE(index.commit());

    const auto match = gpx::matchCapture(index, at(c.photo), c.tolerance);
    // Checked on every path, including an expected miss, so that a failed query cannot pass for
    // "no match".
    EXPECT_FALSE(index.failed()) << index.error().toStdString();
    if (c.expectedId == 0) {
        EXPECT_FALSE(match) << "matched point " << (match ? match->pointId : 0);
        return;
    }
    ASSERT_TRUE(match);
    EXPECT_EQ(match->pointId, c.expectedId);
    EXPECT_EQ(match->state, c.expectedState);
    EXPECT_EQ(match->lat, QString::number(c.expectedId));
    EXPECT_EQ(match->lon, QString::number(-c.expectedId));
}

// Worked edges: with tolerance 5, a photo at 10:22:58 reaches 10:23:03 in the next minute but not
// 10:23:04. A photo at 10:22:05 stops at 10:22:00, still inside its own minute, so 10:21:59 in the
// previous minute is never searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        MatchCase{"exactSecond", {"2018-03-14T10:22:33Z"}, "2018-03-14T10:22:33", 5, 0, 1, MatchState::Exacta},
        MatchCase{"fiveAfter", {"2018-03-14T10:22:38Z"}, "2018-03-14T10:22:33", 5, 0, 1},
        MatchCase{"sixAfter", {"2018-03-14T10:22:39Z"}, "2018-03-14T10:22:33", 5, 0, 0},
        MatchCase{"fiveBefore", {"2018-03-14T10:22:28Z"}, "2018-03-14T10:22:33", 5, 0, 1},
        MatchCase{"sixBefore", {"2018-03-14T10:22:27Z"}, "2018-03-14T10:22:33", 5, 0, 0},
        MatchCase{"nextMinuteReached", {"2018-03-14T10:23:03Z"}, "2018-03-14T10:22:58", 5, 0, 1},
        MatchCase{"nextMinuteTooFar", {"2018-03-14T10:23:04Z"}, "2018-03-14T10:22:58", 5, 0, 0},
        MatchCase{"previousMinuteReached", {"2018-03-14T10:21:57Z"}, "2018-03-14T10:22:02", 5, 0, 1},
        MatchCase{"previousMinuteTooFar", {"2018-03-14T10:21:56Z"}, "2018-03-14T10:22:02", 5, 0, 0},
        MatchCase{"sameMinuteFromItsStart", {"2018-03-14T10:22:00Z"}, "2018-03-14T10:22:05", 5, 0, 1},
        MatchCase{"noPreviousMinuteAtTolerance", {"2018-03-14T10:21:59Z"}, "2018-03-14T10:22:05", 5, 0, 0},
        MatchCase{"tenInclusiveAfter", {"2018-03-14T10:22:40Z"}, "2018-03-14T10:22:30", 10, 0, 1},
        MatchCase{"tenJustOutsideAfter", {"2018-03-14T10:22:41Z"}, "2018-03-14T10:22:30", 10, 0, 0},
        MatchCase{"tenInclusiveBefore", {"2018-03-14T10:22:20Z"}, "2018-03-14T10:22:30", 10, 0, 1},
        MatchCase{"tenJustOutsideBefore", {"2018-03-14T10:22:19Z"}, "2018-03-14T10:22:30", 10, 0, 0},
        MatchCase{"twentyNineReachesTheMinutesEnd", {"2018-03-14T10:22:59Z"}, "2018-03-14T10:22:30", 29, 0, 1},
        // In file order 10:22:37 then 10:22:34: the first of the file wins, not the nearest.
        MatchCase{"firstOfTheFileWins", {"2018-03-14T10:22:37Z", "2018-03-14T10:22:34Z"}, "2018-03-14T10:22:33", 5, 0, 1},
        MatchCase{"exactBeatsAnEarlierNearOne", {"2018-03-14T10:22:35Z", "2018-03-14T10:22:33Z"}, "2018-03-14T10:22:33",
                  5, 0, 2, MatchState::Exacta},
        MatchCase{"ownMinuteBeatsTheNext", {"2018-03-14T10:23:01Z", "2018-03-14T10:22:55Z"}, "2018-03-14T10:22:58", 5,
                  0, 2},
        MatchCase{"ownMinuteBeatsThePrevious", {"2018-03-14T10:21:59Z", "2018-03-14T10:22:04Z"}, "2018-03-14T10:22:01",
                  5, 0, 2},
        MatchCase{"acrossMidnightBackwards", {"2018-03-14T23:59:58Z"}, "2018-03-15T00:00:02", 5, 0, 1},
        MatchCase{"acrossMidnightForwards", {"2018-03-15T00:00:02Z"}, "2018-03-14T23:59:58", 5, 0, 1},
        MatchCase{"acrossTheYear", {"2018-12-31T23:59:59Z"}, "2019-01-01T00:00:03", 5, 0, 1},
        MatchCase{"plusOneHourIntoTheNextDay", {"2018-03-14T23:30:00Z"}, "2018-03-15T00:30:00", 5, 1, 1,
                  MatchState::Exacta},
        MatchCase{"plusOneHourNotTheSameDay", {"2018-03-14T23:30:00Z"}, "2018-03-14T00:30:00", 29, 1, 0},
        MatchCase{"minusOneHourIntoThePreviousDay", {"2018-03-15T00:10:00Z"}, "2018-03-14T23:10:00", 5, -1, 1,
                  MatchState::Exacta},
        MatchCase{"plusOneHour", {"2018-03-14T09:15:00Z"}, "2018-03-14T10:15:00", 5, 1, 1, MatchState::Exacta},
        MatchCase{"originalHour", {"2018-03-14T09:15:00Z"}, "2018-03-14T10:15:00", 29, 0, 0},
        MatchCase{"midnightPhoto", {"2018-03-15T00:00:00Z"}, "2018-03-15T00:00:00", 5, 0, 1, MatchState::Exacta},
        MatchCase{"otherDaySameClock", {"2018-03-13T10:22:33Z"}, "2018-03-14T10:22:33", 29, 0, 0}));

struct WindowCase {
    const char* photo;
    int tolerance;
    // The exact window is built by the test itself, so this list holds only the approximate
    // windows, in the order they are tried.
    QList<std::pair<const char*, const char*>> windows; // after the exact one
};

class Windows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Windows, InTheirOrder)
{
    const WindowCase c = GetParam();
    const qint64 photo = at(c.photo);
    // The exact window spans a single second, from the photo time to the photo time.
    QList<gpx::LookupWindow> expected{{photo, photo, MatchState::Exacta}};
    for (const auto& [from, to] : c.windows)
        expected.append({at(from), at(to), MatchState::Aproximada});
    // The whole list is compared, so both the bounds and the order of the windows must match.
    EXPECT_EQ(gpx::lookupWindows(photo, c.tolerance), expected);
}

// At 10:22:58 with tolerance 5, the own-minute window ends at 10:22:59, and the next minute adds
// 10:23:00–10:23:03. At 23:59:59 with tolerance 29, the next minute crosses into the following
// day, giving 00:00:00–00:00:28.
INSTANTIATE_TEST_SUITE_P(
    Cases, Windows,
    ::testing::Values(
        WindowCase{"2018-03-14T10:22:58", 5, {{"2018-03-14T10:22:53", "2018-03-14T10:22:59"}, {"2018-03-14T10:23:00", "2018-03-14T10:23:03"}}},
        WindowCase{"2018-03-14T10:22:02", 5, {{"2018-03-14T10:22:00", "2018-03-14T10:22:07"}, {"2018-03-14T10:21:57", "2018-03-14T10:21:59"}}},
        WindowCase{"2018-03-14T10:22:05", 5, {{"2018-03-14T10:22:00", "2018-03-14T10:22:10"}}},
        WindowCase{"2018-03-14T23:59:59", 29, {{"2018-03-14T23:59:30", "2018-03-14T23:59:59"}, {"2018-03-15T00:00:00", "2018-03-15T00:00:28"}}}));

// List positions 0 to 3 give tolerances 5, 10, 20 and 29, and positions 0 to 2 give hour
// corrections −1, 0 and +1. A position of −1 falls back to tolerance 29 and to no correction.
TEST(MatchingChoices, ListEntriesGiveToleranceAndCorrection)
{
    EXPECT_EQ(gpx::toleranceOfChoice(0), 5);
    EXPECT_EQ(gpx::toleranceOfChoice(1), 10);
    EXPECT_EQ(gpx::toleranceOfChoice(2), 20);
    EXPECT_EQ(gpx::toleranceOfChoice(3), 29);
    EXPECT_EQ(gpx::toleranceOfChoice(-1), 29);
    EXPECT_EQ(gpx::hourCorrectionOfChoice(0), -1);
    EXPECT_EQ(gpx::hourCorrectionOfChoice(1), 0);
    EXPECT_EQ(gpx::hourCorrectionOfChoice(2), 1);
    EXPECT_EQ(gpx::hourCorrectionOfChoice(-1), 0);
}

} // namespace
