// Another program reading or writing a database (a backup, a sync tool)
// holds its lock for a moment: every way the program reaches SQLite waits
// for it instead of failing with "database is locked".
#include "services/CatalogueService.h"
#include "services/SQLiteControl.h"
#include "services/SQLiteRows.h"
#include "services/SettingsStore.h"
#include "tests/support/catalogue_builder.h"
#include "tests/support/scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using testing_support::ScriptedDialogs;

namespace {

// How long the other connection keeps its lock. Each way must take at least this long, which shows
// it waited.
constexpr int kHeldMs = 200;

// One way of reaching SQLite. name becomes the test name, and run does one read or write on the
// file and returns whether it got the expected result.
struct Way {
    const char* name;
    std::function<bool(const QString& file)> run;
};

// Lets gtest print a way by its name.
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

// The one photo row the catalogue is built with. The label and marks ways look for it.
const QString kPhoto = QStringLiteral("/shoot/a.jpg");

// Holds an exclusive lock on the file from another connection and thread
// for kHeldMs, then writes and lets go.
class LockHolder {
public:
    // Returns only once the other thread holds its exclusive transaction, so any work the caller
    // does next meets the lock.
    explicit LockHolder(const QString& file)
    {
        thread_ = std::thread([this, name = QFile::encodeName(file)] {
            sqlite3* db = nullptr;
            sqlite3_open(name.constData(), &db);
            // BEGIN EXCLUSIVE takes the lock at once, and the UPDATE makes the transaction a real
            // write. ok_ is false if either statement failed.
            ok_ = sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE InfoIndexado SET Modificacion='1'", nullptr, nullptr, nullptr)
                == SQLITE_OK;
            // Set even when the statements failed, so the constructor's wait always ends.
            locked_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kHeldMs));
            // The "&& ok_" keeps an earlier failure from being hidden by a successful COMMIT.
            ok_ = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok_;
            sqlite3_close(db);
        });
        // Spins until the other thread has taken the lock.
        while (!locked_)
            std::this_thread::yield();
    }
    // Joining waits for the commit and close, so the lock is gone once the holder is destroyed.
    ~LockHolder() { thread_.join(); }
    bool ok() const { return ok_; }

private:
    // Atomic because these are written on the other thread and read on this one.
    std::atomic<bool> locked_ = false;
    std::atomic<bool> ok_ = false;
    std::thread thread_;
};

class BusyDatabase : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("QXFileList-3"));
        // A catalogue that also holds a settings row, so that every way has its tables.
        ASSERT_TRUE(testing_support::buildCatalogue(file, {{kPhoto, 10, QStringLiteral("NEGRO"), 0, 0}}));
        // The configuracion table gives the settings ways their display_size row, stored as '2'.
        ASSERT_TRUE(testing_support::execOn(file, QStringLiteral(
            "CREATE TABLE configuracion (display_size TEXT); INSERT INTO configuracion VALUES ('2')")));
        // Cleared so that any dialog shown during the run counts against this way.
        ScriptedDialogs::instance().clear();
    }
    QTemporaryDir dir;
    QString file;
};

TEST_P(BusyDatabase, WaitsForTheOtherConnection)
{
    // The clock starts before the lock is taken, so the elapsed time includes any wait.
    const auto started = std::chrono::steady_clock::now();
    bool done = false;
    {
        // The inner scope ends with the holder's join, so the checks below see the lock released.
        LockHolder other(file);
        done = GetParam().run(file);
        EXPECT_TRUE(other.ok());
    }
    EXPECT_TRUE(done);
    // It really met the lock (and waited), rather than running before it.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kHeldMs));
    // On failure the message lists the dialog texts that were shown.
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty()) << ScriptedDialogs::instance().texts().join(' ').toStdString();
}

// The ways' expected values come from SetUp: Size '10' for the photo and display_size 2.
const Way kWays[] = {
    {"StatementHelperExec",
     [](const QString& f) { return SQLiteControl::SQLite_Exec(f, QStringLiteral("UPDATE IndiceFicheros SET Puntos='3'")); }},
    {"StatementHelperQuery",
     [](const QString& f) { return SQLiteControl::SQLite_Query(f, QStringLiteral("SELECT Size FROM IndiceFicheros")) == "10"; }},
    {"StatementHelperConnection",
     [](const QString& f) {
         sqlite3* db = SQLiteControl::Init_SQLite(f);
         const bool ok = db && SQLiteControl::SQLite_Run(db, QStringLiteral("UPDATE IndiceFicheros SET Puntos='4'"));
         // End_SQLite runs whatever the outcome of the statement.
         SQLiteControl::End_SQLite(db);
         return ok;
     }},
    {"RowsExecFile",
     [](const QString& f) {
         QString error;
         return sqlite_rows::execFile(f, QStringLiteral("UPDATE IndiceFicheros SET Puntos='1'"), &error);
     }},
    {"RowsDatabaseRead",
     [](const QString& f) {
         // A read-only connection must also wait rather than fail.
         sqlite_rows::Database db(f, sqlite_rows::Database::Access::ReadOnly);
         QString size;
         return db.firstText(QStringLiteral("SELECT Size FROM IndiceFicheros"), &size) && size == "10";
     }},
    {"CatalogueLabel",
     [](const QString& f) {
         CatalogueService catalogue;
         catalogue.setPath(f);
         return catalogue.setLabel({kPhoto}, QStringLiteral("COLOR3")).ok();
     }},
    {"CatalogueFolderRows",
     [](const QString& f) {
         CatalogueService catalogue;
         catalogue.setPath(f);
         return catalogue.applyFolderRows({{kPhoto}, {QStringLiteral("/shoot/b.jpg")}, {}}).result.ok();
     }},
    {"CatalogueMarks",
     [](const QString& f) {
         CatalogueService catalogue;
         catalogue.setPath(f);
         // The reload must succeed and also hold the photo's row.
         return catalogue.reloadMarks().ok() && catalogue.marks().contains(kPhoto);
     }},
    {"SettingsWrite",
     [](const QString& f) { return SettingsStore(f).setText(QStringLiteral("display_size"), QStringLiteral("3")).ok(); }},
    {"SettingsRead",
     [](const QString& f) { return SettingsStore(f).integer(QStringLiteral("display_size"), 0, 0, 9) == 2; }},
};

// Each instance is named after its way, so a failure names the way directly.
INSTANTIATE_TEST_SUITE_P(Ways, BusyDatabase, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

} // namespace
