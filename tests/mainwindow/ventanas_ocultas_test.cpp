// The two windows created at start-up and never shown: the editors window
// (desktop entries) and the project notes window.
#include "mainwindow/external/DeteccionEditores.h"
#include "mainwindow/external/Form10_DeteccionEditores.h"
#include "mainwindow/projects/Form20_InformacionProyecto.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "ui_Form10_DeteccionEditores.h"
#include "ui_Form20_InformacionProyecto.h"

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;

namespace {

void entry(const QString& path, const QString& name, const QString& exec)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n\n[Desktop Action New]\nName=Otro\nExec=otro\n").toUtf8());
}

TEST(Editors, ListsEveryDesktopEntryAndSaysWhichEditorsItFound)
{
    QTemporaryDir user, system;
    entry(user.filePath(QStringLiteral("gimp.desktop")), QStringLiteral("GIMP"), QStringLiteral("gimp-2.10 %U"));
    entry(user.filePath(QStringLiteral("visor.desktop")), QStringLiteral("Visor"), QStringLiteral("visor %f"));
    entry(system.filePath(QStringLiteral("wine/Programs/Adobe Photoshop 2021.desktop")), QStringLiteral("Adobe Photoshop 2021"),
          QStringLiteral("env WINEPREFIX=/home/a/.wine wine Photoshop.exe"));
    const auto result = DeteccionEditores::EnumInstalledSoftware(
        {user.path(), QStringLiteral("/nonexistent/applications"), system.path()});
    EXPECT_TRUE(result.ok);
    const QStringList expected = {
        user.filePath(QStringLiteral("gimp.desktop")),
        QStringLiteral("GIMP ENCONTRADO"),
        QStringLiteral("gimp-2.10 %U"),
        user.filePath(QStringLiteral("visor.desktop")),
        system.filePath(QStringLiteral("wine/Programs/Adobe Photoshop 2021.desktop")),
        QStringLiteral("PHOTOSHOP ENCONTRADO"),
        QStringLiteral("env WINEPREFIX=/home/a/.wine wine Photoshop.exe"),
    };
    EXPECT_EQ(result.lineas, expected);
}

TEST(Editors, NoApplicationFolderIsAFailure)
{
    EXPECT_FALSE(DeteccionEditores::EnumInstalledSoftware({QStringLiteral("/nonexistent/applications")}).ok);
}

class HiddenWindows : public MainWindowTest {};

TEST_F(HiddenWindows, EditorsWindowFillsItsListAndTakesAProgramByHand)
{
    const QString applications = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications");
    entry(applications + QStringLiteral("/gimp.desktop"), QStringLiteral("GIMP"), QStringLiteral("gimp"));
    TForm10 form;
    EXPECT_TRUE(form.EnumInstalledSoftware());
    EXPECT_TRUE(form.ui->ListBox2->findItems(QStringLiteral("GIMP ENCONTRADO"), Qt::MatchExactly).size() == 1);
    EXPECT_FALSE(form.ui->ListBox2->isVisibleTo(&form));

    ScriptedDialogs::instance().pushText(QStringLiteral("/usr/bin/mi editor"));
    form.ui->Button2->click();
    EXPECT_EQ(form.ui->Edit1->text(), QStringLiteral("/usr/bin/mi editor"));
    ScriptedDialogs::instance().pushCancel();
    form.ui->Button2->click();
    EXPECT_EQ(form.ui->Edit1->text(), QStringLiteral("/usr/bin/mi editor"));
}

TEST_F(HiddenWindows, ProjectNotesQuoteTheTextAndReportThatTheCatalogueHasNoPlaceForThem)
{
    EXPECT_EQ(TForm20::Sentencia(QStringLiteral("Boda de O'Brien")),
              QStringLiteral("UPDATE InfoProyecto SET Info='Boda de O''Brien'"));
    const QString photos = folder(QStringLiteral("fotos"));
    makePhotos(photos, 1);
    TForm1& w = makeWindow({photos});
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    TForm20 notes;
    notes.ui->RichEdit1->setPlainText(QStringLiteral("Boda de O'Brien"));
    notes.ui->Button1->click();
    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front().text, TForm20::Sentencia(QStringLiteral("Boda de O'Brien")));
    EXPECT_EQ(shown.back().title, QStringLiteral("Error"));
    EXPECT_EQ(shown.back().text, TForm1TestAccess::Texto(w, 5, QStringLiteral("MsgBox1")));
    // The catalogue is as it was.
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 1u);
}

TEST_F(HiddenWindows, ProjectNotesApplyAChosenFontToTheSelection)
{
    TForm20 notes;
    EXPECT_EQ(notes.ui->RichEdit1->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(notes.ui->RichEdit1->font().pixelSize(), 16);
    notes.ui->RichEdit1->setPlainText(QStringLiteral("Notas"));
    notes.ui->RichEdit1->selectAll();
    QFont chosen(QStringLiteral("DejaVu Serif"), 20);
    chosen.setBold(true);
    ScriptedDialogs::instance().push({0, {}, {}, chosen, {}});
    notes.findChild<QAction*>(QStringLiteral("SelectFont1"))->trigger();
    const QTextCharFormat format = notes.ui->RichEdit1->textCursor().charFormat();
    EXPECT_EQ(format.font().family(), chosen.family());
    EXPECT_TRUE(format.font().bold());
    EXPECT_EQ(format.font().pointSize(), 20);
}

} // namespace
