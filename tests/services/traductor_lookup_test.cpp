// Text lookup in the active language database.
#include "services/SQLiteTraductor.h"

#include "tests/services/traductor_config.h"
#include "tests/support/scripted_dialogs.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <sqlite3.h>

using SQLiteTraductor::SQLiteTraductor_GetText;
using testing_support::ScriptedDialogs;

namespace {

class TextLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        traductor_test::installConfig();
        ScriptedDialogs::instance().clear();
    }

    // A language database of our own, named by a `ruta` relative to the program's folder.
    QString makeLanguage(const char* script)
    {
        EXPECT_TRUE(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("Prueba.db"));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return QDir(QCoreApplication::applicationDirPath()).relativeFilePath(path);
    }

    QTemporaryDir dir_;
};

TEST_F(TextLookup, AnswersInTheActiveLanguage)
{
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button1"), QStringLiteral("Aceptar"));
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button2"), QStringLiteral("Sí")); // UTF-8 caption decoded
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

TEST_F(TextLookup, ChangingTheActiveRowTakesEffectAtTheNextCall)
{
    traductor_test::activate(QStringLiteral("English"));
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button1"), QStringLiteral("OK"));
    traductor_test::activate(QStringLiteral("Español"));
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button1"), QStringLiteral("Aceptar"));
}

TEST_F(TextLookup, FormNumberIsPartOfTheKey)
{
    const QString general = SQLiteTraductor_GetText(0, "MsgBox1");
    const QString database = SQLiteTraductor_GetText(5, "MsgBox1");
    EXPECT_FALSE(general.isEmpty());
    EXPECT_FALSE(database.isEmpty());
    EXPECT_NE(general, database);
    EXPECT_EQ(SQLiteTraductor_GetText(999, "MsgBox1"), QString());
}

TEST_F(TextLookup, MissingKeyGivesTheEmptyTextWithoutMessage)
{
    EXPECT_EQ(SQLiteTraductor_GetText(6, "NoSuchKey"), QString());
    EXPECT_EQ(SQLiteTraductor_GetText(6, "button1"), QString()); // keys match with their letter case
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

TEST_F(TextLookup, KeyWithQuotesCannotChangeTheStatement)
{
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button1' OR '1'='1"), QString());
    EXPECT_EQ(SQLiteTraductor_GetText(6, "O'Brien"), QString());
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

TEST_F(TextLookup, RutaWithBackslashesNamesTheSameFile)
{
    traductor_test::setRuta(QStringLiteral("English"), QStringLiteral("lang\\English.db"));
    traductor_test::activate(QStringLiteral("English"));
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button1"), QStringLiteral("OK"));
}

TEST_F(TextLookup, RutaIsResolvedAgainstTheProgramFolder)
{
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button1"), QStringLiteral("Aceptar"));
    QDir::setCurrent(before);
}

// The installed databases keep the form as an integer; a text column must match too.
TEST_F(TextLookup, FormColumnMayHoldText)
{
    const QString ruta = makeLanguage("CREATE TABLE traduccion (form TEXT, object TEXT, caption TEXT);"
                                      "INSERT INTO traduccion VALUES (7, 'Label1', 'entero');"
                                      "INSERT INTO traduccion VALUES ('8', 'Label1', 'texto');"
                                      "INSERT INTO traduccion VALUES (9, 'Label1', NULL);"
                                      "INSERT INTO traduccion VALUES (10, 'Label1', 'Größe ★ 写真');");
    traductor_test::setRuta(QStringLiteral("Español"), ruta);
    EXPECT_EQ(SQLiteTraductor_GetText(7, "Label1"), QStringLiteral("entero"));
    EXPECT_EQ(SQLiteTraductor_GetText(8, "Label1"), QStringLiteral("texto"));
    EXPECT_EQ(SQLiteTraductor_GetText(9, "Label1"), QString());
    // Every character of the caption survives.
    EXPECT_EQ(SQLiteTraductor_GetText(10, "Label1"), QString::fromUtf8("Größe ★ 写真"));
}

TEST_F(TextLookup, LanguageDatabaseWithoutTheTableGivesFallo)
{
    traductor_test::setRuta(QStringLiteral("Español"), makeLanguage("CREATE TABLE otra (x);"));
    EXPECT_EQ(SQLiteTraductor_GetText(6, "Button1"), SQLiteControl::kFallo);
    const QStringList texts = ScriptedDialogs::instance().texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], QStringLiteral("Error Preparando consulta"));
    EXPECT_EQ(texts[2], QStringLiteral("SELECT caption FROM traduccion WHERE form='6' AND object='Button1'"));
}

// A broken installation ends the program at the first lookup, after one
// message that names the file at fault.
class TextLookupDeath : public TextLookup {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        TextLookup::SetUp();
    }
    static void lookUp()
    {
        plat::setDialogHandler(plat::makePrintingDialogs());
        SQLiteTraductor_GetText(6, "Button1");
    }
};

// Exactly one message, which names `file` and holds `words`.
::testing::Matcher<const std::string&> oneMessage(const QString& file, const char* words)
{
    const std::string f = file.toStdString();
    const std::string w = words;
    return ::testing::Truly([f, w](const std::string& err) {
        size_t count = 0;
        for (size_t at = err.find("message: "); at != std::string::npos; at = err.find("message: ", at + 1))
            ++count;
        return count == 1 && err.find(f) != std::string::npos && err.find(w) != std::string::npos;
    });
}

TEST_F(TextLookupDeath, MissingLanguageDatabaseEndsTheProgram)
{
    traductor_test::setRuta(QStringLiteral("Español"), QStringLiteral("lang/Missing.db"));
    EXPECT_EXIT(lookUp(), ::testing::ExitedWithCode(1),
                oneMessage(QCoreApplication::applicationDirPath() + QStringLiteral("/lang/Missing.db"),
                           "cannot find the texts of the chosen language"));
}

TEST_F(TextLookupDeath, MissingConfigurationDatabaseEndsTheProgram)
{
    ASSERT_TRUE(QFile::remove(traductor_test::configPath()));
    EXPECT_EXIT(lookUp(), ::testing::ExitedWithCode(1),
                oneMessage(traductor_test::configPath(), "scripts/run.sh"));
}

TEST_F(TextLookupDeath, NoActiveLanguageEndsTheProgram)
{
    traductor_test::execConfig(QStringLiteral("UPDATE idiomas SET activo='0'"));
    EXPECT_EXIT(lookUp(), ::testing::ExitedWithCode(1),
                oneMessage(traductor_test::configPath(), "no active language"));
}

TEST_F(TextLookupDeath, SettingsWithoutLanguagesEndTheProgram)
{
    traductor_test::execConfig(QStringLiteral("DROP TABLE idiomas"));
    EXPECT_EXIT(lookUp(), ::testing::ExitedWithCode(1), oneMessage(traductor_test::configPath(), "no such table: idiomas"));
}

} // namespace
