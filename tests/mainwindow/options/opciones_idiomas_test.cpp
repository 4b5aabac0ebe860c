// The language page of the options window: the list and the choice of a language.
#include "platform/metadata/text_language.h"
#include "services/SQLiteTraductor.h"
#include "tests/mainwindow/opciones_fixture.h"
#include "ui_Form14_Opciones.h"
#include "ui_Unit1.h"

using namespace opciones_testing;

namespace {

const QString kEspanol = QStringLiteral("Español");
const QString kEnglish = QStringLiteral("English");

class Idiomas : public OpcionesTest {
protected:
    void SetUp() override
    {
        OpcionesTest::SetUp();
        makeOptions();
    }
    // The text every failure of the language page shows, in the language active now.
    static QString languageError() { return SQLiteTraductor::SQLiteTraductor_GetText(2, QStringLiteral("MsgBox2")); }
};

TEST_F(Idiomas, ShowingListsTheLanguagesInRowOrderAndChoosesTheActiveOneWithoutWriting)
{
    exec(QStringLiteral("INSERT INTO idiomas VALUES ('2', 'Ąžuolų kalba', '0', 'lang/English.db')"));

    options->FormShow();
    options->FormShow(); // every showing starts the list afresh

    EXPECT_EQ(languageList(), (QStringList{kEspanol, kEnglish, QStringLiteral("Ąžuolų kalba")}));
    EXPECT_EQ(options->ui->ComboBox1->currentText(), kEspanol);
    // Choosing the entry for the user is no choice of the user.
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("0"));
    EXPECT_EQ(idiomas()[0].activo, QStringLiteral("1"));
    EXPECT_TRUE(dialogs().shown().empty());

    // Whichever language is in use, the list shows it.
    for (const auto& [id, name] : {std::pair{"1", kEnglish}, std::pair{"2", QStringLiteral("Ąžuolų kalba")}}) {
        exec(QStringLiteral("UPDATE idiomas SET activo = CASE WHEN id='%1' THEN '1' ELSE '0' END").arg(QLatin1String(id)));
        options->FormShow();
        EXPECT_EQ(options->ui->ComboBox1->currentText(), name);
    }
}

TEST_F(Idiomas, ASingleLanguageIsChosenAndNoActiveOneLeavesNoEntryChosen)
{
    exec(QStringLiteral("DELETE FROM idiomas WHERE id='1'"));

    options->FormShow();

    EXPECT_EQ(languageList(), QStringList{kEspanol});
    EXPECT_EQ(options->ui->ComboBox1->currentIndex(), 0);

    exec(QStringLiteral("UPDATE idiomas SET activo='0'"));
    options->FormShow();
    EXPECT_EQ(options->ui->ComboBox1->currentIndex(), -1);
}

TEST_F(Idiomas, ChoosingALanguageMakesItTheOnlyActiveOneAndEndsTheFirstRun)
{
    options->FormShow();
    const QString spanishError = languageError();

    chooseLanguage(1);

    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{QStringLiteral("0"), kEspanol, QStringLiteral("0")},
                                              {QStringLiteral("1"), kEnglish, QStringLiteral("1")}}));
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("1"));
    // The next text looked up comes in the new language.
    EXPECT_NE(languageError(), spanishError);

    // The metadata library's words (the EXIF values' explained codes) too.
    EXPECT_EQ(meta::textLanguage(), QStringLiteral("en"));

    chooseLanguage(0);

    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{QStringLiteral("0"), kEspanol, QStringLiteral("1")},
                                              {QStringLiteral("1"), kEnglish, QStringLiteral("0")}}));
    EXPECT_EQ(languageError(), spanishError);
    EXPECT_TRUE(messageBoxes().empty());
    if (QFile::exists(QStringLiteral("/usr/share/locale/es/LC_MESSAGES/exiv2.mo"))) {
        EXPECT_EQ(meta::textLanguage(), QStringLiteral("es"));
    }
}

TEST_F(Idiomas, AnEntryWithoutAMatchingRowKeepsTheActiveLanguage)
{
    // Ids that do not follow the list order: entry 1 has no row with id 1.
    exec(QStringLiteral("UPDATE idiomas SET id='7' WHERE id='1'"));
    options->FormShow();

    chooseLanguage(1);

    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{QStringLiteral("0"), kEspanol, QStringLiteral("1")},
                                              {QStringLiteral("7"), kEnglish, QStringLiteral("0")}}));
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("1"));
    // Texts can still be looked up.
    EXPECT_FALSE(languageError().isEmpty());
}

TEST_F(Idiomas, AFailedLanguageWriteIsReportedAndTheFirstRunIsStillEnded)
{
    options->FormShow();
    exec(QStringLiteral("CREATE TRIGGER no_languages BEFORE UPDATE ON idiomas BEGIN SELECT RAISE(ABORT, 'no'); END"));

    chooseLanguage(1);

    EXPECT_EQ(messageBoxes(), (std::vector<std::pair<QString, QString>>{{QStringLiteral("Error"), languageError()}}));
    EXPECT_EQ(idiomas()[0].activo, QStringLiteral("1"));
    EXPECT_EQ(idiomas()[1].activo, QStringLiteral("0"));
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("1"));
}

TEST_F(Idiomas, AnUnreadableLanguageTableIsReportedBySystemBoxAndMessage)
{
    exec(QStringLiteral("ALTER TABLE idiomas RENAME COLUMN idioma TO nombre"));

    options->FormShow();

    const auto& shown = dialogs().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, Shown::MessageBox);
    EXPECT_EQ(shown[0].title, QStringLiteral("Atención"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Error SQL"));
    EXPECT_EQ(messageBoxes(), (std::vector<std::pair<QString, QString>>{{QStringLiteral("Error"), languageError()}}));
    EXPECT_TRUE(languageList().isEmpty());
}

using IdiomasDeathTest = Idiomas;

TEST_F(IdiomasDeathTest, AMissingSettingsDatabaseIsReportedAndNeverCreatedEmpty)
{
    ASSERT_TRUE(QFile::remove(config()));

    // The message that follows looks up its text, which ends the program without settings.
    EXPECT_EXIT(options->FormShow(), ::testing::ExitedWithCode(1), "No se puede abrir base de datos: ");

    EXPECT_FALSE(QFile::exists(config()));
}

} // namespace
