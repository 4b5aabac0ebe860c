// FormClose: the settings written, the temporary files removed.
#include "tests/mainwindow/unit1_fixture.h"
#include "tools/Form32_ImportarFotos2.h"
#include "ui_Form32_ImportarFotos2.h"

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

class CloseWindow : public MainWindowTest {};

TEST_F(CloseWindow, WritesTheLayoutAndLastFolderAndRemovesTemporaryFiles)
{
    const QString last = folder(QStringLiteral("o'brien photos"));
    makePhotos(last, 2);
    TForm1& w = makeWindow({last});
    TForm32 import(w.host());
    w.FormShow();
    finishIndexing();
    const QString catalog = w.catalogPath();
    const QString map = ProcesosImagen::GetWinTemp() + w.Nombre_Mapa;
    writeFile(map, 5);
    ASSERT_TRUE(QFileInfo::exists(catalog));

    w.ui->TrackBar1->setValue(4);
    w.Ventanadeinformacin1Click(); // info panel off
    w.SpeedButton3Click();         // folder panel off
    w.ui->PageControl2->setCurrentIndex(2);
    import.PonRutaPrograma(QStringLiteral("/opt/it's/import"));
    w.close();

    EXPECT_EQ(setting(QStringLiteral("display_size")), QStringLiteral("4"));
    EXPECT_EQ(setting(QStringLiteral("ventana_info")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("ventana_archivos")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("path_form32_exe")), QStringLiteral("/opt/it's/import"));
    EXPECT_EQ(setting(QStringLiteral("histograma")), QStringLiteral("2"));
    EXPECT_EQ(setting(QStringLiteral("ultimo_directorio")), last);
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_FALSE(QFileInfo::exists(map));
    EXPECT_EQ(ScriptedDialogs::instance().shown().size(), 0u);
}

TEST_F(CloseWindow, EmptyImportProgramKeepsTheStoredOne)
{
    setSetting(QStringLiteral("path_form32_exe"), QStringLiteral("/usr/bin/keep"));
    TForm1& w = makeWindow();
    TForm32 import(w.host());
    w.FormShow();
    // The import window got the stored program when the main window was shown.
    EXPECT_EQ(import.RutaPrograma(), QStringLiteral("/usr/bin/keep"));
    EXPECT_EQ(import.ui->Edit1->text(), QStringLiteral("keep"));
    import.PonRutaPrograma(QString());
    w.FormClose();
    EXPECT_EQ(setting(QStringLiteral("path_form32_exe")), QStringLiteral("/usr/bin/keep"));
}

TEST_F(CloseWindow, ClosingWhileIndexingStopsTheRunAndStillWritesSettings)
{
    const QString big = folder(QStringLiteral("big"));
    makePhotos(big, 800);
    TForm1& w = makeWindow({big});
    w.FormShow();
    ASSERT_TRUE(w.isIndexing());
    const QString catalog = w.catalogPath();
    w.close();
    EXPECT_FALSE(w.isIndexing());
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_EQ(setting(QStringLiteral("ultimo_directorio")), big);
}

TEST_F(CloseWindow, EachFailedSettingIsReportedAndTheOthersAreStillTried)
{
    TForm1& w = makeWindow();
    TForm32 import(w.host());
    w.FormShow();
    import.PonRutaPrograma(QStringLiteral("/usr/bin/darktable"));
    // Settings of another shape: every update fails.
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(config(), QStringLiteral("DROP TABLE configuracion")));
    ScriptedDialogs::instance().clear();
    w.FormClose();
    EXPECT_EQ(shownWithTitle(QStringLiteral("Atención")), 6); // the import window's program too
    for (const auto& s : ScriptedDialogs::instance().shown()) {
        if (s.title == QStringLiteral("Atención")) {
            EXPECT_EQ(s.text, QStringLiteral("Se ha producido un error al acceder a la BDD"));
        }
    }
}

} // namespace
