// What the catalogue survives: a folder change in the middle of an indexing,
// a catalogue file that cannot be deleted or created, a catalogue that is gone.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

using namespace unit1_testing;

namespace {

class IndexingFaults : public MainWindowTest {
protected:
    QStringList pathsIn(const QString& dir, int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << dir + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        return out;
    }
    QStringList cataloguedPaths(TForm1& w)
    {
        QStringList out;
        for (const auto& row : readCatalog(TForm1TestAccess::catalogPath(w)))
            out << row.path;
        return out;
    }
};

TEST_F(IndexingFaults, FolderChangeStopsTheOldRunBeforeItsRowsReachTheNewCatalogue)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    makePhotos(a, 700);
    makePhotos(b, 3);

    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(a));
    // 600 files of A: the first block is written, 100 rows wait in the statement.
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(TForm1TestAccess::Indexador(w).handleNext());
    ASSERT_FALSE(TForm1TestAccess::Indexador(w).Sentencia_Cuerpo.isEmpty());

    ASSERT_TRUE(w.SetDirectory(b));
    finishIndexing();

    EXPECT_EQ(cataloguedPaths(w), pathsIn(b, 3));
    EXPECT_EQ(TForm1TestAccess::gridFiles(w), pathsIn(b, 3));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->DirectoryListBox1->isEnabled());
}

TEST_F(IndexingFaults, FolderChangeWhileAFailureIsShownEndsTheOldRunThere)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    makePhotos(a, 1200);
    makePhotos(b, 2);

    TForm1& w = makeWindow();
    int failures = 0;
    // A's first block fails; while its message is up the user moves to B.
    TForm1TestAccess::Indexador(w).setExecutor([&](const QString& db, const QString& sql) {
        if (sql.contains(a + QStringLiteral("/")))
            return ++failures, false;
        return SQLiteControl::SQLite_Exec(db, sql);
    });
    TForm1TestAccess::Indexador(w).setInsertFailedReport([&] { w.SetDirectory(b); });
    ASSERT_TRUE(w.SetDirectory(a));
    finishIndexing();

    EXPECT_EQ(failures, 1); // A's run did not go on after the change
    EXPECT_EQ(cataloguedPaths(w), pathsIn(b, 2));
    EXPECT_EQ(w.Directory(), b);
}

TEST_F(IndexingFaults, StaleCatalogueThatCannotBeDeletedIsReportedAndReplaced)
{
    const QString a = folder(QStringLiteral("a"));
    makePhotos(a, 2);
    TForm1& w = makeWindow();
    // Something that is not a file sits where the catalogue goes.
    const QString blocked = TForm1TestAccess::catalogPath(w);
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));

    ASSERT_TRUE(w.SetDirectory(a));
    finishIndexing();

    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    EXPECT_NE(TForm1TestAccess::catalogPath(w), blocked);
    EXPECT_EQ(cataloguedPaths(w), pathsIn(a, 2));
    EXPECT_EQ(w.gridImageCount(), 2);
}

TEST_F(IndexingFaults, CatalogueThatCannotBeCreatedLeavesTheWindowUsable)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    makePhotos(a, 2);
    makePhotos(b, 1);
    TForm1& w = makeWindow();
    const QString name = TForm1TestAccess::Nombre_BDD_Trabajo(w);
    TForm1TestAccess::Nombre_BDD_Trabajo(w) = QStringLiteral("no-such-folder/") + name;

    ASSERT_TRUE(w.SetDirectory(a));
    EXPECT_FALSE(TForm1TestAccess::isIndexing(w));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    EXPECT_EQ(w.gridImageCount(), 0);
    // Later catalogue reads fail instead of ending the program.
    EXPECT_EQ(TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT COUNT(*) FROM IndiceFicheros")),
              SQLiteControl::kFallo);
    EXPECT_FALSE(w.catalogExec(QStringLiteral("UPDATE InfoIndexado SET Modificacion='1'")));
    EXPECT_FALSE(w.Init_Conversion(false, false, QStringLiteral("NEGRO")));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->DirectoryListBox1->isEnabled());

    TForm1TestAccess::Nombre_BDD_Trabajo(w) = name;
    ASSERT_TRUE(w.SetDirectory(b));
    finishIndexing();
    EXPECT_EQ(cataloguedPaths(w), pathsIn(b, 1));
}

TEST_F(IndexingFaults, MissingCatalogueMakesQueriesFailWithoutEndingTheProgram)
{
    const QString a = folder(QStringLiteral("a"));
    makePhotos(a, 1);
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(a));
    finishIndexing();
    ASSERT_TRUE(QFile::remove(TForm1TestAccess::catalogPath(w)));

    EXPECT_EQ(TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT Modificacion FROM InfoIndexado")),
              SQLiteControl::kFallo);
    QString second = QStringLiteral("kept");
    EXPECT_EQ(TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT Color, Puntos FROM IndiceFicheros"), &second),
              SQLiteControl::kFallo);
    EXPECT_EQ(second, QStringLiteral("kept"));
    EXPECT_FALSE(w.catalogExec(QStringLiteral("DELETE FROM IndiceFicheros")));
    EXPECT_FALSE(QFileInfo::exists(TForm1TestAccess::catalogPath(w))); // nothing created it again
}

TEST_F(IndexingFaults, FileNameWithAQuoteIsCatalogued)
{
    const QString a = folder(QStringLiteral("o'brien's shoot"));
    writeFile(a + QStringLiteral("/it's.jpg"), 2);
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(a));
    finishIndexing();
    EXPECT_EQ(cataloguedPaths(w), QStringList{a + QStringLiteral("/it's.jpg")});
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(IndexingFaults, SameFolderAgainDoesNotRebuild)
{
    const QString a = folder(QStringLiteral("a"));
    makePhotos(a, 1);
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(a));
    finishIndexing();
    ASSERT_TRUE(w.catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Puntos='3'")));
    ASSERT_TRUE(w.SetDirectory(a + QStringLiteral("/")));
    EXPECT_FALSE(TForm1TestAccess::isIndexing(w));
    EXPECT_EQ(TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT Puntos FROM IndiceFicheros")),
              QStringLiteral("3"));
    EXPECT_FALSE(w.SetDirectory(a + QStringLiteral("/missing")));
    EXPECT_EQ(w.Directory(), a);
}

} // namespace
