// The main window's own menu commands: every entry of the menus, tool bar and
// pop-up is served by this window, by a tool window, or does nothing by
// design; the commands served here are enabled through their registration and
// hand photos, folders and web pages to other programs as one argument each.
#include "mainwindow/about/Form7_Acercade.h"
#include "mainwindow/external/ProgramasExternos.h"
#include "mainwindow/update/Form15b_Actualizador.h"
#include "platform/histogram_box.h"
#include "services/CommandNames.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QAbstractButton>
#include <QAction>
#include <QSet>

using namespace unit1_testing;
using testing_support::RecordingLauncher;
using testing_support::ScriptedDialogs;
using testing_support::Shown;

namespace {

// Served by the main window itself.
const QStringList kServedHere = {
    QStringLiteral("Acercade2"),           QStringLiteral("Buscaractualizaciones1"), QStringLiteral("Ayuda1"),
    QStringLiteral("Forodesoporte1"),      QStringLiteral("ToolButton20"),           QStringLiteral("AbrirconPhotoshop1"),
    QStringLiteral("Abrirconotroeditor1"), QStringLiteral("Abrirenelexplorador1"),   QStringLiteral("Renombrarimagenfsica1"),
    QStringLiteral("ToolButton4"),         QStringLiteral("Informacindeproyecto1"),  QStringLiteral("Importar1"),
    QStringLiteral("Seleccindeidioma1"),
};

// Served by tool windows, which register them when they are created.
const QStringList kServedByTools = {
    QStringLiteral("ToolButton3"),          QStringLiteral("Abrirenmodovisin1"),   QStringLiteral("Button1"),
    QStringLiteral("Button12"),             QStringLiteral("VerHistogramas1"),     QStringLiteral("ToolButton8"),
    QStringLiteral("Editarmetadatos1"),     QStringLiteral("ToolButton10"),        QStringLiteral("Exportarimagenes1"),
    QStringLiteral("ImportarficheroGPX1"),  QStringLiteral("BorrarinformacinGPS1"), QStringLiteral("VerEditarinformacinGPS1"),
    QStringLiteral("ToolButton17"),         QStringLiteral("ToolButton11"),        QStringLiteral("Marcadeagua1"),
    QStringLiteral("ToolButton1"),          QStringLiteral("Editar2"),             QStringLiteral("Sesinfotogrfica1"),
};

// Entries with no work behind them (all hidden but one).
const QStringList kNoAction = {
    QStringLiteral("Exportar1"),    QStringLiteral("Seleccindecolores1"), QStringLiteral("AbrirconAffinity1"),
    QStringLiteral("ToolButton2"),  QStringLiteral("VerHistograma1"),
};

class MenuCommands : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RecordingLauncher::instance().started.clear();
        RecordingLauncher::instance().opened.clear();
        // Only what a test puts on the PATH is found there.
        bin = folder(QStringLiteral("bin"));
        qputenv("PATH", bin.toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        MainWindowTest::TearDown();
    }

    // A program on the PATH that does nothing.
    QString stub(const QString& name)
    {
        const QString path = bin + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // A window on a folder with blanks in its name holding two photos, the second selected.
    TForm1& windowOnPhotos()
    {
        photos = folder(QStringLiteral("sesión de boda"));
        writeFile(photos + QStringLiteral("/a.jpg"), 10);
        writeFile(photos + QStringLiteral("/foto con espacios.jpg"), 10);
        TForm1& w = makeWindow({photos});
        TForm1TestAccess::FormShow(w);
        finishIndexing();
        EXPECT_EQ(w.gridImageCount(), 2);
        w.gridSetSelectedIndex(w.gridIndexOf(photos + QStringLiteral("/foto con espacios.jpg")));
        return w;
    }

    void trigger(TForm1& w, const QString& name)
    {
        QAction* action = w.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        ASSERT_TRUE(action->isEnabled()) << name.toStdString();
        action->trigger();
    }

    static const std::vector<RecordingLauncher::Start>& started() { return RecordingLauncher::instance().started; }
    static const std::vector<QUrl>& opened() { return RecordingLauncher::instance().opened; }

    QString bin;
    QString photos;
    const QByteArray savedPath = qgetenv("PATH");
};

TEST_F(MenuCommands, EveryEntryIsServedHereByAToolOrByNothing)
{
    QSet<QString> all;
    for (const QStringList* list : {&kServedHere, &kServedByTools, &kNoAction})
        for (const QString& name : *list) {
            EXPECT_FALSE(all.contains(name)) << name.toStdString() << " is listed twice";
            all.insert(name);
        }
    const QStringList entries = TForm1TestAccess::toolCommandNames();
    for (const QString& name : entries)
        EXPECT_TRUE(all.contains(name)) << name.toStdString() << " is served by no one";
    for (const QString& name : std::as_const(all))
        EXPECT_TRUE(entries.contains(name)) << name.toStdString() << " is not an entry that waits for a command";
}

TEST_F(MenuCommands, TheWindowRegistersExactlyItsOwnCommandsAndTheirEntriesAreEnabled)
{
    stub(QStringLiteral("photoshop"));
    TForm1& w = makeWindow();
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
    QStringList registered = w.Comandos.names();
    registered.removeAll(QString(cmd::kReviewShow));
    registered.sort();
    QStringList expected = kServedHere;
    expected.sort();
    EXPECT_EQ(registered, expected);
    // (A hidden entry is disabled by its hiding: the language entry waits unseen.)
    for (const QString& name : kServedHere)
        for (QAction* action : w.findChildren<QAction*>(name))
            EXPECT_TRUE(action->isEnabled() || !action->isVisible()) << name.toStdString();
    for (const QString& name : kServedByTools + kNoAction) {
        for (QAction* action : w.findChildren<QAction*>(name))
            EXPECT_FALSE(action->isEnabled()) << name.toStdString();
        for (QAbstractButton* button : w.findChildren<QAbstractButton*>(name))
            EXPECT_FALSE(button->isEnabled()) << name.toStdString();
    }
}

TEST_F(MenuCommands, PhotoshopGetsTheSelectedPhotoAsOneArgument)
{
    const QString photoshop = stub(QStringLiteral("photoshop"));
    TForm1& w = windowOnPhotos();
    trigger(w, QStringLiteral("AbrirconPhotoshop1"));
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0].program, photoshop);
    EXPECT_EQ(started()[0].arguments, QStringList{photos + QStringLiteral("/foto con espacios.jpg")});
    EXPECT_FALSE(started()[0].waited);
}

TEST_F(MenuCommands, PhotoAndFolderGoToTheDesktopsHandlerAsOneArgument)
{
    const QString xdgOpen = stub(QStringLiteral("xdg-open"));
    TForm1& w = windowOnPhotos();
    trigger(w, QStringLiteral("Abrirconotroeditor1"));
    trigger(w, QStringLiteral("Abrirenelexplorador1"));
    ASSERT_EQ(started().size(), 2u);
    EXPECT_EQ(started()[0].program, xdgOpen);
    EXPECT_EQ(started()[0].arguments, QStringList{photos + QStringLiteral("/foto con espacios.jpg")});
    EXPECT_EQ(started()[1].program, xdgOpen);
    EXPECT_EQ(started()[1].arguments, QStringList{photos});
    EXPECT_TRUE(opened().empty());
}

TEST_F(MenuCommands, WithoutXdgOpenTheToolkitFindsTheHandler)
{
    TForm1& w = windowOnPhotos();
    trigger(w, QStringLiteral("Abrirconotroeditor1"));
    EXPECT_TRUE(started().empty());
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0], QUrl::fromLocalFile(photos + QStringLiteral("/foto con espacios.jpg")));
}

TEST_F(MenuCommands, WithNothingSelectedPhotoCommandsDoNothingAndTheFileManagerShowsTheFolder)
{
    stub(QStringLiteral("photoshop"));
    const QString xdgOpen = stub(QStringLiteral("xdg-open"));
    TForm1& w = windowOnPhotos();
    w.gridSetSelectedIndex(-1);
    trigger(w, QStringLiteral("AbrirconPhotoshop1"));
    trigger(w, QStringLiteral("Abrirconotroeditor1"));
    EXPECT_TRUE(started().empty());
    trigger(w, QStringLiteral("Abrirenelexplorador1"));
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0].arguments, QStringList{w.Directory()});
}

TEST_F(MenuCommands, HelpAndForumOpenTheMakersPagesOverHttps)
{
    TForm1& w = makeWindow();
    trigger(w, QStringLiteral("Ayuda1"));
    trigger(w, QStringLiteral("Forodesoporte1"));
    trigger(w, QStringLiteral("ToolButton20"));
    const std::vector<QUrl> expected = {ProgramasExternos::Web(QStringLiteral("/blog")),
                                        ProgramasExternos::Web(QStringLiteral("/foro")),
                                        ProgramasExternos::Web(QStringLiteral("/foro"))};
    EXPECT_EQ(opened(), expected);
    for (const QUrl& url : opened())
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
}

TEST_F(MenuCommands, AboutAndUpdatesShowTheirWindows)
{
    TForm1& w = makeWindow();
    TForm7 about;
    TForm15 updates;
    Form7 = &about;
    Form15 = &updates;
    ScriptedDialogs::instance().pushCancel();
    ScriptedDialogs::instance().pushCancel();
    trigger(w, QStringLiteral("Acercade2"));
    trigger(w, QStringLiteral("Buscaractualizaciones1"));
    Form7 = nullptr;
    Form15 = nullptr;
    QStringList modals;
    for (const auto& s : ScriptedDialogs::instance().shown())
        if (s.kind == Shown::Modal)
            modals << s.name;
    EXPECT_EQ(modals, (QStringList{QStringLiteral("TForm7"), QStringLiteral("TForm15")}));
    // Offline in tests: the update window says so and asks nobody.
    EXPECT_EQ(updates.estado(), TForm15::Estado::SinConexion);
}

TEST_F(MenuCommands, TheInformationPanelsHistogramsRunTheHistogramWindowsCommand)
{
    TForm1& w = makeWindow();
    emit TForm1TestAccess::ui(w)->HistogramBox2->clicked(); // nothing registered yet: nothing happens
    int shown = 0;
    w.Comandos.add(QStringLiteral("VerHistogramas1"), [&] { ++shown; });
    emit TForm1TestAccess::ui(w)->HistogramBox1->clicked();
    emit TForm1TestAccess::ui(w)->HistogramBox3->clicked();
    emit TForm1TestAccess::ui(w)->HistogramBox5->clicked();
    EXPECT_EQ(shown, 3);
}

} // namespace
