// Projects whose rows cannot be right (made by hand, damaged, or by a faulty
// program): rows without a path, files outside the photos' folder or of no
// photo type, a path twice, stars outside 0..5, unknown labels. They are
// mended in the open copy, said once, and saved mended; a relocation moves
// only what has to move, into the folder named.
#include "tests/mainwindow/proyectos_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/catalogue_builder.h"
#include "ui_Form14_Aplicando.h"

#include <functional>

using namespace proyectos_testing;

namespace {

using testing_support::buildCatalogue;
using testing_support::execOn;

struct RowsCase {
    const char* name;
    // Rows added after the three good ones p0 (COLOR1, 1 star), p1 (COLOR2, 2), p2 (COLOR3, 3).
    const char* extra;
    bool nullFirst;      // a row without path before all others (Id 1)
    QStringList mended;  // the message's lines, by key
    QStringList marks;   // "name color stars" of the grid after opening, in grid order
    // Files made before opening, blank-separated, beside the rows that name
    // them: a row whose file is missing would leave the grid anyway.
    const char* files = "";
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class ProjectRows : public ProjectTest, public ::testing::WithParamInterface<RowsCase> {
protected:
    QString makeProject(const RowsCase& c)
    {
        photos = folder(QStringLiteral("shoot"));
        unit1_testing::makePhotos(photos, 3);
        const QString project = root.path() + QStringLiteral("/rows.qxp");
        std::vector<testing_support::CatalogueRow> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back({photo(i), 0, QStringLiteral("COLOR%1").arg(i + 1), i, i + 1});
        EXPECT_TRUE(buildCatalogue(project, rows));
        if (c.nullFirst) {
            EXPECT_TRUE(execOn(project, QStringLiteral("UPDATE IndiceFicheros SET Id = Id + 10; "
                                                       "INSERT INTO IndiceFicheros (Id, Path_Imagen, Size, Color, Orden, Puntos) "
                                                       "VALUES (1, NULL, '0', 'NEGRO', '0', '0')")));
        }
        if (*c.extra) {
            EXPECT_TRUE(execOn(project, expand(c.extra)));
        }
        for (const QString& file : expand(c.files).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
            unit1_testing::writeFile(file, 3);
            made << file;
        }
        return project;
    }
    // $P the photos' folder, $R the test's own folder.
    QString expand(const char* text) const
    {
        return QString::fromUtf8(text).replace(QStringLiteral("$P"), photos).replace(QStringLiteral("$R"), root.path());
    }
    QStringList gridMarks() const
    {
        QStringList out;
        for (int i = 0; i < window->gridImageCount(); ++i) {
            const PhotoMarks m = TForm1TestAccess::Marcas(*window).get(window->gridFileName(i));
            out << QStringLiteral("%1 %2 %3").arg(QFileInfo(window->gridFileName(i)).fileName(), m.color).arg(m.puntos);
        }
        return out;
    }
    QStringList made;
};

TEST_P(ProjectRows, AreMendedAndToldOnce)
{
    const RowsCase& c = GetParam();
    const QString project = makeProject(c);
    const QByteArray before = bytesOf(project);
    makeWindow();

    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));
    EXPECT_EQ(window->Directory(), photos); // the folder came from a row that gives one
    EXPECT_EQ(gridMarks(), c.marks);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label9->text(),
              QString::number(c.marks.size()) + QStringLiteral(" total "));
    // Never asked for a folder.
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(*window, 1, QStringLiteral("MsgBox29"))), 0);
    for (const QString& file : std::as_const(made))
        EXPECT_TRUE(QFileInfo::exists(file)) << "left out, never touched: " << file.toStdString();

    const auto& shown = dialogs().shown();
    if (c.mended.isEmpty()) {
        EXPECT_TRUE(shown.empty()) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
        return;
    }
    ASSERT_EQ(shown.size(), 1u) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    const QString text = shown[0].text;
    EXPECT_TRUE(text.startsWith(TForm1TestAccess::Texto(*window, 1, QStringLiteral("MsgBoxProyectoCorregido"))));
    for (const char* key : {"ProyectoFilasSinRuta", "ProyectoFilasFueraDeCarpeta", "ProyectoFilasNoFotos",
                            "ProyectoFilasRepetidas", "ProyectoEstrellasFuera", "ProyectoEtiquetasDesconocidas"}) {
        const QString said = TForm1TestAccess::Texto(*window, 1, QLatin1String(key));
        const bool expected = c.mended.contains(QLatin1String(key));
        EXPECT_EQ(text.contains(said), expected) << key;
    }
    // The project file is untouched until saved; the copy is marked unsaved.
    EXPECT_EQ(bytesOf(project), before);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));

    // Saved, the project holds the mended rows: opened again, nothing to say.
    ASSERT_TRUE(TForm1TestAccess::Guardar_Proyecto(*window, 2));
    EXPECT_EQ(readCatalog(project).size(), size_t(c.marks.size()));
    dialogs().clear();
    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));
    EXPECT_TRUE(dialogs().shown().empty()) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(gridMarks(), c.marks);
}

const RowsCase kRowsCases[] = {
    {"SoundRowsSayNothing", "", false, {}, {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3"}},
    {"APathTwiceKeepsItsFirstRow",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('$P/p0000.jpg', '0', 'COLOR7', '9', '5')",
     false, {"ProyectoFilasRepetidas"}, {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3"}},
    {"ARowWithoutPathGoes",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES (NULL, '0', 'COLOR4', '7', '2'),"
     " ('', '0', 'NEGRO', '8', '0')",
     false, {"ProyectoFilasSinRuta"}, {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3"}},
    {"AFirstRowWithoutPathNeitherAsksNorStays", "", true, {"ProyectoFilasSinRuta"},
     {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3"}},
    {"StarsOutsideTheRangeBecomeNone", "UPDATE IndiceFicheros SET Puntos='99' WHERE Path_Imagen='$P/p0001.jpg';"
                                       " UPDATE IndiceFicheros SET Puntos='-1' WHERE Path_Imagen='$P/p0002.jpg'",
     false, {"ProyectoEstrellasFuera"}, {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 0", "p0002.jpg COLOR3 0"}},
    {"UnknownLabelsBecomeNone", "UPDATE IndiceFicheros SET Color='ROJO' WHERE Path_Imagen='$P/p0000.jpg';"
                                " UPDATE IndiceFicheros SET Color=NULL WHERE Path_Imagen='$P/p0001.jpg'",
     false, {"ProyectoEtiquetasDesconocidas"}, {"p0000.jpg NEGRO 1", "p0001.jpg NEGRO 2", "p0002.jpg COLOR3 3"}},
    // A project may name any file; the grid (where Delete reaches) holds only
    // the photos of the one folder. Rows of files that are no photos come
    // first here: they must not decide that folder either.
    {"FilesOutsideThePhotosFolderAreLeftOut",
     "UPDATE IndiceFicheros SET Id = Id + 10;"
     " INSERT INTO IndiceFicheros (Id, Path_Imagen, Size, Color, Orden, Puntos) VALUES"
     " (1, '/etc/passwd', '0', 'COLOR1', '0', '5'),"
     " (2, '$R/home/x/notes.txt', '0', 'NEGRO', '4', '0'),"
     " (21, '$R/other/IMG_1.jpg', '0', 'COLOR2', '1', '1'),"
     " (22, '$P/../other/IMG_1.jpg', '0', 'COLOR3', '2', '1'),"
     " (23, '$P/../other/../other/IMG_2.jpg', '0', 'COLOR3', '3', '1'),"
     " (24, '$P/sub/p0009.jpg', '0', 'COLOR4', '5', '2'),"
     " (25, 'p0000.jpg', '0', 'COLOR4', '6', '2'),"
     " (26, 'C:\\Fotos\\p0001.jpg', '0', 'COLOR4', '7', '2')",
     false, {"ProyectoFilasFueraDeCarpeta"}, {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3"},
     "$R/other/IMG_1.jpg $R/other/IMG_2.jpg $R/home/x/notes.txt $P/sub/p0009.jpg"},
    {"FilesOfNoPhotoTypeAreLeftOut",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES"
     " ('$P/important.txt', '0', 'COLOR5', '3', '4'), ('$P/run.sh', '0', 'NEGRO', '4', '0'),"
     " ('$P/photo.png', '0', 'NEGRO', '5', '0'), ('$P/noextension', '0', 'NEGRO', '6', '0')",
     false, {"ProyectoFilasNoFotos"}, {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3"},
     "$P/important.txt $P/run.sh $P/photo.png $P/noextension"},
    // Written another way, a photo of the folder is still that photo: it stays,
    // under its plain path, and a second row of it is a repeat.
    {"APathIntoTheFolderThroughDotDotStays",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES"
     " ('$P/sub/../p0003.jpg', '0', 'COLOR5', '3', '4'), ('$P/./p0000.jpg', '0', 'COLOR7', '4', '5')",
     false, {"ProyectoFilasRepetidas"},
     {"p0000.jpg COLOR1 1", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3", "p0003.jpg COLOR5 4"}, "$P/p0003.jpg"},
    {"EverythingAtOnceIsOneMessage",
     "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('$P/p0002.jpg', '0', 'COLOR1', '9', '1'),"
     " (NULL, '0', 'NEGRO', '9', '0');"
     " INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('/etc/passwd', '0', 'NEGRO', '9', '0'),"
     " ('$P/notes.txt', '0', 'NEGRO', '9', '0');"
     " UPDATE IndiceFicheros SET Puntos='99', Color='color1' WHERE Path_Imagen='$P/p0000.jpg'",
     true,
     {"ProyectoFilasSinRuta", "ProyectoFilasFueraDeCarpeta", "ProyectoFilasNoFotos", "ProyectoFilasRepetidas",
      "ProyectoEstrellasFuera", "ProyectoEtiquetasDesconocidas"},
     {"p0000.jpg NEGRO 0", "p0001.jpg COLOR2 2", "p0002.jpg COLOR3 3"}, "$P/notes.txt"},
};

INSTANTIATE_TEST_SUITE_P(Projects, ProjectRows, ::testing::ValuesIn(kRowsCases),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// ---- Relocation ----

class RelocationOfOddRows : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        makeWindow();
        makeRelocationWindow();
    }
    QString write(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        unit1_testing::writeFile(path, 3);
        return path;
    }
    QStringList projectPaths(const QString& project) const
    {
        QStringList out;
        for (const CatalogRow& row : readCatalog(project))
            out << row.path;
        return out;
    }
};

// The first row gives a folder that is gone; another row's photo is still
// where it was; a row made on Windows; a row without a path.
TEST_F(RelocationOfOddRows, MovesOnlyRowsWhosePhotoIsGoneIntoTheFolderNamed)
{
    const QString gone = root.path() + QStringLiteral("/gone");
    const QString kept = write(root.path() + QStringLiteral("/kept/b.jpg"));
    const QString moved = root.path() + QStringLiteral("/moved");
    write(moved + QStringLiteral("/a.jpg"));
    write(moved + QStringLiteral("/c.jpg"));
    write(moved + QStringLiteral("/b.jpg")); // a namesake in the new folder must not take b's place
    const QString project = root.path() + QStringLiteral("/odd.qxp");
    ASSERT_TRUE(buildCatalogue(project, {{gone + QStringLiteral("/a.jpg"), 0, QStringLiteral("COLOR1"), 0, 1},
                                         {kept, 0, QStringLiteral("COLOR2"), 1, 2},
                                         {QStringLiteral("C:\\Fotos\\c.jpg"), 0, QStringLiteral("COLOR3"), 2, 3}}));
    ASSERT_TRUE(execOn(project, QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) "
                                               "VALUES (NULL, '0', 'NEGRO', '3', '0')")));

    dialogs().pushText(moved);
    runModalForReal(); // every photo accounted for: no question
    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));

    EXPECT_EQ(projectPaths(project), (QStringList{moved + QStringLiteral("/a.jpg"), kept, moved + QStringLiteral("/c.jpg"),
                                                  QString()}));
    EXPECT_EQ(Form14->ui->CheckListBox1->count(), 3); // the row without a path has nothing to move
    EXPECT_EQ(Form14->Ficheros_Existentes, 3);
    // Every path is where the test put the photos, none under the program's working folder.
    for (const QString& path : projectPaths(project))
        EXPECT_TRUE(path.isEmpty() || path.startsWith(root.path() + QLatin1Char('/'))) << path.toStdString();
}

TEST_F(RelocationOfOddRows, AFolderThatIsNoAbsolutePathRewritesNothing)
{
    const QString project = root.path() + QStringLiteral("/odd.qxp");
    ASSERT_TRUE(buildCatalogue(project, {{root.path() + QStringLiteral("/gone/a.jpg"), 0, QStringLiteral("COLOR1"), 0, 1}}));
    const QByteArray before = bytesOf(project);
    dialogs().pushText(QStringLiteral(".")); // as a folder dialog that answered with the working folder
    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));
    EXPECT_EQ(bytesOf(project), before);
    EXPECT_FALSE(Form14->isVisible());
    EXPECT_TRUE(dialogs().scriptEmpty());
}

struct NoFolder {
    const char* name;
    const char* rows; // inserted into an empty catalogue
};

void PrintTo(const NoFolder& c, std::ostream* os) { *os << c.name; }

class ProjectWithoutFolder : public RelocationOfOddRows, public ::testing::WithParamInterface<NoFolder> {};

TEST_P(ProjectWithoutFolder, IsRefusedWithOneMessage)
{
    const QString project = root.path() + QStringLiteral("/nofolder.qxp");
    ASSERT_TRUE(buildCatalogue(project, {}));
    if (*GetParam().rows) {
        ASSERT_TRUE(execOn(project, QString::fromUtf8(GetParam().rows)));
    }
    const QByteArray before = bytesOf(project);
    const QString folderBefore = window->Directory();

    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));

    ASSERT_EQ(dialogs().shown().size(), 1u) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dialogs().shown()[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs().shown()[0].text.startsWith(
        TForm1TestAccess::Texto(*window, 1, QStringLiteral("MsgBoxProyectoSinCarpeta"))));
    EXPECT_TRUE(dialogs().shown()[0].text.contains(project));
    EXPECT_EQ(bytesOf(project), before);
    EXPECT_EQ(window->Directory(), folderBefore);
    EXPECT_TRUE(TForm1TestAccess::Path_Proyecto(*window).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectWithoutFolder,
    ::testing::Values(NoFolder{"NoRows", ""},
                      NoFolder{"OnlyRowsWithoutPath", "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) "
                                                      "VALUES (NULL, '0', 'NEGRO', '0', '0'), ('', '0', 'NEGRO', '1', '0')"},
                      NoFolder{"BareNames", "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) "
                                            "VALUES ('a.jpg', '0', 'NEGRO', '0', '0')"}),
    [](const ::testing::TestParamInfo<NoFolder>& info) { return std::string(info.param.name); });

} // namespace
