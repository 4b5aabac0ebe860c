// The catalogue a folder change builds: exactly one row per image file of the
// mask, in name order, with paths the grid shows too.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

using namespace unit1_testing;

namespace {

class IndexingRows : public MainWindowTest {};

TEST_F(IndexingRows, MixedFolderGivesExactlyTheImageRowsInNameOrder)
{
    const QString dir = folder(QStringLiteral("shoot"));
    // name -> size; only names of the 47-type mask count, in any letter case.
    const std::vector<std::pair<QString, int>> images = {
        {QStringLiteral("b.jpg"), 3},          {QStringLiteral("A.JPG"), 5},    {QStringLiteral("c.Jpeg"), 7},
        {QStringLiteral("d.cr2"), 11},         {QStringLiteral("e.NEF"), 13},   {QStringLiteral("f.tiff"), 17},
        {QStringLiteral("g.PSD"), 19},         {QStringLiteral("it's.jpg"), 23}, {QStringLiteral("with space.jpg"), 29},
        {QString::fromUtf8("ñandú.jpg"), 31},
    };
    for (const auto& [name, size] : images)
        writeFile(dir + QLatin1Char('/') + name, size);
    for (const char* other : {"notes.txt", "image.png", "noext", ".hidden.jpg", "photo.jpg.bak"})
        writeFile(dir + QLatin1Char('/') + QLatin1String(other), 1);
    QDir(dir).mkdir(QStringLiteral("sub.jpg"));

    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(dir));
    finishIndexing();

    const QStringList order = {QStringLiteral("A.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.Jpeg"),
                               QStringLiteral("d.cr2"), QStringLiteral("e.NEF"), QStringLiteral("f.tiff"),
                               QStringLiteral("g.PSD"), QStringLiteral("it's.jpg"), QStringLiteral("with space.jpg"),
                               QString::fromUtf8("ñandú.jpg")};
    std::vector<CatalogRow> expected;
    for (int i = 0; i < order.size(); ++i) {
        qint64 size = 0;
        for (const auto& [name, bytes] : images)
            if (name == order[i])
                size = photoFileSize(name, bytes);
        expected.push_back({i + 1, dir + QLatin1Char('/') + order[i], QString::number(size), QStringLiteral("NEGRO"), i, 0,
                            QStringLiteral("integer")});
    }
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)), expected);
    EXPECT_EQ(SQLiteControl::SQLite_Query(TForm1TestAccess::catalogPath(w),
                                          QStringLiteral("SELECT COUNT(*) || ':' || Modificacion FROM InfoIndexado")),
              QStringLiteral("1:0"));
    EXPECT_EQ(SQLiteControl::SQLite_Query(TForm1TestAccess::catalogPath(w),
                                          QStringLiteral("SELECT COUNT(*) || ':' || Version FROM InfoPrograma")),
              QStringLiteral("1:120"));

    // The grid shows the catalogue's paths, in its order.
    QStringList catalogued;
    for (const auto& row : expected)
        catalogued << row.path;
    EXPECT_EQ(TForm1TestAccess::gridFiles(w), catalogued);
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("10 total "));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ComboBoxEx1->isEnabled());
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(IndexingRows, FolderWithoutImagesGetsAnEmptyCatalogueAndNoIndexing)
{
    const QString dir = folder(QStringLiteral("empty"));
    writeFile(dir + QStringLiteral("/readme.txt"), 4);

    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(dir));
    EXPECT_FALSE(TForm1TestAccess::isIndexing(w));
    EXPECT_FALSE(TForm1TestAccess::Timer1(w).isActive());
    EXPECT_TRUE(readCatalog(TForm1TestAccess::catalogPath(w)).empty());
    EXPECT_EQ(SQLiteControl::SQLite_Query(TForm1TestAccess::catalogPath(w),
                                          QStringLiteral("SELECT Version FROM InfoPrograma")),
              QStringLiteral("120"));
    EXPECT_EQ(w.gridImageCount(), 0);
    EXPECT_FALSE(TForm1TestAccess::ui(w)->ComboBoxEx1->isEnabled());
}

TEST_F(IndexingRows, CatalogueNameIsFreshPerWindowAndHasNoExtension)
{
    TForm1& first = makeWindow();
    const QString name = TForm1TestAccess::Nombre_BDD_Trabajo(first);
    EXPECT_TRUE(name.startsWith(QStringLiteral("QXFileList-")));
    EXPECT_FALSE(name.contains(QLatin1Char('.')));
    EXPECT_TRUE(first.Nombre_Mapa.startsWith(QStringLiteral("QXMAP-")));
    EXPECT_EQ(TForm1TestAccess::catalogPath(first), ProcesosImagen::GetWinTemp() + name);
    EXPECT_TRUE(memoLines().contains(QStringLiteral("QXFILELIST: ") + TForm1TestAccess::catalogPath(first)));

    TForm1& second = makeWindow();
    EXPECT_NE(TForm1TestAccess::Nombre_BDD_Trabajo(second), name);
}

TEST(IndexingRowText, EveryValueIsQuotedAndRootFolderGetsOneSeparator)
{
    EXPECT_EQ(FolderIndexer::row(QStringLiteral("/a/it's.jpg"), 12, 3),
              QStringLiteral("('/a/it''s.jpg', '12', 'NEGRO', '3', '0')"));

    QStringList statements;
    FolderIndexer indexer;
    indexer.setExecutor([&](const QString&, const QString& sql) {
        statements << sql;
        return true;
    });
    indexer.start(QStringLiteral("/nowhere/db"), QStringLiteral("/"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    while (!indexer.allHandled())
        indexer.handleNext();
    indexer.finish();
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0], QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES "
                                            "('/a.jpg', '0', 'NEGRO', '0', '0'), ('/b.jpg', '0', 'NEGRO', '1', '0');"));
}

} // namespace
