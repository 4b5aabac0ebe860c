// Settings that are missing or damaged, or a language that cannot be read,
// stop the start-up with one message that names the file (and says how to
// get a working one back), then the program ends with exit code 1: no
// cascade of database messages, no half-started window.
#include "mainwindow/Startup.h"
#include "platform/dialogs.h"
#include "services/SettingsCheck.h"
#include "services/SettingsStore.h"
#include "tests/support/installed_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

void rawExec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void overwrite(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct Damage {
    const char* name;
    std::function<void(const QString& config)> spoil;
    bool languageAtFault; // the message names the language database, not the settings
    const char* words;    // in the message
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

const Damage kDamages[] = {
    {"Missing", [](const QString& f) { ASSERT_TRUE(QFile::remove(f)); }, false, "cannot find its settings file"},
    {"Empty", [](const QString& f) { overwrite(f, {}); }, false, "no such table"},
    {"RandomBytes",
     [](const QString& f) {
         QByteArray noise(8192, '\0');
         for (char& c : noise)
             c = char(QRandomGenerator::global()->bounded(256));
         overwrite(f, noise);
     },
     false, "is damaged"},
    {"Truncated", [](const QString& f) { ASSERT_TRUE(QFile::resize(f, 4096)); }, false, "malformed"},
    {"NoSettingsTable", [](const QString& f) { rawExec(f, "DROP TABLE configuracion"); }, false, "no such table: configuracion"},
    {"NoSettingsRow", [](const QString& f) { rawExec(f, "DELETE FROM configuracion"); }, false, "configuracion: no row"},
    {"AColumnGone", [](const QString& f) { rawExec(f, "ALTER TABLE colores DROP COLUMN hex_color"); }, false, "hex_color"},
    {"NoActiveLanguage", [](const QString& f) { rawExec(f, "UPDATE idiomas SET activo='0'"); }, false, "no active language"},
    {"LanguageMissing", [](const QString& f) { rawExec(f, "UPDATE idiomas SET ruta='lang/Nada.db' WHERE activo='1'"); },
     true, "cannot find the texts"},
};

class DamagedSettings : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        config = testing_support::installFreshConfig();
        ASSERT_FALSE(config.isEmpty());
        rawExec(config, "UPDATE configuracion SET primera_ejecucion='1'");
    }
    QString config;
};

TEST_P(DamagedSettings, AreToldOnceAndEndTheStartUp)
{
    const Damage& d = GetParam();
    d.spoil(config);
    const std::string file = (d.languageAtFault
                                  ? QCoreApplication::applicationDirPath() + QStringLiteral("/lang/Nada.db")
                                  : config).toStdString();
    const std::string words = d.words;
    const auto oneMessage = ::testing::Truly([file, words](const std::string& err) {
        size_t count = 0;
        for (size_t at = err.find("message: "); at != std::string::npos; at = err.find("message: ", at + 1))
            ++count;
        return count == 1 && err.find(file) != std::string::npos && err.find(words) != std::string::npos
            && err.find("Orvinta will close now") != std::string::npos;
    });
    EXPECT_EXIT(
        {
            plat::setDialogHandler(plat::makePrintingDialogs());
            // Should the start-up go on after all, it must not run for ever.
            QTimer::singleShot(5000, [] { std::_Exit(0); });
            RunStartup(StartupWindows());
            std::_Exit(0); // not reached when the start-up refuses
        },
        ::testing::ExitedWithCode(1), oneMessage);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedSettings, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(InstallationCheck, AFreshInstallationPasses)
{
    const QString config = testing_support::installFreshConfig();
    ASSERT_FALSE(config.isEmpty());
    EXPECT_FALSE(checkInstallation(config, QCoreApplication::applicationDirPath()).has_value());
}

TEST(InstallationCheck, ALanguageWithoutItsTableIsDamaged)
{
    const QString config = testing_support::installFreshConfig();
    ASSERT_FALSE(config.isEmpty());
    const QString language = QFileInfo(config).absolutePath() + QStringLiteral("/Roto.db");
    overwrite(language, {});
    const QString ruta = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(language);
    rawExec(config, ("UPDATE idiomas SET ruta='" + ruta.toStdString() + "' WHERE activo='1'").c_str());
    const std::optional<InstallationProblem> problem = checkInstallation(config, QCoreApplication::applicationDirPath());
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, InstallationProblem::Kind::LanguageDamaged);
    EXPECT_EQ(QFileInfo(problem->file).canonicalFilePath(), QFileInfo(language).canonicalFilePath());
    EXPECT_TRUE(problem->detail.contains(QStringLiteral("traduccion")));
}

} // namespace
