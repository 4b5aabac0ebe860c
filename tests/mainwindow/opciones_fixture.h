#pragma once
// The options window on fresh settings, with the main window and the message box
// it works with, and ways to read and change the settings database behind it.
#include "mainwindow/Unit1.h"
#include "mainwindow/options/Form14_Opciones.h"
#include "platform/color_swatch.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/SettingsStore.h"
#include "services/SqlQuote.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Form14_Opciones.h"
#include "ui_Unit1.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace opciones_testing {

using testing_support::Shown;

using testing_support::Idioma;

class OpcionesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString installed = testing_support::installFreshConfig();
        ASSERT_EQ(installed, config());
        dialogs().clear();
        main = std::make_unique<TForm1>();
        Form1 = main.get();
        box = std::make_unique<TForm6>();
        Form6 = box.get();
    }

    void TearDown() override
    {
        Form2 = nullptr;
        options.reset();
        Form6 = nullptr;
        box.reset();
        Form1 = nullptr;
        main.reset();
    }

    // Creates the options window as start-up does (after the main window).
    TForm2& makeOptions()
    {
        Form2 = nullptr;
        options = std::make_unique<TForm2>();
        Form2 = options.get();
        return *options;
    }

    static testing_support::ScriptedDialogs& dialogs() { return testing_support::ScriptedDialogs::instance(); }
    static QString config() { return SettingsStore::defaultPath(); }

    static void exec(const QString& statement)
    {
        ASSERT_TRUE(SQLiteControl::SQLite_Exec(config(), statement)) << statement.toStdString();
    }
    static QString query(const QString& statement) { return SQLiteControl::SQLite_Query(config(), statement); }

    static QString storedColor(int n)
    {
        return query(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color=") + SqlText(QStringLiteral("COLOR%1").arg(n)));
    }
    static void storeColor(int n, const QString& hex)
    {
        exec(QStringLiteral("UPDATE colores SET hex_color=") + SqlText(hex) + QStringLiteral(" WHERE nombre_color=")
             + SqlText(QStringLiteral("COLOR%1").arg(n)));
    }
    static QString primeraEjecucion() { return query(QStringLiteral("SELECT primera_ejecucion FROM configuracion")); }

    // Every row of idiomas in table order.
    static std::vector<Idioma> idiomas() { return testing_support::languageRows(config()); }

    // The colour picker answers with this colour.
    static void pushColor(const QColor& color)
    {
        testing_support::Answer a;
        a.color = color;
        dialogs().push(a);
    }

    // The program's message boxes shown so far: (title, text).
    static std::vector<std::pair<QString, QString>> messageBoxes()
    {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& s : dialogs().shown())
            if (s.kind == Shown::Modal && s.name == QLatin1String("Form6"))
                out.emplace_back(s.title, s.text);
        return out;
    }

    // The user picks entry `index` of the language list.
    void chooseLanguage(int index)
    {
        QComboBox* list = options->ui->ComboBox1;
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    QStringList languageList() const
    {
        QStringList items;
        for (int i = 0; i < options->ui->ComboBox1->count(); ++i)
            items << options->ui->ComboBox1->itemText(i);
        return items;
    }

    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm6> box;
    std::unique_ptr<TForm2> options;
};

} // namespace opciones_testing
