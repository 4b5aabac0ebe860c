// The track index file: its one table exactly, its rows (times cut into
// columns after the hour correction, carried across days), bound values, the
// time index that lookups use, and a fresh file for every analysis.
#include "geotag/gpx/GpxTime.h"
#include "geotag/gpx/TrackIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The seconds come from parsing the time text, so a point with an empty time is stored with null
// time columns, as row 2 of the next test shows.
gpx::TrackPoint point(const char* lat, const char* lon, const char* ele, const char* time)
{
    gpx::TrackPoint p{QString::fromUtf8(lat), QString::fromUtf8(lon), QString::fromUtf8(ele), QString::fromUtf8(time), {}};
    p.seconds = gpx::parseGpxTime(p.time);
    return p;
}

// Every row as text: "Id|lat|lon|ele|anio|mes|dia|hora|minuto|segundo" with
// each value's SQLite type letter (i integer, t text, n null).
QStringList rowsOf(const QString& path, const char* sql = "SELECT * FROM GPX_Indexado ORDER BY Id")
{
    QStringList rows;
    sqlite3* db = nullptr;
    // The file is opened read-only so that the check cannot change what it inspects. A file that
    // will not open yields one marker row, which no expected list matches.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot open")};
    sqlite3_stmt* st = nullptr;
    // The prepare result is not checked; a statement that fails to prepare leaves `st` null, and
    // the loop then yields no rows.
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const int type = sqlite3_column_type(st, c);
            // Any other storage type, such as a real or a blob, is marked with '?', so it never
            // equals an expected row.
            const char letter = type == SQLITE_INTEGER ? 'i' : type == SQLITE_TEXT ? 't' : type == SQLITE_NULL ? 'n' : '?';
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            // A null column contributes no text, so "n" alone marks a null, while "t" alone marks
            // an empty text.
            values << QString::fromUtf8(text ? text : "") + QLatin1Char(letter);
        }
        rows << values.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

class TrackIndexFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // This relies on `dir` being declared first, so the folder exists when the path is formed; the
    // file is removed together with the folder.
    QString path = dir.filePath(QStringLiteral("QX_GPX_Index"));

    // An ASSERT failing inside this void helper returns only from the helper, and the calling test
    // then goes on to check the rows.
    void build(const QList<gpx::TrackPoint>& points, int hourCorrection)
    {
        gpx::TrackIndex index(path);
        ASSERT_TRUE(index.recreate()) << index.error().toStdString();
        ASSERT_TRUE(index.begin());
        for (const gpx::TrackPoint& p : points)
            ASSERT_TRUE(index.insert(p, hourCorrection)) << index.error().toStdString();
        ASSERT_TRUE(index.commit());
    }
};

TEST_F(TrackIndexFile, HoldsExactlyTheOneTable)
{
    // Even with no points, the file holds the table (whose stored SQL equals kCreateTable) and
    // exactly one index.
    build({}, 0);
    EXPECT_EQ(rowsOf(path, "SELECT sql FROM sqlite_master WHERE type = 'table'"),
              QStringList{QLatin1String(gpx::TrackIndex::kCreateTable) + QLatin1Char('t')});
    EXPECT_EQ(rowsOf(path, "SELECT name FROM sqlite_master WHERE type = 'index'"),
              QStringList{QStringLiteral("GPX_Indexado_Tiempo") + QLatin1Char('t')});
}

TEST_F(TrackIndexFile, RowsFollowTheFileAndCutTheTime)
{
    // An empty elevation is kept as empty text, while an empty time becomes six null columns.
    build({point("40.1", "-3.2", "650.5", "2018-03-14T09:05:07Z"), point("40.2", "-3.3", "", "")}, 0);
    EXPECT_EQ(rowsOf(path), (QStringList{
                                QStringLiteral("1i|40.1t|-3.2t|650.5t|2018i|3i|14i|9i|5i|7i"),
                                // a point without a time is indexed and never matches
                                QStringLiteral("2i|40.2t|-3.3t|t|n|n|n|n|n|n"),
                            }));
}

TEST_F(TrackIndexFile, RowsRunManyToAStatementAndTheRestAtTheCommitKeepTheirOrder)
{
    // Two full statements, then rows left for the commit; some without a
    // time, texts of several bytes a character.
    const int count = 2 * gpx::TrackIndex::kBatchRows + 3;
    QList<gpx::TrackPoint> points;
    QStringList expected;
    for (int i = 1; i <= count; ++i) {
        // Rows 3, 13, 23, … have no time.
        const bool timed = i % 10 != 3;
        // The minute is i/60 and the second is i%60; for example, i = 75 gives 10:01:15.
        const QString time = timed ? QStringLiteral("2018-03-14T10:%1:%2Z").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))
                                   : QString();
        // The elevation is empty on multiples of 7; otherwise it holds a multibyte "ñ" to check
        // that UTF-8 text is stored intact.
        const QString ele = i % 7 ? QStringLiteral("%1 m ñ").arg(i) : QString();
        // The lat equals the row number, so the rows read back in Id order also show that the file
        // order was kept.
        points.append(point(QByteArray::number(i), "-3", ele.toUtf8(), time.toUtf8()));
        expected << QStringLiteral("%1i|%1t|-3t|%2t|").arg(i).arg(ele)
                + (timed ? QStringLiteral("2018i|3i|14i|10i|%1i|%2i").arg(i / 60).arg(i % 60) : QStringLiteral("n|n|n|n|n|n"));
    }
    build(points, 0);
    EXPECT_EQ(rowsOf(path), expected);
}

struct Correction {
    const char* time;
    int hours;
    const char* row; // anio|mes|dia|hora|minuto|segundo
};

class HourCorrection : public TrackIndexFile, public ::testing::WithParamInterface<Correction> {};

TEST_P(HourCorrection, CarriesLikeAClock)
{
    const Correction c = GetParam();
    build({point("1", "2", "3", c.time)}, c.hours);
    const QStringList rows = rowsOf(path, "SELECT anio, mes, dia, hora, minuto, segundo FROM GPX_Indexado");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QString::fromUtf8(c.row));
}

// The correction carries across month and year, like a clock: 2018-03-01 00:10 with −1 becomes
// 2018-02-28 23:10, and 2018-12-31 23:30 with +1 becomes 2019-01-01 00:30.
INSTANTIATE_TEST_SUITE_P(
    Points, HourCorrection,
    ::testing::Values(Correction{"2018-03-14T09:15:00Z", 1, "2018i|3i|14i|10i|15i|0i"},
                      Correction{"2018-03-14T09:15:00Z", 0, "2018i|3i|14i|9i|15i|0i"},
                      Correction{"2018-03-14T23:30:00Z", 1, "2018i|3i|15i|0i|30i|0i"},
                      Correction{"2018-12-31T23:30:00Z", 1, "2019i|1i|1i|0i|30i|0i"},
                      Correction{"2018-03-01T00:10:00Z", -1, "2018i|2i|28i|23i|10i|0i"}));

TEST_F(TrackIndexFile, QuotesInValuesAreStoredAsTheyAre)
{
    // The quotes and the SQL text in these values must come back verbatim, and the second row must
    // still exist, which shows the values are bound rather than spliced into the statement.
    build({point("40.1'", "-3.2", "1'); DROP TABLE GPX_Indexado; --", "2018-03-14T09:05:07Z"),
           point("40.2", "-3.3", "5", "2018-03-14T09:05:08Z")},
          0);
    const QStringList rows = rowsOf(path, "SELECT lat, ele FROM GPX_Indexado ORDER BY Id");
    EXPECT_EQ(rows, (QStringList{QStringLiteral("40.1't|1'); DROP TABLE GPX_Indexado; --t"), QStringLiteral("40.2t|5t")}));
}

TEST_F(TrackIndexFile, LookupsUseTheTimeIndexAndTakeTheFirstPointOfTheFile)
{
    // 10:22:37 comes first in the file, 10:22:34 second.
    build({point("1", "1", "", "2018-03-14T10:22:37Z"), point("2", "2", "", "2018-03-14T10:22:34Z")}, 0);
    gpx::TrackIndex index(path);
    ASSERT_TRUE(index.open());
    const qint64 at = *gpx::parseGpxTime(u"2018-03-14T10:22:30Z");
    // The range 10:22:30–10:22:40 holds both points, and Id 1 is returned because it comes first
    // in the file, not because it is nearest. The range 10:22:30–10:22:33 holds neither.
    const auto first = index.firstBetween(at, at + 10);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(first->lat, QStringLiteral("1"));
    EXPECT_FALSE(index.firstBetween(at, at + 3));
    EXPECT_FALSE(index.failed());

    // The expression packs the time as yyyymmddhhmmss; for example, 2018-03-14 10:22:37 becomes
    // 20180314102237. The bounds 1 and 2 matter only for the plan. If the index cannot be used,
    // INDEXED BY makes the prepare fail, no rows come back, and the check below fails.
    const QStringList plan = rowsOf(
        path, "EXPLAIN QUERY PLAN SELECT Id, lat, lon FROM GPX_Indexado INDEXED BY GPX_Indexado_Tiempo WHERE "
              "(anio * 10000000000 + mes * 100000000 + dia * 1000000 + hora * 10000 + minuto * 100 + segundo) "
              "BETWEEN 1 AND 2 ORDER BY Id LIMIT 1");
    EXPECT_TRUE(plan.join(QLatin1Char(' ')).contains(QLatin1String("USING INDEX GPX_Indexado_Tiempo")))
        << plan.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TrackIndexFile, EveryAnalysisStartsFromAFreshFile)
{
    build({point("1", "1", "", "2018-03-14T10:22:37Z")}, 0);
    // The second build recreates the file, so only its single row remains.
    build({point("2", "2", "", "2018-03-14T10:22:38Z")}, 0);
    const QStringList rows = rowsOf(path, "SELECT Id, lat FROM GPX_Indexado");
    EXPECT_EQ(rows, QStringList{QStringLiteral("1i|2t")});
}

TEST_F(TrackIndexFile, AFolderThatCannotHoldItIsAFailureWithAReason)
{
    // The parent folders do not exist, so recreate must fail, record a non-empty reason, and make
    // later lookups return nothing.
    gpx::TrackIndex index(dir.filePath(QStringLiteral("missing/folder/QX_GPX_Index")));
    EXPECT_FALSE(index.recreate());
    EXPECT_TRUE(index.failed());
    EXPECT_FALSE(index.error().isEmpty());
    EXPECT_FALSE(index.firstBetween(0, 1));
}

TEST(TrackIndexPath, LivesInTheProgramsPrivateTemporaryFolder)
{
    // The path must lie under the system temporary folder and end in the fixed file name.
    const QString path = gpx::TrackIndex::defaultPath();
    EXPECT_TRUE(path.endsWith(QLatin1String("/QX_GPX_Index")));
    EXPECT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
}

} // namespace
