// Opening a project: the catalogue copied in, its folder and marks on
// screen, the caption, the version message; files that are no catalogue.
#include "tests/mainwindow/proyectos_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

using namespace proyectos_testing;

namespace {

class OpenProject : public ProjectTest {
protected:
    // A saved project of five photos with labels, stars and an order of their own;
    // the window then moves on to another folder.
    QString savedShoot()
    {
        windowOnPhotos(QStringLiteral("shoot"), 5);
        mark(0, QStringLiteral("COLOR1"), 5, 4);
        mark(1, QStringLiteral("NEGRO"), 0, 2);
        mark(2, QStringLiteral("COLOR7"), 3, 0);
        mark(3, QStringLiteral("COLOR4"), 1, 3);
        mark(4, QStringLiteral("COLOR2"), 2, 1);
        const QString project = saveAs(root.path() + QStringLiteral("/shoot.qxp"));
        savedRows = readCatalog(project);
        other = folder(QStringLiteral("other"));
        unit1_testing::makePhotos(other, 2);
        EXPECT_TRUE(window->SetDirectory(other));
        finishIndexing();
        dialogs().clear(); // the save dialog of the set-up
        return project;
    }

    std::vector<CatalogRow> savedRows;
    QString other;
};

TEST_F(OpenProject, RestoresLabelsStarsAndOrderExactly)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    ASSERT_EQ(w.Directory(), other);

    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));

    EXPECT_EQ(w.Directory(), photos);
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)), savedRows);
    EXPECT_EQ(TForm1TestAccess::gridFiles(w), (QStringList{photo(2), photo(4), photo(1), photo(3), photo(0)}));
    // The in-memory marks that painting reads came with the catalogue.
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(photo(0)).color, QStringLiteral("COLOR1"));
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(photo(0)).puntos, 5);
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(photo(2)).color, QStringLiteral("COLOR7"));
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(photo(2)).puntos, 3);
    EXPECT_FALSE(TForm1TestAccess::Marcas(w).contains(other + QStringLiteral("/p0000.jpg")));
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(w), project);
    EXPECT_EQ(w.windowTitle(), titulo() + QStringLiteral(" - ") + project);
    EXPECT_FALSE(Load_QXP);
    EXPECT_FALSE(TForm1TestAccess::isIndexing(w));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(recentCaptions().first(), project);
    // Opening never writes to the project.
    EXPECT_EQ(readCatalog(project), savedRows);
}

TEST_F(OpenProject, FromTheMenuOffersToSaveBeforeTheDialog)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    setUnsaved();
    dialogs().pushButton(QMessageBox::No); // drop the changes
    dialogs().pushText(project);           // then the open dialog
    TForm1TestAccess::ui(w)->Abrirproyecto1->trigger();
    const auto& shown = dialogs().shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, TForm1TestAccess::Texto(w, 0, QStringLiteral("QuestionBox1")));
    EXPECT_EQ(shown[1].kind, testing_support::Shown::OpenFile);
    EXPECT_EQ(w.Directory(), photos);
    // The dropped marks went with the catalogue the project took the place of.
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), titulo() + QStringLiteral(" - ") + project);
}

TEST_F(OpenProject, CancelledOpenDialogDoesNothingMore)
{
    savedShoot();
    TForm1& w = *window;
    const QByteArray catalogue = bytesOf(TForm1TestAccess::catalogPath(w));
    dialogs().pushCancel();
    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(w, true, QString()));
    EXPECT_EQ(w.Directory(), other);
    EXPECT_EQ(bytesOf(TForm1TestAccess::catalogPath(w)), catalogue);
    EXPECT_EQ(dialogs().shown().size(), 1u);
}

// Declining to save before opening a project drops the marks only with the
// catalogue that holds them. An opening that ends before it replaces the
// catalogue leaves them there, unsaved as the caption says, and the next
// change of folder asks again.
struct EarlyEnd {
    const char* name;
    bool noProject; // a file chosen that is no project, else the open dialog cancelled
};

void PrintTo(const EarlyEnd& e, std::ostream* os) { *os << e.name; }

class OpeningThatEndsEarly : public OpenProject, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(OpeningThatEndsEarly, LeavesDeclinedMarksUnsavedAndTheNextFolderChangeAsks)
{
    savedShoot();
    TForm1& w = *window;
    w.gridSetSelectedIndex(1);
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR3"));
    ASSERT_TRUE(w.windowTitle().endsWith(QStringLiteral(" *")));
    const QString labelled = other + QStringLiteral("/p0001.jpg");
    const QString question = TForm1TestAccess::Texto(w, 0, QStringLiteral("QuestionBox1"));

    dialogs().pushButton(QMessageBox::No); // do not save
    if (GetParam().noProject) {
        const QString junk = root.path() + QStringLiteral("/notes.qxp");
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a catalogue");
        f.close();
        dialogs().pushText(junk);
    } else {
        dialogs().pushCancel();
    }
    TForm1TestAccess::ui(w)->Abrirproyecto1->trigger();
    EXPECT_EQ(w.Directory(), other);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" *"))) << w.windowTitle().toStdString();
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT Color FROM IndiceFicheros WHERE Path_Imagen=")
                                                    + SqlText(labelled)),
              QStringLiteral("COLOR3"));

    dialogs().clear();
    dialogs().pushButton(QMessageBox::No);
    ASSERT_TRUE(w.SetDirectory(photos));
    finishIndexing();
    EXPECT_EQ(shownWithText(question), 1);
    EXPECT_EQ(w.windowTitle(), titulo());
}

INSTANTIATE_TEST_SUITE_P(Ways, OpeningThatEndsEarly,
                         ::testing::Values(EarlyEnd{"OpenDialogCancelled", false}, EarlyEnd{"FileIsNoProject", true}),
                         [](const ::testing::TestParamInfo<EarlyEnd>& info) { return std::string(info.param.name); });

// Indexing that ends while the open dialog is up reads the marks of the
// same catalogue again; it takes nothing's place. The marks the user chose
// not to save stay unsaved when the dialog is then cancelled.
TEST_F(OpenProject, IndexingThatEndsUnderTheOpenDialogKeepsDeclinedMarksUnsaved)
{
    savedShoot();
    TForm1& w = *window;
    const QString third = folder(QStringLiteral("third"));
    unit1_testing::makePhotos(third, 3);
    ASSERT_TRUE(w.SetDirectory(third));
    ASSERT_TRUE(TForm1TestAccess::isIndexing(w));
    setUnsaved();
    const QString question = TForm1TestAccess::Texto(w, 0, QStringLiteral("QuestionBox1"));

    dialogs().pushButton(QMessageBox::No); // do not save
    testing_support::Answer cancel;
    cancel.onShown = [this] { finishIndexing(); };
    dialogs().push(cancel);
    TForm1TestAccess::ui(w)->Abrirproyecto1->trigger();
    ASSERT_FALSE(TForm1TestAccess::isIndexing(w));
    EXPECT_EQ(w.Directory(), third);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" *"))) << w.windowTitle().toStdString();
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));

    dialogs().clear();
    dialogs().pushButton(QMessageBox::No);
    ASSERT_TRUE(w.SetDirectory(photos));
    finishIndexing();
    EXPECT_EQ(shownWithText(question), 1);
}

TEST_F(OpenProject, OlderProjectIsOpenedWithAnInformation)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE InfoPrograma SET Version='110'", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox29"))), 1);
    EXPECT_EQ(w.gridImageCount(), 5);
}

TEST_F(OpenProject, SameOrNewerVersionShowsNothing)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE InfoPrograma SET Version='1000'", nullptr, nullptr, nullptr); // not "1000" < "120"
    sqlite3_close(db);
    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(OpenProject, ReopeningTheFolderOnScreenStillLoadsTheProject)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    // Marks changed and dropped, then the same project again over the same folder.
    mark(0, QStringLiteral("COLOR6"), 0, 0);
    dialogs().pushButton(QMessageBox::No);
    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)), savedRows);
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(photo(0)).color, QStringLiteral("COLOR1"));
}

TEST_F(OpenProject, AReadOnlyProjectStillTakesNewMarks)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::ReadGroup));
    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    EXPECT_TRUE(QFileInfo(TForm1TestAccess::catalogPath(w)).permissions() & QFile::WriteOwner);
    EXPECT_TRUE(w.catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Color='COLOR3'")));
}

// Anything that is not a catalogue is refused before it touches the one in use.
struct NotACatalogue {
    const char* name;
    QByteArray (*content)(const QByteArray& realProject);
};

void PrintTo(const NotACatalogue& c, std::ostream* os) { *os << c.name; }

class RefusedProject : public OpenProject, public ::testing::WithParamInterface<NotACatalogue> {};

TEST_P(RefusedProject, LeavesCatalogueMarksAndWindowAsTheyWere)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    mark(0, QStringLiteral("COLOR3"), 2, 0); // unsaved marks in the project on screen
    ASSERT_TRUE(w.catalogue().reloadMarks());
    const QString bad = root.path() + QStringLiteral("/bad.qxp");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().content(bytesOf(project)));
    }
    const QByteArray catalogue = bytesOf(TForm1TestAccess::catalogPath(w));
    const QString caption = w.windowTitle();
    const QString recent = recentCaptions().first();

    dialogs().pushButton(QMessageBox::No); // the offer to save comes first, as always
    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(w, false, bad));

    const QString noValido = TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBoxProyectoNoValido"));
    EXPECT_EQ(shownWithText(noValido + QLatin1Char('\n') + bad), 1);
    EXPECT_EQ(bytesOf(TForm1TestAccess::catalogPath(w)).size(), catalogue.size());
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).at(0).color, QStringLiteral("COLOR3"));
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(photo(0)).color, QStringLiteral("COLOR3"));
    EXPECT_EQ(w.Directory(), photos);
    EXPECT_EQ(w.gridImageCount(), 5);
    EXPECT_FALSE(Load_QXP);
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(w), project);
    EXPECT_EQ(recentCaptions().first(), recent);
    EXPECT_EQ(w.windowTitle(), caption);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedProject,
    ::testing::Values(NotACatalogue{"Empty", [](const QByteArray&) { return QByteArray(); }},
                      NotACatalogue{"Text", [](const QByteArray&) { return QByteArray("shoot notes\n").repeated(500); }},
                      NotACatalogue{"Truncated", [](const QByteArray& real) { return real.left(real.size() / 2); }},
                      NotACatalogue{"HeaderOnly", [](const QByteArray& real) { return real.left(100); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenProject, MissingProjectFileIsRefusedToo)
{
    savedShoot();
    TForm1& w = *window;
    const QString missing = root.path() + QStringLiteral("/nowhere.qxp");
    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(w, false, missing));
    const QString noValido = TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBoxProyectoNoValido"));
    EXPECT_EQ(shownWithText(noValido + QLatin1Char('\n') + missing), 1);
    EXPECT_EQ(w.Directory(), other);
}

TEST_F(OpenProject, OpeningWhileIndexingStopsTheRunBeforeTheCopy)
{
    const QString project = savedShoot();
    TForm1& w = *window;
    const QString big = folder(QStringLiteral("big"));
    unit1_testing::makePhotos(big, 800);
    ASSERT_TRUE(w.SetDirectory(big));
    ASSERT_TRUE(TForm1TestAccess::isIndexing(w));
    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, project));
    EXPECT_FALSE(TForm1TestAccess::isIndexing(w));
    // Let any stray tick run: nothing of the big folder reaches the project's copy.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)), savedRows);
}

} // namespace
