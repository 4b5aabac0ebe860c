// FormClose: the settings written, the temporary files removed.
#include "tests/mainwindow/unit1_fixture.h"

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

class CloseWindow : public MainWindowTest {};

TEST_F(CloseWindow, WritesTheLayoutAndLastFolderAndRemovesTemporaryFiles)
{
    const QString last = folder(QStringLiteral("o'brien photos"));
    makePhotos(last, 2);
    TForm1& w = makeWindow({last});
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
    w.Pendiente_Pon_Ruta_Programa_Importacion(QStringLiteral("/opt/it's/import"));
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
    w.FormShow();
    EXPECT_EQ(w.Pendiente_Ruta_Programa_Importacion(), QStringLiteral("/usr/bin/keep"));
    w.Pendiente_Pon_Ruta_Programa_Importacion(QString());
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
    w.FormShow();
    // Settings of another shape: every update fails.
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(config(), QStringLiteral("DROP TABLE configuracion")));
    ScriptedDialogs::instance().clear();
    w.FormClose();
    EXPECT_EQ(shownWithTitle(QStringLiteral("Atención")), 5);
    for (const auto& s : ScriptedDialogs::instance().shown()) {
        if (s.title == QStringLiteral("Atención")) {
            EXPECT_EQ(s.text, QStringLiteral("Se ha producido un error al acceder a la BDD"));
        }
    }
}

} // namespace
