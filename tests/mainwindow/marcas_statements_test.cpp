// The statements that write labels, stars and the grid order: their exact
// text (a quote in a path included) and what they leave in the catalogue.
#include "services/CatalogueStatements.h"
#include "tests/mainwindow/marcas_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

using namespace unit1_testing;

namespace {

TEST(CatalogStatementText, OneStatementPerChangeWithEveryPathQuoted)
{
    const QStringList paths = {QStringLiteral("/f/it's.jpg"), QStringLiteral("/f/b.jpg")};
    const struct {
        QString statement;
        QString expected;
    } cases[] = {
        {catalogue_sql::setForPaths(QStringLiteral("Color"), paths, QStringLiteral("COLOR2")),
         QStringLiteral("UPDATE IndiceFicheros SET Color = 'COLOR2' WHERE Path_Imagen IN ('/f/it''s.jpg', '/f/b.jpg')")},
        {catalogue_sql::setForPaths(QStringLiteral("Puntos"), paths, QStringLiteral("3")),
         QStringLiteral("UPDATE IndiceFicheros SET Puntos = '3' WHERE Path_Imagen IN ('/f/it''s.jpg', '/f/b.jpg')")},
        {catalogue_sql::orderOfPaths({{paths[0], 0}, {paths[1], 1}}),
         QStringLiteral("UPDATE IndiceFicheros SET Orden = v.column2 FROM (VALUES ('/f/it''s.jpg', '0'), ('/f/b.jpg', "
                        "'1')) AS v WHERE Path_Imagen = v.column1")},
        {catalogue_sql::deletePaths(paths),
         QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen IN ('/f/it''s.jpg', '/f/b.jpg');")},
        {catalogue_sql::deletePath(paths[0]), QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen='/f/it''s.jpg';")},
        {catalogue_sql::insertNewPhoto(paths[0], 1234),
         QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('/f/it''s.jpg', "
                        "'1234', 'NEGRO', '0', '0');")},
        {catalogue_sql::updateSize(paths[0], 99),
         QStringLiteral("UPDATE IndiceFicheros SET Size='99' WHERE Path_Imagen = '/f/it''s.jpg';")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.statement, c.expected);
}

class LabelStatements : public MarkingTest {};

TEST_F(LabelStatements, KeypadFiveLabelsThePhotosInGridOrderWhateverTheClickOrder)
{
    const QStringList names = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                               QStringLiteral("d.jpg"), QStringLiteral("e.jpg"), QStringLiteral("it's.jpg"),
                               QStringLiteral("g.jpg"),  QStringLiteral("h.jpg")};
    TForm1& w = openShoot(names);
    ASSERT_EQ(w.gridImageCount(), 8);
    // Clicked h, it's, c; the grid shows c, h, it's.
    selectInOrder({w.gridIndexOf(path("h.jpg")), w.gridIndexOf(path("it's.jpg")), w.gridIndexOf(path("c.jpg"))});

    pressKey(Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));

    const QString expected = QStringLiteral("UPDATE IndiceFicheros SET Color = 'COLOR1' WHERE Path_Imagen IN ('%1', "
                                            "'%2', '%3')")
                                 .arg(path(QStringLiteral("c.jpg")), path(QStringLiteral("h.jpg")),
                                      path(QStringLiteral("it''s.jpg")));
    EXPECT_EQ(memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET Color")), QStringList{expected});
    for (const QString& name : names) {
        const bool labelled = name == QLatin1String("c.jpg") || name == QLatin1String("it's.jpg") || name == QLatin1String("h.jpg");
        EXPECT_EQ(colorOf(name), labelled ? QStringLiteral("COLOR1") : QStringLiteral("NEGRO")) << name.toStdString();
        EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path(name)).color, colorOf(name)) << name.toStdString();
    }
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
    // The recount followed: three COLOR1, five without a label.
    EXPECT_EQ(TForm1TestAccess::Cuenta_Color(w)[0], 3);
    EXPECT_EQ(TForm1TestAccess::Cuenta_Negro(w), 5);
    // The selection is left as it was.
    EXPECT_EQ(grid()->selectedCount(), 3);
    EXPECT_TRUE(grid()->isImageSelected(w.gridIndexOf(path("it's.jpg"))));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(LabelStatements, StarButtonThreeRatesBothSelectedPhotosAndFillsThreeStars)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b'b.jpg"), QStringLiteral("c.jpg")});
    TForm1TestAccess::PNGEstrellaBN(w) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaBN(w).fill(Qt::gray);
    TForm1TestAccess::PNGEstrellaCOLOR(w) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaCOLOR(w).fill(Qt::yellow);
    selectInOrder({2, 1});

    click(TForm1TestAccess::ui(w)->Image8);

    EXPECT_EQ(memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET Puntos")),
              QStringList{QStringLiteral("UPDATE IndiceFicheros SET Puntos = '3' WHERE Path_Imagen IN ('%1', '%2')")
                              .arg(path(QStringLiteral("b''b.jpg")), path(QStringLiteral("c.jpg")))});
    EXPECT_EQ(starsOf(QStringLiteral("a.jpg")), QStringLiteral("0"));
    EXPECT_EQ(starsOf(QStringLiteral("b'b.jpg")), QStringLiteral("3"));
    EXPECT_EQ(starsOf(QStringLiteral("c.jpg")), QStringLiteral("3"));
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path(QStringLiteral("c.jpg"))).puntos, 3);
    const Ui::TForm1* ui = TForm1TestAccess::ui(w);
    const QLabel* stars[] = {ui->Image10, ui->Image9, ui->Image8, ui->Image7, ui->Image6};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stars[i]->pixmap().cacheKey(),
                  (i < 3 ? TForm1TestAccess::PNGEstrellaCOLOR(w) : TForm1TestAccess::PNGEstrellaBN(w)).cacheKey())
            << i;
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
}

TEST_F(LabelStatements, DoubleClickOnTheFirstStarWritesOneStarThenNone)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    TForm1TestAccess::PNGEstrellaBN(w) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaBN(w).fill(Qt::gray);
    TForm1TestAccess::PNGEstrellaCOLOR(w) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaCOLOR(w).fill(Qt::yellow);
    selectInOrder({0});
    click(TForm1TestAccess::ui(w)->Image6); // five stars first

    doubleClick(TForm1TestAccess::ui(w)->Image10);

    QStringList values;
    for (const QString& line : memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET Puntos")))
        values << line.section(QLatin1Char(' '), 5, 5);
    EXPECT_EQ(values, (QStringList{QStringLiteral("'5'"), QStringLiteral("'1'"), QStringLiteral("'0'")}));
    EXPECT_EQ(starsOf(QStringLiteral("a.jpg")), QStringLiteral("0"));
    const Ui::TForm1* ui = TForm1TestAccess::ui(w);
    for (const QLabel* star : {ui->Image10, ui->Image9, ui->Image8, ui->Image7, ui->Image6})
        EXPECT_EQ(star->pixmap().cacheKey(), TForm1TestAccess::PNGEstrellaBN(w).cacheKey());
}

TEST_F(LabelStatements, NothingSelectedWritesNothingAndMarksNothingUnsaved)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    grid()->deselectAll();
    const QString caption = w.windowTitle();

    pressKey(Qt::Key_2, Qt::KeypadModifier, QStringLiteral("2"));
    click(TForm1TestAccess::ui(w)->Image9);
    TForm1TestAccess::Set_BDD_Puntuacion(w, 4);

    EXPECT_TRUE(memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET")).isEmpty());
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(LabelStatements, EmptyGridWritesNothing)
{
    TForm1& w = makeWindow();
    const QString dir = folder(QStringLiteral("none"));
    ASSERT_TRUE(w.SetDirectory(dir));
    const QString caption = w.windowTitle();
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR3"));
    TForm1TestAccess::Set_BDD_Puntuacion(w, 2);
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(SQLiteControl::SQLite_Query(TForm1TestAccess::catalogPath(w),
                                          QStringLiteral("SELECT Modificacion FROM InfoIndexado")),
              QStringLiteral("0"));
}

TEST_F(LabelStatements, FailedStatementIsReportedAndStillMarksTheCatalogueUnsaved)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    selectInOrder({1});
    // A catalogue whose table cannot take the change.
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(TForm1TestAccess::catalogPath(w),
                                           QStringLiteral("ALTER TABLE IndiceFicheros RENAME TO Otra")));

    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR6"));

    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().texts().contains(
        TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox23"))));
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path(QStringLiteral("b.jpg"))).color, QStringLiteral("NEGRO"));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
}

} // namespace
