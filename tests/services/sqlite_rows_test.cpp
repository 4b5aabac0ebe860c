// The shared connection helper: it never creates a database, hands out rows
// with their texts, and a transaction that gives up leaves nothing behind.
#include "services/SQLiteRows.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using sqlite_rows::Database;

namespace {

class SQLiteRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("rows.db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE);"
                               "INSERT INTO t VALUES (7, 'añejo ''x''');"
                               "INSERT INTO t VALUES (40, NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    QStringList names()
    {
        QStringList out;
        Database db(file, Database::Access::ReadOnly);
        EXPECT_TRUE(db.forEachRow(QStringLiteral("SELECT name FROM t ORDER BY id"),
                                  [&](const sqlite_rows::Row& row) { out << row.text(0); }));
        return out;
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(SQLiteRowsTest, AMissingFileIsNeverCreated)
{
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    for (const auto access : {Database::Access::ReadOnly, Database::Access::ReadWrite}) {
        Database db(missing, access);
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.error().isEmpty());
        EXPECT_FALSE(db.exec(QStringLiteral("CREATE TABLE x (a)")));
        EXPECT_FALSE(db.forEachRow(QStringLiteral("SELECT 1"), [](const sqlite_rows::Row&) { FAIL(); }));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(SQLiteRowsTest, RowsComeInOrderWithTheirTexts)
{
    Database db(file, Database::Access::ReadOnly);
    ASSERT_TRUE(db.isOpen());
    QList<std::pair<qint64, QString>> rows;
    EXPECT_TRUE(db.forEachRow(QStringLiteral("SELECT id, name FROM t ORDER BY id"),
                              [&](const sqlite_rows::Row& row) { rows.append({row.integer(0), row.text(1)}); }));
    EXPECT_EQ(rows, (QList<std::pair<qint64, QString>>{{7, QStringLiteral("añejo 'x'")}, {40, QString()}}));

    QString value = QStringLiteral("left over");
    EXPECT_TRUE(db.firstText(QStringLiteral("SELECT name FROM t WHERE id = 99"), &value));
    EXPECT_TRUE(value.isEmpty()); // no row
    EXPECT_TRUE(db.compiles(QStringLiteral("SELECT id, name FROM t")));
    EXPECT_FALSE(db.compiles(QStringLiteral("SELECT colour FROM t")));
    EXPECT_TRUE(db.error().contains(QStringLiteral("colour")));
    EXPECT_FALSE(db.firstText(QStringLiteral("SELECT * FROM nowhere"), &value));
    EXPECT_TRUE(db.error().contains(QStringLiteral("nowhere")));
}

TEST_F(SQLiteRowsTest, ReadOnlyRefusesChangesAndSaysWhichStatement)
{
    Database db(file, Database::Access::ReadOnly);
    const QString statement = QStringLiteral("DELETE FROM t");
    EXPECT_FALSE(db.exec(statement));
    EXPECT_TRUE(db.error().endsWith(QStringLiteral(" [DELETE FROM t]"))) << db.error().toStdString();
    EXPECT_EQ(names().size(), 2);
}

TEST_F(SQLiteRowsTest, ATransactionThatGivesUpOrFailsLeavesNothingAndTellsTheFirstFailure)
{
    Database db(file, Database::Access::ReadWrite);
    // A statement fails half-way: the earlier change goes too.
    EXPECT_FALSE(db.inTransaction([&] {
        return db.exec(QStringLiteral("UPDATE t SET name = 'b' WHERE id = 7"))
            && db.exec(QStringLiteral("INSERT INTO t (name) VALUES ('b')")); // not unique
    }));
    EXPECT_TRUE(db.error().contains(QStringLiteral("UNIQUE"))) << db.error().toStdString();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("añejo 'x'"), QString()}));

    // The work gives up by itself.
    EXPECT_FALSE(db.inTransaction([&] { return db.exec(QStringLiteral("DELETE FROM t")) && false; }));
    EXPECT_EQ(names().size(), 2);

    // And a whole run is kept; the connection is usable after the failures.
    EXPECT_TRUE(db.inTransaction([&] {
        return db.exec(QStringLiteral("UPDATE t SET name = 'c' WHERE id = 40"))
            && db.exec(QStringLiteral("INSERT INTO t (name) VALUES ('d')"));
    }));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("añejo 'x'"), QStringLiteral("c"), QStringLiteral("d")}));
}

} // namespace
