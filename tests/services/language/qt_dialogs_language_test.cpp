// Qt's own dialogs (the colour picker, the file dialogs, the print preview)
// speak the language the user chose: Qt's translations follow every choice,
// and a language whose translations are missing leaves Qt's texts in English
// without stopping anything.
#include "services/QtTranslation.h"
#include "services/language/Form16_SeleccionLenguaje.h"
#include "tests/services/traductor_config.h"
#include "ui_Form16_SeleccionLenguaje.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace traductor_test;

namespace {

struct QtText {
    const char* context;
    const char* english;
    const char* spanish;
};

// Texts of the dialogs the program opens: the colour picker, the GPX file
// dialog and the print preview.
const QtText kTexts[] = {
    {"QColorDialog", "Select Color", "Selecciona color"},
    {"QFileDialog", "Look in:", "Ver en:"},
    {"QFileDialog", "Open", "Abrir"},
    {"QPrintPreviewDialog", "Print Preview", "Previsualizar impresión"},
};

void expectTexts(bool spanish)
{
    for (const QtText& t : kTexts)
        EXPECT_EQ(QCoreApplication::translate(t.context, t.english),
                  QString::fromUtf8(spanish ? t.spanish : t.english))
            << t.context << " \"" << t.english << "\"";
    // A dialog made now shows it.
    EXPECT_EQ(QColorDialog().windowTitle(), QString::fromUtf8(spanish ? "Selecciona color" : "Select Color"));
}

TEST(QtDialogsLanguage, FollowEveryChoiceOfTheLanguageWindow)
{
    installConfig();
    TForm16 window;
    window.FormShow();
    expectTexts(false); // before any choice: Qt's own English

    for (const int chosen : {0, 1, 0, 1}) { // Español, English, and back: each choice replaces the one before
        SCOPED_TRACE(chosen);
        window.ui->ComboBox1->setCurrentIndex(chosen);
        window.Button1Click();
        expectTexts(chosen == 0);
    }
}

TEST(QtDialogsLanguage, MissingTranslationsLeaveQtsTextsInEnglish)
{
    EXPECT_TRUE(qt_translation::useLanguage(QStringLiteral("ES")));
    expectTexts(true);

    QTemporaryDir empty; // a system without Qt's translations
    ASSERT_TRUE(empty.isValid());
    EXPECT_FALSE(qt_translation::useLanguage(QStringLiteral("ES"), empty.path()));
    expectTexts(false); // the Spanish of before went with the change
    EXPECT_TRUE(qt_translation::useLanguage(QStringLiteral("EN"), empty.path())); // English needs none
    expectTexts(false);
}

} // namespace
