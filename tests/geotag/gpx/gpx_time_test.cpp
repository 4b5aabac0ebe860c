// GPX times and capture times on one clock: what reads as a time (as
// written, whatever its zone), what does not, and how fields carry.
#include "geotag/gpx/GpxTime.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using gpx::ClockFields;

namespace {

struct TimeCase {
    const char* text;
    std::optional<ClockFields> expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class GpxTimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(GpxTimeText, ReadsTheClockAsWrittenOrNothing)
{
    const TimeCase c = GetParam();
    const std::optional<qint64> seconds = gpx::parseGpxTime(QString::fromUtf8(c.text));
    ASSERT_EQ(seconds.has_value(), c.expected.has_value());
    if (seconds) {
        EXPECT_EQ(gpx::fieldsOf(*seconds), *c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GpxTimeText,
    ::testing::Values(TimeCase{"2018-03-14T10:22:33Z", ClockFields{2018, 3, 14, 10, 22, 33}},
                      // fractional seconds are dropped, never rounded into the next second
                      TimeCase{"2018-03-14T10:22:33.999Z", ClockFields{2018, 3, 14, 10, 22, 33}},
                      TimeCase{"  2018-03-14T10:22:33Z\r\n", ClockFields{2018, 3, 14, 10, 22, 33}},
                      TimeCase{"2018-03-14T10:22:33", ClockFields{2018, 3, 14, 10, 22, 33}},
                      // the hour and minute as written, whatever the offset
                      TimeCase{"2018-03-14T10:22:33+02:00", ClockFields{2018, 3, 14, 10, 22, 33}},
                      TimeCase{"2018-03-14T01:22:33+0200", ClockFields{2018, 3, 14, 1, 22, 33}},
                      TimeCase{"2018-12-31T23:30:00-01:00", ClockFields{2018, 12, 31, 23, 30, 0}},
                      TimeCase{"2018-03-14T10:22:33.5-05:30", ClockFields{2018, 3, 14, 10, 22, 33}},
                      // a zone that is no zone
                      TimeCase{"2018-03-14T10:22:33+2", std::nullopt}, TimeCase{"2018-03-14T10:22:33+02:60", std::nullopt},
                      TimeCase{"2018-03-14T10:22:33+02:00Z", std::nullopt},
                      TimeCase{"2016-02-29T12:00:00Z", ClockFields{2016, 2, 29, 12, 0, 0}},
                      TimeCase{"2018-02-29T12:00:00Z", std::nullopt}, TimeCase{"2018-03-14", std::nullopt},
                      TimeCase{"2018-03-14T25:00:00Z", std::nullopt}, TimeCase{"14/03/2018 10:22:33", std::nullopt},
                      TimeCase{"", std::nullopt}, TimeCase{"2018-03-14T10:22:33Zjunk", std::nullopt}));

TEST(GpxClock, FieldsAndSecondsRoundTripAcrossEpochAndYears)
{
    for (const ClockFields f : {ClockFields{1970, 1, 1, 0, 0, 0}, ClockFields{1969, 12, 31, 23, 59, 59},
                                ClockFields{2024, 2, 29, 23, 59, 59}, ClockFields{2099, 12, 31, 0, 0, 1}})
        EXPECT_EQ(gpx::fieldsOf(gpx::secondsOf(f)), f);
    // The next second after the last of a year is the first of the next one.
    EXPECT_EQ(gpx::fieldsOf(gpx::secondsOf(ClockFields{2023, 12, 31, 23, 59, 59}) + 1),
              (ClockFields{2024, 1, 1, 0, 0, 0}));
}

TEST(GpxClock, CaptureReadingKeepsItsFieldsAndMidnight)
{
    const QDateTime midnight(QDate(2018, 3, 15), QTime(0, 0, 0), Qt::UTC);
    EXPECT_EQ(gpx::fieldsOf(gpx::secondsOf(midnight)), (ClockFields{2018, 3, 15, 0, 0, 0}));
    EXPECT_EQ(gpx::listText(gpx::secondsOf(midnight)), QStringLiteral("15/03/2018 00:00:00"));
}

TEST(GpxClock, TimeKeyOrdersAsTime)
{
    EXPECT_EQ(gpx::timeKey(ClockFields{2018, 3, 14, 9, 5, 7}), 20180314090507);
    EXPECT_LT(gpx::timeKey(ClockFields{2018, 3, 31, 23, 59, 59}), gpx::timeKey(ClockFields{2018, 4, 1, 0, 0, 0}));
}

} // namespace
