// The translation pass over the windows that start-up creates: every row of
// its table reaches its target (menu entries by position name the entry the
// row means), each target is written once, the windows outside the table keep
// their texts, and a language database that cannot answer is told once.
#include "geotag/gpspanel/Form26_GPS.h"
#include "geotag/gpx/Form27_GPX.h"
#include "mainwindow/Startup.h"
#include "mainwindow/Unit1.h"
#include "mainwindow/options/Form14_Opciones.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "services/ToolHost.h"
#include "services/TraduccionVentanas.h"
#include "tests/mainwindow/startup_windows.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Form14_Opciones.h"
#include "ui_Form26_GPS.h"
#include "ui_Form27_GPX.h"
#include "ui_Unit1.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>

using SQLiteTraductor::Escritura;
using SQLiteTraductor::FilaTraduccion;
using SQLiteTraductor::TablaTraduccion;
using testing_support::ScriptedDialogs;

namespace {

QString claveDe(const FilaTraduccion& row) { return QStringLiteral("%1:%2").arg(row.form).arg(QLatin1String(row.clave)); }

// The text a row's write left in its target.
QString escrito(const FilaTraduccion& row, QObject* target, QWidget* window)
{
    switch (row.escritura) {
    case Escritura::Caption:
        if (target == window)
            return window->windowTitle();
        if (auto* label = qobject_cast<QLabel*>(target))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(target))
            return button->text();
        if (auto* box = qobject_cast<QGroupBox*>(target))
            return box->title();
        if (auto* action = qobject_cast<QAction*>(target))
            return action->text();
        return QStringLiteral("<no caption>");
    case Escritura::MenuCaption:
        return static_cast<QAction*>(target)->text();
    case Escritura::Hint:
        if (auto* widget = qobject_cast<QWidget*>(target))
            return widget->toolTip();
        return static_cast<QAction*>(target)->toolTip();
    case Escritura::TabCaption: {
        auto* page = static_cast<QWidget*>(target);
        for (QWidget* up = page->parentWidget(); up; up = up->parentWidget())
            if (auto* pages = qobject_cast<QTabWidget*>(up))
                return pages->tabText(pages->indexOf(page));
        return QStringLiteral("<no page control>");
    }
    case Escritura::ListItem:
        return {};
    }
    return {};
}

// Every text every widget and action of a window shows.
QStringList textos(QWidget* window)
{
    QStringList out{window->windowTitle()};
    const auto add = [&out](const QObject* o, const QString& what, const QString& value) {
        out << o->metaObject()->className() + QLatin1Char(' ') + o->objectName() + QLatin1Char('.') + what
                   + QLatin1Char('=') + value;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        add(w, QStringLiteral("tip"), w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, QStringLiteral("text"), label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, QStringLiteral("text"), button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w))
            add(w, QStringLiteral("title"), box->title());
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            add(w, QStringLiteral("items"), items.join(QLatin1Char('|')) + QStringLiteral(" @") + QString::number(list->currentIndex()));
        }
        if (auto* pages = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < pages->count(); ++i)
                add(w, QStringLiteral("tab%1").arg(i), pages->tabText(i));
    }
    for (QAction* a : window->findChildren<QAction*>())
        add(a, QStringLiteral("action"), a->text() + QLatin1Char('|') + a->toolTip());
    return out;
}

QStringList ventanasDeLaTabla()
{
    QStringList names;
    for (const FilaTraduccion& row : TablaTraduccion())
        if (!names.contains(QLatin1String(row.ventana)))
            names << QLatin1String(row.ventana);
    return names;
}

std::map<QString, QStringList> textosDe(const QStringList& windows)
{
    std::map<QString, QStringList> out;
    for (const QString& name : windows)
        if (QWidget* w = VentanaDeArranque(name))
            out[name] = textos(w);
    return out;
}

// A language database with the given texts (key "form:object" -> caption).
void escribeIdioma(const QString& file, const std::map<QString, QString>& texts, bool withTable = true)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    if (!withTable) {
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE otra (a TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return;
    }
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE traduccion (form INTEGER, object TEXT, caption TEXT)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO traduccion VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    for (const auto& [key, caption] : texts) {
        const QByteArray form = key.section(QLatin1Char(':'), 0, 0).toUtf8();
        const QByteArray object = key.section(QLatin1Char(':'), 1).toUtf8();
        const QByteArray text = caption.toUtf8();
        sqlite3_reset(insert);
        sqlite3_bind_int(insert, 1, form.toInt());
        sqlite3_bind_text(insert, 2, object.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, text.constData(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// Every key of the table with the text "T:<form>:<key>".
std::map<QString, QString> textosSinteticos()
{
    std::map<QString, QString> texts;
    for (const FilaTraduccion& row : TablaTraduccion())
        texts[claveDe(row)] = QStringLiteral("T:") + claveDe(row);
    return texts;
}

class Translation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(PrepareStartup(StartupWindows()), nullptr);
    }

    void TearDown() override { unit1_testing::deleteStartupWindows(); }

    QString idioma(const std::map<QString, QString>& texts, bool withTable = true)
    {
        const QString file = dir.filePath(QStringLiteral("idioma-%1.db").arg(++databases_));
        escribeIdioma(file, texts, withTable);
        return file;
    }

    QTemporaryDir dir;
    int databases_ = 0;
};

TEST(TranslationTable, KeepsTheWindowsInOrderWithTheirRows)
{
    const std::vector<std::pair<QString, int>> expected = {
        {"TForm1", 115}, {"TForm3", 26}, {"TForm4", 16},  {"TForm7", 4},   {"TForm11", 4},
        {"TForm2", 11},  {"TForm13", 21}, {"TForm14", 1}, {"TForm15", 9},  {"TForm17", 20},
        {"TForm18", 11}, {"TForm19", 10},  {"TForm25", 4}, {"TForm26", 19}, {"TForm27", 17},
        {"TForm34", 1},  {"TForm28", 1},  {"TForm32", 13}, {"TForm35", 1}, {"TForm36", 10},
    };
    std::vector<std::pair<QString, int>> found;
    for (const FilaTraduccion& row : TablaTraduccion()) {
        if (found.empty() || found.back().first != QLatin1String(row.ventana))
            found.emplace_back(QLatin1String(row.ventana), 0);
        ++found.back().second;
    }
    EXPECT_EQ(found, expected);
}

TEST_F(Translation, EveryRowReachesItsTargetAndMenuPositionsNameTheirEntries)
{
    for (const FilaTraduccion& row : TablaTraduccion()) {
        SCOPED_TRACE((QLatin1String(row.ventana) + QLatin1Char(' ') + QLatin1String(row.objetivo) + QLatin1Char(' ')
                      + claveDe(row))
                         .toStdString());
        QWidget* window = VentanaDeArranque(QLatin1String(row.ventana));
        ASSERT_NE(window, nullptr);
        QString why;
        QObject* target = SQLiteTraductor::ObjetivoDeFila(row, window, &why);
        ASSERT_NE(target, nullptr) << why.toStdString();
        if (row.escritura == Escritura::MenuCaption) {
            EXPECT_EQ(SQLiteTraductor::NombreDeEntrada(qobject_cast<QAction*>(target)), QLatin1String(row.entrada));
        }
        if (row.escritura == Escritura::TabCaption) {
            EXPECT_EQ(target->objectName(), QLatin1String(row.entrada));
        }
    }
}

TEST_F(Translation, ASyntheticLanguageReachesEveryTargetOnceAndNothingElse)
{
    static const QStringList outside = {QStringLiteral("TForm6"),  QStringLiteral("TForm8"),  QStringLiteral("TForm9"),
                                        QStringLiteral("TForm10"), QStringLiteral("TForm16"), QStringLiteral("TForm20"),
                                        QStringLiteral("TForm29")};
    const auto outsideBefore = textosDe(outside);
    ASSERT_EQ(outsideBefore.size(), std::size_t(outside.size()));

    EXPECT_TRUE(SQLiteTraductor::Traduce_Desde(idioma(textosSinteticos()), VentanaDeArranque));

    std::set<std::pair<QObject*, int>> written;
    std::map<QComboBox*, QStringList> lists;
    for (const FilaTraduccion& row : TablaTraduccion()) {
        SCOPED_TRACE((QLatin1String(row.ventana) + QLatin1Char(' ') + claveDe(row)).toStdString());
        QWidget* window = VentanaDeArranque(QLatin1String(row.ventana));
        QObject* target = SQLiteTraductor::ObjetivoDeFila(row, window);
        ASSERT_NE(target, nullptr);
        if (row.escritura == Escritura::ListItem) {
            lists[static_cast<QComboBox*>(target)] << QStringLiteral("T:") + claveDe(row);
            continue;
        }
        const int property = row.escritura == Escritura::Hint ? 1 : 0;
        EXPECT_TRUE(written.insert({target, property}).second) << "written twice";
        EXPECT_EQ(escrito(row, target, window), QStringLiteral("T:") + claveDe(row));
    }
    ASSERT_EQ(lists.size(), 2u);
    for (const auto& [box, items] : lists) {
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        EXPECT_EQ(shown, items) << box->objectName().toStdString();
        EXPECT_EQ(box->currentIndex(), -1) << "no entry is chosen until the window chooses one";
    }
    EXPECT_EQ(textosDe(outside), outsideBefore);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

// The window a row's target belongs to: the nearest window above it that is
// not a menu (a pop-up menu is a window of its own only while it is open).
QWidget* ventanaDuenya(QObject* target)
{
    for (QObject* up = target; up; up = up->parent())
        if (auto* widget = qobject_cast<QWidget*>(up); widget && widget->isWindow() && !qobject_cast<QMenu*>(widget))
            return widget;
    return nullptr;
}

TEST_F(Translation, EveryRowWritesIntoItsOwnWindowNotIntoTheDialogsItParents)
{
    // Tool windows are made with the main window as their parent and share
    // names with it ("Button1", "Label6", "GroupBox1").
    QWidget* watermark = VentanaDeArranque(QStringLiteral("TForm17"));
    ASSERT_EQ(watermark->parentWidget(), Form1);
    ASSERT_NE(watermark->findChild<QGroupBox*>(QStringLiteral("GroupBox1")), nullptr);
    for (const FilaTraduccion& row : TablaTraduccion()) {
        SCOPED_TRACE((QLatin1String(row.ventana) + QLatin1Char(' ') + QLatin1String(row.objetivo) + QLatin1Char(' ')
                      + claveDe(row))
                         .toStdString());
        QWidget* window = VentanaDeArranque(QLatin1String(row.ventana));
        QObject* target = SQLiteTraductor::ObjetivoDeFila(row, window);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(ventanaDuenya(target), window);
    }
}

// A dialog made with a window as its parent, and made before the window's own
// controls: a row of the window writes into the window's control of that
// name and leaves the dialog's alone.
TEST(TranslationBinding, ARowOfAWindowLeavesADialogsControlOfTheSameNameAlone)
{
    ScriptedDialogs::instance().clear();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget window;
    auto* dialog = new QDialog(&window);
    auto* panel = new QWidget(&window);
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    // The dialog's controls first.
    auto* dialogsLabel = named(new QLabel(QStringLiteral("del diálogo"), dialog), "Label6");
    auto* dialogsBox = named(new QGroupBox(QStringLiteral("del diálogo"), dialog), "GroupBox1");
    auto* dialogsButton = named(new QPushButton(dialog), "Button1");
    dialogsButton->setToolTip(QStringLiteral("del diálogo"));
    auto* ownLabel = named(new QLabel(panel), "Label6");
    auto* ownBox = named(new QGroupBox(panel), "GroupBox1");
    auto* ownButton = named(new QPushButton(panel), "Button1");
    const std::map<QString, QString> texts = {
        {"1:Label6", "T:1:Label6"}, {"1:GroupBox1", "T:1:GroupBox1"}, {"1:Hint_Button1", "T:1:Hint_Button1"}};
    const QString language = dir.filePath(QStringLiteral("idioma.db"));
    escribeIdioma(language, texts);

    // Only these rows find their targets here; the pass skips the others.
    SQLiteTraductor::Traduce_Desde(language, [&window](const QString& name) {
        return name == QLatin1String("TForm1") ? &window : nullptr;
    });

    EXPECT_EQ(ownLabel->text(), QStringLiteral("T:1:Label6"));
    EXPECT_EQ(ownBox->title(), QStringLiteral("T:1:GroupBox1"));
    EXPECT_EQ(ownButton->toolTip(), QStringLiteral("T:1:Hint_Button1"));
    EXPECT_EQ(dialogsLabel->text(), QStringLiteral("del diálogo"));
    EXPECT_EQ(dialogsBox->title(), QStringLiteral("del diálogo"));
    EXPECT_EQ(dialogsButton->toolTip(), QStringLiteral("del diálogo"));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

TEST_F(Translation, RunningTwiceLeavesWhatRunningOnceLeft)
{
    const QString language = idioma(textosSinteticos());
    ASSERT_TRUE(SQLiteTraductor::Traduce_Desde(language, VentanaDeArranque));
    const auto once = textosDe(ventanasDeLaTabla());
    ASSERT_TRUE(SQLiteTraductor::Traduce_Desde(language, VentanaDeArranque));
    EXPECT_EQ(textosDe(ventanasDeLaTabla()), once);
}

TEST_F(Translation, AKeyWithoutATextEmptiesItsTargetsOnly)
{
    auto texts = textosSinteticos();
    texts.erase(QStringLiteral("1:MainMenu4"));
    ASSERT_TRUE(SQLiteTraductor::Traduce_Desde(idioma(texts), VentanaDeArranque));
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->Acercade1->title(), QString());
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->Acercade2->text(), QStringLiteral("T:1:MainMenu4Sub2"));
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->Archivo1->title(), QStringLiteral("T:1:MainMenu1"));
}

TEST_F(Translation, ALanguageWithoutItsTableIsToldOnceAndEveryWindowKeepsItsTexts)
{
    const auto before = textosDe(ventanasDeLaTabla());
    EXPECT_FALSE(SQLiteTraductor::Traduce_Desde(idioma({}, /*withTable=*/false), VentanaDeArranque));
    EXPECT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_EQ(textosDe(ventanasDeLaTabla()), before);
}

TEST_F(Translation, EnglishSharesTheTextsTheRowsShare)
{
    SettingsStore settings;
    ASSERT_TRUE(settings.setActiveLanguage(1)); // English
    ASSERT_TRUE(TForm1TestAccess::Traduce_Todo(*Form1));
    auto& ui = *TForm1TestAccess::ui(*Form1);
    EXPECT_EQ(ui.Archivo1->title(), QStringLiteral("File"));
    EXPECT_EQ(ui.Opciones1->title(), ui.Mostraropciones1->text());
    const QAction* sortEntries[] = {ui.Ordenar1, ui.Ordenarportipodeimagen1, ui.Ordenarportamaodeimagen1,
                                    ui.Ordenarporfechadecreacin1, ui.Ordenarporfechadeedicin1};
    const QWidget* sortButtons[] = {ui.Button6, ui.Button7, ui.Button8, ui.Button9, ui.Button10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sortEntries[i]->text(), sortButtons[i]->toolTip()) << i;
    EXPECT_EQ(ui.Fliphorizontal1->text(), Form1->findChild<QAction*>(QStringLiteral("RotaralaIzquierda1"))->text());
    EXPECT_EQ(ui.FlipVertical1->text(), Form1->findChild<QAction*>(QStringLiteral("RotaralaDerecha1"))->text());
    EXPECT_EQ(Form26->ui->Label9->text(), Form26->ui->Label2->text());
    EXPECT_EQ(Form26->ui->Label10->text(), Form26->ui->Label3->text());
    EXPECT_EQ(Form26->ui->Label2->text(), QStringLiteral("Latitude"));
}

TEST_F(Translation, AChoiceMadeInAnOpenGpxWindowSurvivesAChangeOfLanguage)
{
    ASSERT_TRUE(TForm1TestAccess::Traduce_Todo(*Form1));
    EXPECT_EQ(Form27->ui->ComboBox1->count(), 3);
    EXPECT_EQ(Form27->ui->ComboBox2->count(), 4);
    Form27->ui->ComboBox1->setCurrentIndex(0); // "-1 hora"
    Form27->ui->ComboBox2->setCurrentIndex(3);

    SettingsStore settings;
    ASSERT_TRUE(settings.setActiveLanguage(1));
    ASSERT_TRUE(TForm1TestAccess::Traduce_Todo(*Form1));
    EXPECT_EQ(Form27->ui->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(Form27->ui->ComboBox1->currentText(), QStringLiteral("-1 hour"));
    EXPECT_EQ(Form27->ui->ComboBox2->currentIndex(), 3);
}

TEST_F(Translation, TheOptionsWindowsLanguageChangeTranslatesEveryWindowAtOnce)
{
    Form2->FormShow();
    Form2->ui->ComboBox1->setCurrentIndex(1); // English, chosen by the user
    Form2->ComboBox1Change();
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->Archivo1->title(), QStringLiteral("File"));
    EXPECT_EQ(Form2->ui->PageControl1->tabText(1), QStringLiteral("Languages"));

    Form2->ui->ComboBox1->setCurrentIndex(0);
    Form2->ComboBox1Change();
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->Archivo1->title(), QStringLiteral("Archivo"));
}

TEST_F(Translation, TheFirstStartAsksForTheLanguageBeforeTranslating)
{
    ASSERT_EQ(SettingsStore().text(QStringLiteral("primera_ejecucion"), QString()), QStringLiteral("0"));
    QString menuWhenAsked;
    ScriptedDialogs::instance().pushModal([&](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("Form16"));
        menuWhenAsked = TForm1TestAccess::ui(*Form1)->Archivo1->title();
        dialog->show(); // lists the languages
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        EXPECT_EQ(list->currentText(), QStringLiteral("English"));
        dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        return dialog->result();
    });
    TForm1TestAccess::FormShow(*Form1);
    EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
    EXPECT_EQ(menuWhenAsked, QStringLiteral("Archivo"));
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->Archivo1->title(), QStringLiteral("File"));
    EXPECT_EQ(SettingsStore().text(QStringLiteral("primera_ejecucion"), QString()), QStringLiteral("1"));
    // The tip on show, looked up before the choice, follows it.
    EXPECT_TRUE(TForm1TestAccess::ui(*Form1)->Label2->text().startsWith(QStringLiteral("Tip: ")))
        << TForm1TestAccess::ui(*Form1)->Label2->text().toStdString();

    // The next start asks nothing and is in English from the start.
    ScriptedDialogs::instance().clear();
    TForm1 next;
    TForm1* const first = Form1;
    Form1 = &next;
    const ScopeGuard firstBack([first] { Form1 = first; });
    TForm1TestAccess::FormShow(next);
    for (const auto& shown : ScriptedDialogs::instance().shown())
        EXPECT_NE(shown.name, QStringLiteral("Form16"));
    EXPECT_EQ(TForm1TestAccess::ui(next)->Archivo1->title(), QStringLiteral("File"));
}

TEST_F(Translation, ClosingTheLanguageWindowWithoutOkAsksAgainNextTime)
{
    ScriptedDialogs::instance().pushModal([](QDialog* dialog) {
        dialog->show();
        dialog->reject();
        return dialog->result();
    });
    TForm1TestAccess::FormShow(*Form1);
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->Archivo1->title(), QStringLiteral("Archivo"));
    EXPECT_EQ(SettingsStore().text(QStringLiteral("primera_ejecucion"), QString()), QStringLiteral("0"));
}

TEST_F(Translation, TheHiddenLanguageEntryOpensTheLanguageWindow)
{
    ScriptedDialogs::instance().pushCancel();
    ASSERT_TRUE(Form1->Comandos.run(QStringLiteral("Seleccindeidioma1")));
    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_EQ(ScriptedDialogs::instance().shown().front().name, QStringLiteral("Form16"));
}

} // namespace
