#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/SqlQuote.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

using testing_support::ScriptedDialogs;

namespace {

// Runs SQL on a file directly, bypassing the code under test.
void rawExec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// How many descriptors of this process are open on the file.
int openHandlesOn(const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == target)
            ++count;
    return count;
}

class SQLiteControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(QStringLiteral("test.db"));
        rawExec(db, "CREATE TABLE fotos (path TEXT, color TEXT, puntos TEXT);"
                    "INSERT INTO fotos VALUES ('/a.jpg', 'COLOR1', '3');"
                    "INSERT INTO fotos VALUES ('/b.jpg', NULL, '0');");
        ScriptedDialogs::instance().clear();
    }

    QStringList messages() const { return ScriptedDialogs::instance().texts(); }

    QTemporaryDir dir;
    QString db;
};

TEST_F(SQLiteControlTest, ExecRunsStatementsAndKeepsQuotedValuesAsTyped)
{
    const QString awkward = QStringLiteral("/fotos/O'Brien's day/x'; DROP TABLE fotos; --.jpg");
    EXPECT_TRUE(SQLiteControl::SQLite_Exec(
        db, QStringLiteral("INSERT INTO fotos (path, color) VALUES (%1, 'NEGRO')").arg(SqlText(awkward))));
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT path FROM fotos WHERE path=") + SqlText(awkward)),
              awkward);
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT COUNT(*) FROM fotos")), QStringLiteral("3"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SQLiteControlTest, ExecOnMissingFileReportsAndCreatesNothing)
{
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    EXPECT_FALSE(SQLiteControl::SQLite_Exec(missing, QStringLiteral("CREATE TABLE t (a)")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().at(0), QStringLiteral("Error BDD unable to open database file"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(SQLiteControlTest, ExecStopsAtFailingStatementAndKeepsEarlierOnes)
{
    EXPECT_FALSE(SQLiteControl::SQLite_Exec(
        db, QStringLiteral("UPDATE fotos SET color='COLOR5' WHERE path='/a.jpg'; UPDATE nada SET x='1'; "
                           "UPDATE fotos SET color='COLOR7' WHERE path='/b.jpg'")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().at(0), QStringLiteral("Error BDD no such table: nada"));
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT color FROM fotos WHERE path='/a.jpg'")),
              QStringLiteral("COLOR5"));
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT color FROM fotos WHERE path='/b.jpg'")),
              QString());
}

TEST_F(SQLiteControlTest, QueryGivesEmptyTextForNoRowAndForNull)
{
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT color FROM fotos WHERE path='/none.jpg'")),
              QString());
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT color FROM fotos WHERE path='/b.jpg'")),
              QString());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SQLiteControlTest, QueryRunsOnlyTheFirstStatement)
{
    EXPECT_EQ(SQLiteControl::SQLite_Query(
                  db, QStringLiteral("SELECT puntos FROM fotos WHERE path='/a.jpg'; SELECT 'second'")),
              QStringLiteral("3"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SQLiteControlTest, QueryReadsUtf8Texts)
{
    rawExec(db, "INSERT INTO fotos VALUES ('/ñ.jpg', 'Español – ü', '1')");
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT color FROM fotos WHERE path=")
                                                  + SqlText(QStringLiteral("/ñ.jpg"))),
              QStringLiteral("Español – ü"));
}

// Every way a query can fail yields "FALLO!" and three messages: the result code,
// what failed, the statement; the caller's second text stays as it was.
struct QueryFailure {
    const char* what;
    const char* statement;
    int code;          // SQLite's result code, shown first
    const char* label; // shown second
    bool corruptFile = false;
    bool lockedFile = false;
};

void PrintTo(const QueryFailure& c, std::ostream* os) { *os << c.what; }

class QueryFailureTest : public SQLiteControlTest, public ::testing::WithParamInterface<QueryFailure> {};

TEST_P(QueryFailureTest, ReportsAndYieldsFallo)
{
    const QueryFailure& c = GetParam();
    if (c.corruptFile) {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    sqlite3* locker = nullptr;
    if (c.lockedFile) {
        // Another connection in the middle of writing: readers are shut out.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &locker), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE; UPDATE fotos SET puntos='5'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    const QString statement = QString::fromUtf8(c.statement);

    QString second = QStringLiteral("untouched");
    EXPECT_EQ(SQLiteControl::SQLite_Query2(db, statement, &second), SQLiteControl::kFallo);
    EXPECT_EQ(second, QStringLiteral("untouched"));
    EXPECT_EQ(messages(), (QStringList{QString::number(c.code), QString::fromUtf8(c.label), statement}));

    ScriptedDialogs::instance().clear();
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, statement), SQLiteControl::kFallo);
    EXPECT_EQ(messages().size(), 3);

    if (locker) {
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(locker);
    }
    // Failed calls leave no connection behind. (SQLite keeps a closed connection's
    // descriptor while another connection of the process holds a lock, so this is
    // counted once the locker is gone.)
    EXPECT_EQ(openHandlesOn(db), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryFailureTest,
    ::testing::Values(
        QueryFailure{"missing_table", "SELECT a, b FROM nada", SQLITE_ERROR, "Error Preparando consulta"},
        QueryFailure{"missing_column", "SELECT nada, path FROM fotos", SQLITE_ERROR, "Error Preparando consulta"},
        QueryFailure{"syntax", "SELEC path FROM fotos", SQLITE_ERROR, "Error Preparando consulta"},
        // Prepares fine, fails while stepping: must not pass for "no row".
        QueryFailure{"step_error", "SELECT abs(-9223372036854775807 - 1), 'x'", SQLITE_ERROR,
                     "Error en la consulta:"},
        QueryFailure{"not_a_database", "SELECT path, color FROM fotos", SQLITE_NOTADB, "Error Preparando consulta",
                     true},
        QueryFailure{"busy", "SELECT path, color FROM fotos", SQLITE_BUSY, "Error Preparando consulta", false,
                     true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SQLiteControlTest, Query2ReadsTwoColumns)
{
    QString stars = QStringLiteral("old");
    EXPECT_EQ(SQLiteControl::SQLite_Query2(db, QStringLiteral("SELECT color, puntos FROM fotos WHERE path='/a.jpg'"),
                                           &stars),
              QStringLiteral("COLOR1"));
    EXPECT_EQ(stars, QStringLiteral("3"));

    // No row: both texts empty, no message.
    stars = QStringLiteral("old");
    EXPECT_EQ(SQLiteControl::SQLite_Query2(db, QStringLiteral("SELECT color, puntos FROM fotos WHERE path='/z'"),
                                           &stars),
              QString());
    EXPECT_EQ(stars, QString());
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(openHandlesOn(db), 0);
}

TEST_F(SQLiteControlTest, QueryPointsSQLiteTemporaryFilesAtOurFolder)
{
    SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT 1"));
    ASSERT_NE(sqlite3_temp_directory, nullptr);
    EXPECT_EQ(QString::fromUtf8(sqlite3_temp_directory), ProcesosImagen::GetWinTemp());
    EXPECT_EQ(SQLiteControl::GetWinTemp(), ProcesosImagen::GetWinTemp());
}

TEST_F(SQLiteControlTest, QueryOnMissingFileShowsPathAndStatementThenEndsWithCodeOne)
{
    const QString missing = dir.filePath(QStringLiteral("gone.db"));
    const QString statement = QStringLiteral("SELECT primera_ejecucion FROM configuracion");
    const std::string shown = "message: Error al leer de la base de datos, fichero no encontrado [^\n]*/gone\\.db\n"
                              "message: SELECT primera_ejecucion FROM configuracion\n";
    EXPECT_EXIT(
        {
            plat::setDialogHandler(plat::makePrintingDialogs());
            SQLiteControl::SQLite_Query(missing, statement);
        },
        ::testing::ExitedWithCode(1), shown);
    EXPECT_EXIT(
        {
            plat::setDialogHandler(plat::makePrintingDialogs());
            QString second;
            SQLiteControl::SQLite_Query2(missing, statement, &second);
        },
        ::testing::ExitedWithCode(1), shown);
    // A folder is not a database file either.
    EXPECT_EXIT(
        {
            plat::setDialogHandler(plat::makePrintingDialogs());
            SQLiteControl::SQLite_Query(dir.path(), statement);
        },
        ::testing::ExitedWithCode(1), "fichero no encontrado");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(SQLiteControlTest, InitOpensReadWriteConnectionForTheCaller)
{
    sqlite3* connection = SQLiteControl::Init_SQLite(db);
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(SQLiteControl::SQLite_Run(connection, QStringLiteral("UPDATE fotos SET puntos='4' WHERE path='/a.jpg'")));
    EXPECT_FALSE(SQLiteControl::SQLite_Run(connection, QStringLiteral("DELETE FROM nada")));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Error BDD no such table: nada")});
    // Still open and usable after a failed statement.
    EXPECT_TRUE(SQLiteControl::SQLite_Run(connection, QStringLiteral("UPDATE fotos SET puntos='5' WHERE path='/b.jpg'")));
    // A second connection may work on the same file meanwhile.
    EXPECT_TRUE(SQLiteControl::SQLite_Exec(db, QStringLiteral("UPDATE fotos SET color='COLOR2' WHERE path='/b.jpg'")));
    SQLiteControl::End_SQLite(connection);
    EXPECT_EQ(openHandlesOn(db), 0);
    EXPECT_EQ(SQLiteControl::SQLite_Query(db, QStringLiteral("SELECT puntos FROM fotos WHERE path='/a.jpg'")),
              QStringLiteral("4"));
}

TEST_F(SQLiteControlTest, InitOnMissingFileReportsAndGivesNull)
{
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    EXPECT_EQ(SQLiteControl::Init_SQLite(missing), nullptr);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Error BDD: unable to open database file")});
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
