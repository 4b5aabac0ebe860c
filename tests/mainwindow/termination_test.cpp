// The real program asked to end by the system (SIGTERM, SIGINT, SIGHUP)
// ends as a close does, without questions: its catalogue goes, its settings
// are written, its exit code names the signal; also while a start-up notice
// waits for an answer. Scratch files of a run that was killed are removed by
// the next start.
#include "tests/support/catalogue_builder.h"
#include "tests/support/file_checks.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::waitUntil;

// The running program reads and writes its catalogue too: a statement waits
// for its locks as the program's own do, rather than fail at once when it
// meets one (more often on a loaded machine, where the program holds them longer).
constexpr int kBusyWaitMs = 10000;

QString queryOne(const QString& file, const char* sql)
{
    QString value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyWaitMs);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

bool exec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
        && sqlite3_busy_timeout(db, kBusyWaitMs) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return ok;
}

// Sends a signal to the program a test started, never to pid 0: QProcess
// gives 0 once the program has ended, and kill(0, ...) would signal the
// test's whole process group (ctest and the tests beside it).
::testing::AssertionResult signalProgram(const QProcess& run, int signalNumber)
{
    const qint64 pid = run.processId();
    if (pid <= 0)
        return ::testing::AssertionFailure() << "the program is not running";
    if (::kill(pid_t(pid), signalNumber) != 0)
        return ::testing::AssertionFailure() << "kill: " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

class Termination : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"config/QX64", "tmp", "home", "photos"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(sub)));
        config = root.path() + QStringLiteral("/config/QX64/QXConfig.db");
        ASSERT_TRUE(QFile::copy(testing_support::builtConfigDatabase(), config));
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(exec(config, "UPDATE configuracion SET primera_ejecucion='1', ultimo_directorio=''"));
        photos = root.path() + QStringLiteral("/photos");
        // Real photos: a file the program cannot read as a picture would bring a message box up.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            ASSERT_TRUE(testing_support::writeBytes(photos + QLatin1Char('/') + QLatin1String(name),
                                                    testing_support::photoBytes({})));
        temp = root.path() + QStringLiteral("/tmp/orvinta-") + QString::number(::geteuid());
        ASSERT_EQ(::mkdir(QFile::encodeName(temp).constData(), 0700), 0);
    }

    // Starts the program on the photos; true once its catalogue holds them.
    bool start(QProcess& run)
    {
        if (!launch(run, {photos}))
            return false;
        return waitUntil([&] {
            run.waitForFinished(20);
            return run.state() == QProcess::Running && !catalogue().isEmpty()
                && queryOne(catalogue(), "SELECT COUNT(*) FROM IndiceFicheros") == QLatin1String("3");
        }, 30000);
    }
    // Starts the program with these arguments, in this test's own folders.
    bool launch(QProcess& run, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("TMPDIR"), root.path() + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("HOME"), root.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("ORVINTA_TEST_KEEP_ENV"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvinta"), arguments);
        return run.waitForStarted(10000);
    }
    // The catalogue of the running program (not a leftover).
    QString catalogue() const
    {
        for (const QString& name : QDir(temp).entryList({QStringLiteral("QXFileList-*")}, QDir::Files))
            if (!leftovers.contains(name) && !name.endsWith(QLatin1String("-journal")))
                return temp + QLatin1Char('/') + name;
        return {};
    }
    QStringList scratch() const
    {
        return QDir(temp).entryList({QStringLiteral("QXFileList-*"), QStringLiteral("QXMAP-*"), QStringLiteral("QXRun-*")},
                                    QDir::Files);
    }

    QTemporaryDir root;
    QString config;
    QString photos;
    QString temp;
    QStringList leftovers;
};

TEST_P(Termination, EndsAsACloseWithoutQuestions)
{
    // What a killed run left behind.
    leftovers = {QStringLiteral("QXFileList-12345"), QStringLiteral("QXFileList-12345-journal"),
                 QStringLiteral("QXMAP-777"), QStringLiteral("QXRun-1-1.lock")};
    for (const QString& name : leftovers) {
        QFile f(temp + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name == QLatin1String("QXRun-1-1.lock") ? "QXFileList-12345\nQXMAP-777\n" : "x");
    }

    QProcess run;
    ASSERT_TRUE(start(run)) << run.readAll().toStdString();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(temp + QLatin1Char('/') + name)) << name.toStdString();
    // Unsaved marks: a close by the user would ask about them first.
    ASSERT_TRUE(exec(catalogue(), "UPDATE InfoIndexado SET Modificacion='1'"));

    ASSERT_TRUE(signalProgram(run, GetParam()));
    ASSERT_TRUE(run.waitForFinished(15000)) << "no end without an answer";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 128 + GetParam());
    EXPECT_TRUE(scratch().isEmpty()) << scratch().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(queryOne(config, "SELECT ultimo_directorio FROM configuracion"), photos);
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

// A project on the command line whose copy needs mending: start-up stops
// at the notice that says so, before the main loop runs. Asked to end there,
// the program ends as at any other moment (it used to drop its catalogue and
// live on behind a blank notice).
class DuringAStartUpNotice : public Termination {};

TEST_F(DuringAStartUpNotice, TheProgramEndsWithoutItsCatalogue)
{
    const QString project = root.path() + QStringLiteral("/shoot.qxp");
    ASSERT_TRUE(testing_support::buildCatalogue(
        project, {{photos + QStringLiteral("/a.jpg"), 0, QStringLiteral("COLOR1"), 0, 9},
                  {photos + QStringLiteral("/b.jpg"), 0, QStringLiteral("NEGRO"), 1, 0},
                  {photos + QStringLiteral("/c.jpg"), 0, QStringLiteral("NEGRO"), 2, 0}}));
    const QByteArray before = testing_support::fileDigest(project);

    QProcess run;
    ASSERT_TRUE(launch(run, {project}));
    // The mended copy is in place: the notice about it comes next.
    ASSERT_TRUE(waitUntil([&] {
        run.waitForFinished(20);
        return run.state() == QProcess::Running && !catalogue().isEmpty()
            && queryOne(catalogue(), "SELECT Puntos FROM IndiceFicheros WHERE Orden = 0") == QLatin1String("0");
    }, 30000)) << run.readAll().toStdString();

    ASSERT_TRUE(signalProgram(run, SIGTERM));
    ASSERT_TRUE(run.waitForFinished(15000)) << "still running after SIGTERM";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(scratch().isEmpty()) << scratch().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testing_support::fileDigest(project), before);
}

class AfterAKill : public Termination {};

TEST_F(AfterAKill, TheNextStartRemovesTheCatalogueLeftBehind)
{
    QProcess first;
    ASSERT_TRUE(start(first)) << first.readAll().toStdString();
    const QString killed = catalogue();
    first.kill(); // SIGKILL: nothing of the program runs
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(killed));
    leftovers = {QFileInfo(killed).fileName()};

    QProcess second;
    ASSERT_TRUE(start(second)) << second.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_NE(catalogue(), killed);
    EXPECT_TRUE(signalProgram(second, SIGTERM));
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_TRUE(scratch().isEmpty()) << scratch().join(QLatin1Char(' ')).toStdString();
}

} // namespace
