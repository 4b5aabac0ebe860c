// FormClose: the settings written, this run's temporary files removed and
// the GPX window's left.
#include "geotag/gpx/TrackIndex.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/held_database_lock.h"
#include "tools/import/Form32_ImportarFotos2.h"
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
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    const QString catalog = TForm1TestAccess::catalogPath(w);
    const QString map = ProcesosImagen::GetWinTemp() + w.Nombre_Mapa;
    writeFile(map, 5);
    ASSERT_TRUE(QFileInfo::exists(catalog));

    TForm1TestAccess::ui(w)->TrackBar1->setValue(4);
    TForm1TestAccess::Ventanadeinformacin1Click(w); // info panel off
    TForm1TestAccess::SpeedButton3Click(w);         // folder panel off
    TForm1TestAccess::ui(w)->PageControl2->setCurrentIndex(2);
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

// What close deletes is this run's own: its catalogue and its map page.
// The GPX window's page and marker picture and the track index are shared
// names that stay until they are next made.
TEST_F(CloseWindow, DeletesTheRunsCatalogueAndMapPageAndKeepsTheGpxFiles)
{
    TForm1& w = makeWindow();
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    const QString temp = ProcesosImagen::GetWinTemp();
    const QString catalog = TForm1TestAccess::catalogPath(w);
    const QString map = temp + w.Nombre_Mapa;
    writeFile(map, 5);
    const QStringList kept = {temp + QStringLiteral("map.html"), temp + QStringLiteral("photo.png"),
                              gpx::TrackIndex::defaultPath()};
    for (const QString& file : kept)
        writeFile(file, 5);
    ASSERT_TRUE(QFileInfo::exists(catalog));
    w.close();
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_FALSE(QFileInfo::exists(map));
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

TEST_F(CloseWindow, EmptyImportProgramKeepsTheStoredOne)
{
    setSetting(QStringLiteral("path_form32_exe"), QStringLiteral("/usr/bin/keep"));
    TForm1& w = makeWindow();
    TForm32 import(w.host());
    TForm1TestAccess::FormShow(w);
    // The import window got the stored program when the main window was shown.
    EXPECT_EQ(import.RutaPrograma(), QStringLiteral("/usr/bin/keep"));
    EXPECT_EQ(import.ui->Edit1->text(), QStringLiteral("keep"));
    import.PonRutaPrograma(QString());
    TForm1TestAccess::FormClose(w);
    EXPECT_EQ(setting(QStringLiteral("path_form32_exe")), QStringLiteral("/usr/bin/keep"));
}

TEST_F(CloseWindow, ClosingWhileIndexingStopsTheRunAndStillWritesSettings)
{
    const QString big = folder(QStringLiteral("big"));
    makePhotos(big, 800);
    TForm1& w = makeWindow({big});
    TForm1TestAccess::FormShow(w);
    ASSERT_TRUE(TForm1TestAccess::isIndexing(w));
    const QString catalog = TForm1TestAccess::catalogPath(w);
    w.close();
    EXPECT_FALSE(TForm1TestAccess::isIndexing(w));
    EXPECT_FALSE(TForm1TestAccess::Timer1(w).isActive());
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_EQ(setting(QStringLiteral("ultimo_directorio")), big);
}

// The system asks the program to end (SIGTERM) while a close by the user
// waits on its offer to save: that close is never taken up again (the
// program ends inside the question), so the end does the clean-up itself.
TEST_F(CloseWindow, AnEndAskedForDuringTheOfferToSaveDoesTheCleanUp)
{
    struct MessageBox {
        TForm6 box;
        MessageBox() { Form6 = &box; }
        ~MessageBox() { Form6 = nullptr; }
    } messages;
    const QString shoot = folder(QStringLiteral("shoot"));
    makePhotos(shoot, 2);
    TForm1& w = makeWindow({shoot});
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    const QString catalog = TForm1TestAccess::catalogPath(w);
    ASSERT_TRUE(w.catalogExec(QStringLiteral("UPDATE InfoIndexado SET Modificacion='1'")));

    bool goneDuringTheQuestion = false;
    ScriptedDialogs::instance().pushModal([&](QDialog*) {
        w.CierraSinPreguntas();
        goneDuringTheQuestion = !QFileInfo::exists(catalog);
        return int(QDialog::Rejected);
    });
    w.close();

    EXPECT_TRUE(goneDuringTheQuestion);
    EXPECT_EQ(setting(QStringLiteral("ultimo_directorio")), shoot);
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
}

// Settings that cannot be written at close are told once, with the file,
// not once per setting; every setting is still tried.
struct UnwritableSettings {
    const char* name;
    std::function<void(const QString& config)> spoil;
    const char* reason; // SQLite's words in the message
};

void PrintTo(const UnwritableSettings& c, std::ostream* os) { *os << c.name; }

class CloseWithUnwritableSettings : public CloseWindow, public ::testing::WithParamInterface<UnwritableSettings> {};

TEST_P(CloseWithUnwritableSettings, IsToldOnceWithTheFile)
{
    TForm1& w = makeWindow();
    TForm32 import(w.host());
    TForm1TestAccess::FormShow(w);
    import.PonRutaPrograma(QStringLiteral("/usr/bin/darktable"));
    GetParam().spoil(config());
    ScriptedDialogs::instance().clear();
    TForm1TestAccess::FormClose(w);
    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_EQ(shown.size(), 1u) << ScriptedDialogs::instance().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0].title, QStringLiteral("Atención"));
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Se ha producido un error al acceder a la BDD")));
    EXPECT_TRUE(shown[0].text.contains(config()));
    EXPECT_TRUE(shown[0].text.contains(QLatin1String(GetParam().reason))) << shown[0].text.toStdString();
    // Every setting was tried.
    QStringList tried;
    for (const QString& line : memoLines())
        if (line.startsWith(QStringLiteral("Ajuste no guardado: ")))
            tried << line;
    EXPECT_EQ(tried.size(), 6); // the import window's program too
    // The catalogue went all the same.
    EXPECT_FALSE(QFileInfo::exists(TForm1TestAccess::catalogPath(w)));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseWithUnwritableSettings,
    ::testing::Values(
        UnwritableSettings{"ReadOnlyFile",
                           [](const QString& f) {
                               ASSERT_TRUE(QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
                           },
                           "readonly"},
        UnwritableSettings{"TableGone",
                           [](const QString& f) {
                               ASSERT_TRUE(SQLiteControl::SQLite_Exec(f, QStringLiteral("DROP TABLE configuracion")));
                           },
                           "no such table: configuracion"}),
    [](const ::testing::TestParamInfo<UnwritableSettings>& info) { return std::string(info.param.name); });


// Settings that another program holds at close (a sqlite3 shell in the middle
// of BEGIN EXCLUSIVE): one wait for the lock, not one per setting; one
// question that names the file and the last folder that would be lost; Retry
// once the other program has let go saves them all.
class CloseWhileSettingsInUse : public CloseWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseWhileSettingsInUse, AsksOnceAndRetrySavesEverything)
{
    const bool retry = GetParam();
    const QString last = folder(QStringLiteral("last shoot"));
    TForm1& w = makeWindow({last});
    TForm32 import(w.host());
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    TForm1TestAccess::ui(w)->TrackBar1->setValue(5);
    import.PonRutaPrograma(QStringLiteral("/usr/bin/darktable"));
    ScriptedDialogs::instance().clear();

    testing_support::HeldDatabaseLock other(config());
    ASSERT_TRUE(other.held());
    testing_support::Answer answer;
    answer.code = retry ? QMessageBox::Retry : QMessageBox::Discard;
    answer.onShown = [&] { other.release(); };
    ScriptedDialogs::instance().push(answer);
    w.close();

    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_EQ(shown.size(), 1u) << ScriptedDialogs::instance().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0].title, QStringLiteral("Atención"));
    EXPECT_TRUE(shown[0].text.contains(config()));
    EXPECT_TRUE(shown[0].text.contains(last));
    EXPECT_TRUE(shown[0].text.contains(
        TForm1TestAccess::Texto(w, 1, QStringLiteral("MsgBoxAjustesEnUso")).section(QStringLiteral("%1"), 0, 0)));
    EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());

    // The lock was met once; the settings after it were not tried behind it.
    QStringList waited;
    QStringList skipped;
    for (const QString& line : memoLines()) {
        if (!line.startsWith(QStringLiteral("Ajuste no guardado: ")))
            continue;
        (line.endsWith(QStringLiteral("(no intentado)")) ? skipped : waited) << line;
    }
    EXPECT_EQ(waited.size(), 1) << waited.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(skipped.size(), 5);

    EXPECT_EQ(setting(QStringLiteral("ultimo_directorio")), retry ? last : QString());
    EXPECT_EQ(setting(QStringLiteral("display_size")), retry ? QStringLiteral("5") : QStringLiteral("2"));
    EXPECT_EQ(setting(QStringLiteral("path_form32_exe")), retry ? QStringLiteral("/usr/bin/darktable") : QString());
    EXPECT_FALSE(QFileInfo::exists(TForm1TestAccess::catalogPath(w)));
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseWhileSettingsInUse, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Retry" : "Discard"; });

} // namespace
