// The language choice window: it lists the languages in table order, offers
// the second, and OK leaves exactly one active language and the first run
// ended; no failure, no one-language table and no closing can leave the
// program without an active language, and a missing settings file is never
// created.
#include "services/language/Form16_SeleccionLenguaje.h"
#include "tests/services/traductor_config.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Form16_SeleccionLenguaje.h"


#include <vector>

using testing_support::Idioma;
using testing_support::ScriptedDialogs;
using testing_support::Shown;
using namespace traductor_test;

namespace {

class LanguageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        installConfig();
        ScriptedDialogs::instance().clear();
        window = std::make_unique<TForm16>();
    }

    static std::vector<Idioma> idiomas() { return testing_support::languageRows(configPath()); }
    static QString primeraEjecucion()
    {
        return SQLiteControl::SQLite_Query(configPath(), QStringLiteral("SELECT primera_ejecucion FROM configuracion"));
    }
    QStringList lista() const
    {
        QStringList items;
        for (int i = 0; i < window->ui->ComboBox1->count(); ++i)
            items << window->ui->ComboBox1->itemText(i);
        return items;
    }
    static QStringList texts() { return ScriptedDialogs::instance().texts(); }

    std::unique_ptr<TForm16> window;
};

TEST_F(LanguageWindow, ListsTheLanguagesInRowOrderAndOffersTheSecond)
{
    window->FormShow();
    EXPECT_EQ(lista(), (QStringList{QStringLiteral("Español"), QStringLiteral("English")}));
    EXPECT_EQ(window->ui->ComboBox1->currentIndex(), 1);
    EXPECT_FALSE(window->ui->ComboBox1->isEditable());
    // Its own texts are fixed, with their spelling.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Idiom/a"));
    EXPECT_EQ(window->ui->Label1->text(), QStringLiteral("Please select your languaje"));
    EXPECT_EQ(window->ui->Label2->text(), QStringLiteral("Por favor elige tu idioma"));

    window->FormShow(); // opened again: refilled, not added to
    EXPECT_EQ(lista().size(), 2);
    EXPECT_EQ(window->ui->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("0")); // showing writes nothing
}

TEST_F(LanguageWindow, OkMakesTheChoiceTheOnlyActiveLanguageAndEndsTheFirstRun)
{
    window->FormShow();
    window->Button1Click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{"0", "Español", "0"}, {"1", "English", "1"}}));
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("1"));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());

    window->ui->ComboBox1->setCurrentIndex(0);
    window->Button1Click();
    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{"0", "Español", "1"}, {"1", "English", "0"}}));
}

TEST_F(LanguageWindow, ATableOfOneLanguageOffersThatOneAndKeepsItActive)
{
    execConfig(QStringLiteral("DELETE FROM idiomas WHERE id='1'"));
    window->FormShow();
    EXPECT_EQ(lista(), QStringList{QStringLiteral("Español")});
    EXPECT_EQ(window->ui->ComboBox1->currentIndex(), 0);
    window->Button1Click();
    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{"0", "Español", "1"}}));
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("1"));
}

TEST_F(LanguageWindow, AccentedNamesStoredAsUtf8ReadAsWritten)
{
    execConfig(QStringLiteral("UPDATE idiomas SET idioma='Français' WHERE id='1'"));
    window->FormShow();
    EXPECT_EQ(window->ui->ComboBox1->itemText(1), QStringLiteral("Français"));
}

TEST_F(LanguageWindow, ClosingWithoutOkChangesNothing)
{
    window->FormShow();
    window->ui->ComboBox1->setCurrentIndex(1);
    window->reject();
    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{"0", "Español", "1"}, {"1", "English", "0"}}));
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("0"));
}

TEST_F(LanguageWindow, AFailedWriteIsReportedAndLeavesOneActiveLanguage)
{
    window->FormShow();
    ASSERT_TRUE(QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    window->Button1Click();
    QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_EQ(idiomas(), (std::vector<Idioma>{{"0", "Español", "1"}, {"1", "English", "0"}}));
    const QStringList shown = texts();
    EXPECT_EQ(shown.count(QStringLiteral("Se ha producido un error al acceder a la BDD")), 2);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Error BDD "))) << shown.first().toStdString();
}

TEST_F(LanguageWindow, AnUnreadableLanguageTableIsReportedAndOkStoresNothing)
{
    execConfig(QStringLiteral("DROP TABLE idiomas"));
    window->FormShow();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Error SQL"), QStringLiteral("Error SQL listando idiomas de la base de datos")}));
    EXPECT_TRUE(lista().isEmpty());

    window->Button1Click();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(primeraEjecucion(), QStringLiteral("0"));
}

TEST_F(LanguageWindow, AMissingSettingsFileIsReportedAndNeverCreated)
{
    ASSERT_TRUE(QFile::remove(configPath()));
    window->FormShow();
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("Error al abrir base de datos"));
    EXPECT_EQ(shown[2], QStringLiteral("Error SQL listando idiomas de la base de datos"));
    window->Button1Click();
    EXPECT_FALSE(QFile::exists(configPath()));
}

} // namespace
