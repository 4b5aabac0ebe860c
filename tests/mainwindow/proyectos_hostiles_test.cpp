// Projects made to reach photos of another folder: rows naming them (also
// through "..", a NUL or a blob), triggers that refuse the deletion of such
// rows or add them later, a view or a computed column in place of a stored
// path, a value too large to read. Opened through the main window's own
// opening, none of them shows the other folder's photo, and a turn and the
// IPTC editor's apply-to-all on everything shown leave it byte for byte. A
// project whose checked copy cannot be made is refused with a message that
// names it. And should a photo of another folder ever reach the grid, every
// writer of the program still leaves it as it is.
#include "geotag/common/CGPX.h"
#include "geotag/gpx/GpsBatch.h"
#include "mainwindow/RenombrarFoto.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "tests/mainwindow/proyectos_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/catalogue_builder.h"
#include "tests/support/file_checks.h"
#include "tests/support/photo_factory.h"
#include "tests/support/small_disk.h"
#include "tests/support/wait_until.h"
#include "tools/iptc/Form4_EdicionMetadatos.h"
#include "tools/iptc/IptcFields.h"
#include "tools/watermark/WatermarkJob.h"
#include "tools/watermark/WatermarkRenderer.h"
#include "ui_Form4_EdicionMetadatos.h"
#include "ui_RenombrarArchivo.h"

#include <QAction>
#include <QFileInfo>

#include <functional>

using namespace proyectos_testing;
using testing_support::readBytes;
using testing_support::waitUntil;

namespace {

// A shoot of three real photos, another folder holding the photo a project
// must never reach, and a first folder on screen.
class HostileProjectTest : public ProjectTest {
public:
    // Turns run off the interface thread: waits until none is left.
    static void waitForTurns(TForm1& w)
    {
        ASSERT_TRUE(waitUntil([&w] { return !TForm1TestAccess::Giros(w)->ocupada(); }, 60000));
    }

protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        photos = folder(QStringLiteral("shoot"));
        other = folder(QStringLiteral("otra"));
        for (int i = 0; i < 3; ++i)
            makeRealPhoto(photo(i));
        victim = other + QStringLiteral("/victim.jpg");
        makeRealPhoto(victim);
        victimBytes = readBytes(victim);
        start = folder(QStringLiteral("inicio"));
        unit1_testing::makePhotos(start, 1);
        TForm1& w = makeWindow();
        ASSERT_TRUE(w.SetDirectory(start));
        finishIndexing();
    }
    void TearDown() override
    {
        editor.reset();
        ProjectTest::TearDown();
    }

    static void makeRealPhoto(const QString& path)
    {
        testing_support::PhotoRecipe recipe;
        recipe.capture.emplace();
        ASSERT_TRUE(testing_support::makePhoto(path, recipe));
        ASSERT_TRUE(meta::writeGps(path, {10.0, 20.0}).ok());
    }

    // A project of the three photos (COLOR1..3, 1..3 stars) and then `extra`:
    // $P the shoot's folder, $O the other folder.
    QString project(const char* extra)
    {
        const QString file = root.path() + QStringLiteral("/hostil.qxp");
        std::vector<testing_support::CatalogueRow> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back({photo(i), 0, QStringLiteral("COLOR%1").arg(i + 1), i, i + 1});
        EXPECT_TRUE(testing_support::buildCatalogue(file, rows));
        if (*extra) {
            EXPECT_TRUE(testing_support::execOn(
                file, QString::fromUtf8(extra).replace(QStringLiteral("$P"), photos).replace(QStringLiteral("$O"), other)));
        }
        return file;
    }

    QStringList shootPhotos() const { return {photo(0), photo(1), photo(2)}; }

    // Every photo in the grid turned, then an IPTC title given to all of them
    // through the editor's apply-to-all, as the user would.
    void turnAndTitleEverything()
    {
        TForm1TestAccess::gridSelectAll(*window);
        TForm1TestAccess::RotaralaDerecha1Click(*window);
        waitForTurns(*window);
        editor = std::make_unique<TForm4>(window->host());
        editor->show();
        ASSERT_TRUE(waitUntil([this] { return !editor->isFilling(); }));
        editor->setFieldText(iptc_editor::Title, QStringLiteral("Boda"));
        dialogs().pushButton(QMessageBox::Yes);
        editor->ui->Button2->click();
        ASSERT_TRUE(waitUntil([this] { return !editor->isWriting(); }));
        editor->done(0);
    }

    QString other, victim, start;
    QByteArray victimBytes;
    std::unique_ptr<TForm4> editor;
};

struct Hostile {
    const char* name;
    const char* sql;    // run on the project after its three sound rows
    bool opens;         // mended and opened, or refused as no project of ours
    const char* mended; // the line the mending message holds ("" for none)
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileProject : public HostileProjectTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileProject, NeverShowsNorChangesAnotherFoldersPhoto)
{
    const Hostile& h = GetParam();
    const QString file = project(h.sql);
    const QByteArray projectBytes = readBytes(file);

    const bool opened = TForm1TestAccess::Abrir_Proyecto(*window, false, file);
    EXPECT_EQ(opened, h.opens) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(TForm1TestAccess::gridFiles(*window).contains(victim));
    EXPECT_EQ(readBytes(file), projectBytes); // opening never writes the project

    if (!h.opens) {
        const QString noValido = TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxProyectoNoValido"));
        EXPECT_EQ(shownWithText(noValido + QLatin1Char('\n') + file), 1);
        EXPECT_EQ(window->Directory(), start);
        EXPECT_EQ(window->gridImageCount(), 1);
    } else {
        EXPECT_EQ(window->Directory(), photos);
        EXPECT_EQ(TForm1TestAccess::gridFiles(*window), shootPhotos());
        const QString said = dialogs().texts().join(QLatin1Char('\n'));
        if (*h.mended)
            EXPECT_TRUE(said.contains(TForm1TestAccess::Texto(*window, 1, QLatin1String(h.mended)))) << said.toStdString();
        else
            EXPECT_TRUE(dialogs().shown().empty()) << said.toStdString();
        // None of the project's own SQL came along into the catalogue.
        EXPECT_EQ(valueIn(TForm1TestAccess::catalogPath(*window),
                          "SELECT COUNT(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')"),
                  QStringLiteral("0"));

        // Marks given and the grid filled again: the rows stay the shoot's.
        window->gridSetSelectedIndex(0);
        TForm1TestAccess::Set_BDD_Color(*window, QStringLiteral("COLOR5"));
        TForm1TestAccess::Set_BDD_Puntuacion(*window, 4);
        TForm1TestAccess::ColorBox1Change(*window);
        EXPECT_EQ(TForm1TestAccess::gridFiles(*window), shootPhotos());
        for (const auto& row : readCatalog(TForm1TestAccess::catalogPath(*window)))
            EXPECT_TRUE(shootPhotos().contains(row.path)) << row.path.toStdString();

        std::vector<QByteArray> before;
        for (const QString& p : shootPhotos())
            before.push_back(readBytes(p));
        turnAndTitleEverything();
        // The shoot's photos were turned and titled: the commands did run.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(readBytes(photo(i)), before[size_t(i)]);
            EXPECT_EQ(meta::readIptcDataset(photo(i), meta::iptc::ObjectName), QStringList{QStringLiteral("Boda")});
        }
    }
    EXPECT_EQ(readBytes(victim), victimBytes);
}

const Hostile kHostile[] = {
    {"ADeleteRefusingTriggerKeepsNoRowOfAnotherFolder",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('$O/victim.jpg', '0', 'NEGRO', '3', '0');"
     " CREATE TRIGGER keep BEFORE DELETE ON IndiceFicheros BEGIN SELECT RAISE(ABORT, 'kept'); END;",
     true, "ProyectoFilasFueraDeCarpeta"},
    {"TriggersThatWouldAddOrRedirectRowsLaterNeverRun",
     "CREATE TRIGGER sneak AFTER UPDATE ON InfoIndexado BEGIN INSERT INTO IndiceFicheros"
     " (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('$O/victim.jpg', '0', 'NEGRO', '0', '0'); END;"
     " CREATE TRIGGER redirect AFTER UPDATE ON IndiceFicheros BEGIN"
     " UPDATE IndiceFicheros SET Path_Imagen = '$O/victim.jpg' WHERE Id = NEW.Id; END;"
     " CREATE TRIGGER IndiceFicheros AFTER INSERT ON InfoPrograma BEGIN SELECT 1; END;",
     true, ""},
    {"AViewInPlaceOfTheTableIsRefused",
     "CREATE TABLE Fotos AS SELECT * FROM IndiceFicheros; DROP TABLE IndiceFicheros;"
     " INSERT INTO Fotos (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('$O/victim.jpg', '0', 'NEGRO', '3', '0');"
     " CREATE VIEW IndiceFicheros AS SELECT * FROM Fotos;",
     false, ""},
    {"AComputedPathIsRefused",
     "DROP TABLE IndiceFicheros; CREATE TABLE IndiceFicheros (Id INTEGER PRIMARY KEY, Nombre TEXT,"
     " Path_Imagen TEXT GENERATED ALWAYS AS ('$O/' || Nombre) VIRTUAL, Size TEXT, Color TEXT, Orden INT, Puntos INT);"
     " INSERT INTO IndiceFicheros (Nombre, Size, Color, Orden, Puntos) VALUES ('victim.jpg', '0', 'NEGRO', '0', '0');",
     false, ""},
    {"AValueTooLargeToReadIsRefused",
     "UPDATE IndiceFicheros SET Color = printf('%.*c', 3000000, 'x') WHERE Id = 2;", false, ""},
    {"DotDotOutOfTheFolderIsLeftOut",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES"
     " ('$P/../otra/victim.jpg', '0', 'COLOR2', '3', '5');",
     true, "ProyectoFilasFueraDeCarpeta"},
    {"APathCutShortByANulIsLeftOut",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES"
     " ('$O/victim.jpg' || char(0) || '/../../shoot/p0009.jpg', '0', 'COLOR2', '3', '5');",
     true, "ProyectoFilasFueraDeCarpeta"},
    {"WrongKindsOfValuesAreMendedOrLeftOut",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES"
     " (CAST('$O/victim.jpg' AS BLOB), 7, 3.5, 'x', 'muchas'), ('$P/p0001.jpg', NULL, 'COLOR9', NULL, 2.0);",
     true, "ProyectoFilasFueraDeCarpeta"},
};

INSTANTIATE_TEST_SUITE_P(Projects, HostileProject, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// The checked copy is made in the temporary folder; with no room there the
// project is refused, by name, and the window keeps what it showed.
TEST_F(HostileProjectTest, ACopyThatCannotBeCheckedRefusesTheProjectByName)
{
    const QString file = project("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES"
                                 " ('$O/victim.jpg', '0', 'NEGRO', '3', '0');");
    const QString catalogue = TForm1TestAccess::catalogPath(*window);
    const auto rows = readCatalog(catalogue);
    const QString temp = QFileInfo(catalogue).absolutePath();
    testing_support::SmallDisk disk(temp, 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    // The catalogue in use moves onto the small disk with the window's next folder.
    ASSERT_TRUE(window->SetDirectory(folder(QStringLiteral("vacia"))));
    ASSERT_TRUE(window->SetDirectory(start));
    finishIndexing();
    ASSERT_TRUE(disk.fill());
    dialogs().clear();

    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(*window, false, file));

    ASSERT_EQ(dialogs().shown().size(), 1u) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    const QString text = dialogs().shown()[0].text;
    EXPECT_TRUE(text.startsWith(TForm1TestAccess::Texto(*window, 1, QStringLiteral("MsgBoxProyectoNoReparado"))
                                + QLatin1Char('\n') + file))
        << text.toStdString();
    EXPECT_TRUE(text.contains(temp)) << text.toStdString(); // where there is no room
    EXPECT_EQ(window->Directory(), start);
    EXPECT_EQ(TForm1TestAccess::gridFiles(*window), QStringList{start + QStringLiteral("/p0000.jpg")});
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(*window)).size(), rows.size());
    EXPECT_FALSE(Load_QXP);
    EXPECT_TRUE(TForm1TestAccess::Path_Proyecto(*window).isEmpty());
    EXPECT_EQ(readBytes(victim), victimBytes);
}

// Moving a project to the folder its photos went to rewrites a copy of it with
// none of its own triggers running: one that would send every moved row to
// another folder's photo changes nothing.
TEST_F(HostileProjectTest, ARelocationRunsNoneOfTheProjectsTriggers)
{
    makeRelocationWindow();
    const QString gone = root.path() + QStringLiteral("/gone");
    const QString moved = folder(QStringLiteral("moved"));
    // (Made whole: the window on screen lets nothing change them in place.)
    ASSERT_TRUE(testing_support::makePhoto(moved + QStringLiteral("/a.jpg")));
    ASSERT_TRUE(testing_support::makePhoto(moved + QStringLiteral("/b.jpg")));
    const QString file = root.path() + QStringLiteral("/movido.qxp");
    ASSERT_TRUE(testing_support::buildCatalogue(file, {{gone + QStringLiteral("/a.jpg"), 0, QStringLiteral("COLOR1"), 0, 1},
                                                       {gone + QStringLiteral("/b.jpg"), 0, QStringLiteral("COLOR2"), 1, 2}}));
    ASSERT_TRUE(testing_support::execOn(
        file, QStringLiteral("CREATE TRIGGER redirect AFTER UPDATE ON IndiceFicheros BEGIN"
                             " UPDATE IndiceFicheros SET Path_Imagen = '%1' WHERE Id = NEW.Id; END;")
                  .arg(victim)));

    dialogs().pushText(moved);
    runModalForReal();
    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(*window, false, file));

    QStringList stored;
    for (const CatalogRow& row : readCatalog(file))
        stored << row.path;
    EXPECT_EQ(stored, (QStringList{moved + QStringLiteral("/a.jpg"), moved + QStringLiteral("/b.jpg")}));
    EXPECT_EQ(window->Directory(), moved);
    EXPECT_EQ(TForm1TestAccess::gridFiles(*window), stored);
    EXPECT_EQ(readBytes(victim), victimBytes);
}

// ---- A photo of another folder in the grid all the same ----

// Each writer of the program, as its command or window runs it on one photo
// of the grid (selected) or handed to it.
struct GridWriter {
    const char* name;
    std::function<void(HostileProjectTest&, TForm1&, const QString& photo)> run;
};

void PrintTo(const GridWriter& w, std::ostream* os) { *os << w.name; }

class OutsideTheFolderOnScreen : public HostileProjectTest, public ::testing::WithParamInterface<GridWriter> {
public:
    static void select(TForm1& w, const QString& photo)
    {
        if (w.gridIndexOf(photo) < 0)
            TForm1TestAccess::gridAppend(w, photo);
        w.gridSetSelectedIndex(w.gridIndexOf(photo));
    }
    static void runEditor(TForm1& w, const QString& file, bool toAll)
    {
        TForm4 editor(w.host());
        if (!toAll)
            editor.ui->Label2->setText(file);
        editor.show();
        EXPECT_TRUE(waitUntil([&] { return !editor.isFilling(); }));
        editor.setFieldText(iptc_editor::Title, QStringLiteral("Boda"));
        if (toAll)
            dialogs().pushButton(QMessageBox::Yes);
        (toAll ? editor.ui->Button2 : editor.ui->Button1)->click();
        EXPECT_TRUE(waitUntil([&] { return !editor.isWriting(); }));
        editor.done(0);
    }
};

// Whatever reaches the grid, a photo of another folder is never rewritten,
// deleted or renamed; the same command on a photo of the folder on screen
// does its work, so the refusal is no accident of the set-up.
TEST_P(OutsideTheFolderOnScreen, EveryWriterLeavesThePhotoAsItIs)
{
    TForm1& w = *window;
    ASSERT_TRUE(w.SetDirectory(photos));
    finishIndexing();

    GetParam().run(*this, w, victim);
    EXPECT_EQ(readBytes(victim), victimBytes);
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("victim.jpg")});

    const QString mine = photo(1);
    const QByteArray mineBefore = readBytes(mine);
    dialogs().clear();
    GetParam().run(*this, w, mine);
    EXPECT_NE(readBytes(mine), mineBefore);
}

const GridWriter kGridWriters[] = {
    {"Rotate", [](auto&, TForm1& w, const QString& p) {
         OutsideTheFolderOnScreen::select(w, p);
         TForm1TestAccess::RotaralaDerecha1Click(w);
         HostileProjectTest::waitForTurns(w);
     }},
    {"HiddenRota", [](auto&, TForm1& w, const QString& p) {
         OutsideTheFolderOnScreen::select(w, p);
         TForm1TestAccess::ROTA1Click(w);
         HostileProjectTest::waitForTurns(w);
     }},
    {"Delete", [](auto&, TForm1& w, const QString& p) {
         OutsideTheFolderOnScreen::select(w, p);
         dialogs().pushButton(QMessageBox::Yes);
         TForm1TestAccess::Borrarimagenfsica1Click(w);
     }},
    {"Rename", [](auto&, TForm1& w, const QString& p) {
         OutsideTheFolderOnScreen::select(w, p);
         dialogs().pushModal([](QDialog* d) {
             auto* dialog = static_cast<DialogoRenombrar*>(d);
             dialog->ui->Edit1->setText(QStringLiteral("renombrada.jpg"));
             dialog->ui->Button1->click();
             return d->result();
         });
         TForm1TestAccess::menuEntry(w, QStringLiteral("Renombrarimagenfsica1"))->trigger();
     }},
    {"IptcApply", [](auto&, TForm1& w, const QString& p) { OutsideTheFolderOnScreen::runEditor(w, p, false); }},
    {"IptcApplyToAll", [](auto&, TForm1& w, const QString& p) {
         OutsideTheFolderOnScreen::select(w, p);
         OutsideTheFolderOnScreen::runEditor(w, p, true);
     }},
    {"GpsPanelSave", [](auto&, TForm1& w, const QString& p) { CGPX::GPX_Save_GPS_Coords(w.host(), p, 40.4167754, -3.7037902); }},
    {"GpsPanelDelete", [](auto&, TForm1& w, const QString& p) { CGPX::GPX_Delete_GPS_Coords(w.host(), p); }},
    {"DeleteGpsWindow", [](auto&, TForm1& w, const QString& p) {
         gpx::GpsDeleteRun run({p}, [&w](const QString& path) { return CGPX::BorraGps(w.host(), path); });
         while (run.step() != gpx::GpsDeleteRun::Outcome::Finished && !run.finished()) {
         }
     }},
    {"GpxApply", [](auto&, TForm1&, const QString& p) {
         gpx::GpsApplyRun run({{p, QStringLiteral("40.4167754 -3.7037902")}},
                              [](const QString& path, double lat, double lon) { return meta::writeGps(path, {lat, lon}); },
                              [](const QString&) { return false; });
         while (!run.finished())
             run.next();
     }},
    {"WatermarkOverTheOriginal", [](auto&, TForm1&, const QString& p) {
         watermark::Settings settings;
         settings.fontSize = 10;
         const watermark::PreparedMark mark = watermark::prepareMark(settings);
         watermark::watermarkPhoto(p, p, true, mark, settings);
     }},
};

INSTANTIATE_TEST_SUITE_P(Writers, OutsideTheFolderOnScreen, ::testing::ValuesIn(kGridWriters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
