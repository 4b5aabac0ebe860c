// Filling the grid from the catalogue: the star and colour filters, the colour
// counts, the 2000-photo limit, rows of vanished files and database failures.
#include "platform/color_swatch.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"


using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;

namespace {

struct Photo {
    const char* name;
    const char* color;
    int stars;
};

// Grid order is name order: a0 ... a5.
const Photo kPhotos[] = {
    {"a0.jpg", "COLOR1", 0}, {"a1.jpg", "COLOR2", 3}, {"a2.jpg", "NEGRO", 5},
    {"a3.jpg", "COLOR2", 1}, {"a4.jpg", "COLOR7", 3}, {"a5.jpg", "NEGRO", 0},
};

class Filters : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        dir = folder(QStringLiteral("shoot"));
        for (const Photo& p : kPhotos)
            writeFile(dir + QLatin1Char('/') + QLatin1String(p.name), 10);
        TForm1& w = makeWindow();
        ASSERT_TRUE(w.SetDirectory(dir));
        finishIndexing();
        for (const Photo& p : kPhotos)
            mark(QLatin1String(p.name), QLatin1String(p.color), p.stars);
    }

    void mark(const QString& name, const QString& color, int stars)
    {
        ASSERT_TRUE(SQLiteControl::SQLite_Exec(TForm1TestAccess::catalogPath(*window),
                                               QStringLiteral("UPDATE IndiceFicheros SET Color=") + SqlText(color)
                                                   + QStringLiteral(", Puntos=") + SqlText(QString::number(stars))
                                                   + QStringLiteral(" WHERE Path_Imagen=") + SqlText(path(name))));
    }

    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }

    QStringList names() const
    {
        QStringList out;
        for (const QString& p : TForm1TestAccess::gridFiles(*window))
            out << QFileInfo(p).fileName();
        return out;
    }

    void pickStars(int item)
    {
        TForm1TestAccess::ui(*window)->ComboBoxEx1->setCurrentIndex(item);
        TForm1TestAccess::ComboBoxEx1Change(*window);
    }

    void pickColour(int item)
    {
        TForm1TestAccess::ui(*window)->ColorBox1->setCurrentIndex(item);
        TForm1TestAccess::ColorBox1Change(*window);
    }

    QStringList colourBoxTexts() const
    {
        QStringList out;
        for (int i = 0; i < TForm1TestAccess::ui(*window)->ColorBox1->count(); ++i)
            out << TForm1TestAccess::ui(*window)->ColorBox1->itemText(i);
        return out;
    }

    int errors() const { return shownWithTitle(QStringLiteral("Error")); }

    QString dir;
};

struct StarCase {
    int item;
    const char* expected; // names in grid order, blank-separated
};

class StarFilter : public Filters, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarFilter, ShowsTheMatchingPhotosInTheirOrder)
{
    pickStars(GetParam().item);
    EXPECT_EQ(names().join(QLatin1Char(' ')), QLatin1String(GetParam().expected));
    EXPECT_EQ(errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Items, StarFilter,
                         ::testing::Values(StarCase{0, "a0.jpg a5.jpg"}, StarCase{1, "a3.jpg"}, StarCase{2, ""},
                                           StarCase{3, "a1.jpg a4.jpg"}, StarCase{4, ""}, StarCase{5, "a2.jpg"},
                                           // most stars first; equal counts keep grid order
                                           StarCase{6, "a2.jpg a1.jpg a4.jpg a3.jpg"},
                                           StarCase{7, "a3.jpg a1.jpg a4.jpg a2.jpg"}));

struct ColourCase {
    int item;
    const char* expected;
};

class ColourFilter : public Filters, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourFilter, ShowsOneLabelOrEverything)
{
    pickColour(GetParam().item);
    EXPECT_EQ(names().join(QLatin1Char(' ')), QLatin1String(GetParam().expected));
    EXPECT_EQ(errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Items, ColourFilter,
                         ::testing::Values(ColourCase{0, "a0.jpg"}, ColourCase{1, "a1.jpg a3.jpg"}, ColourCase{2, ""},
                                           ColourCase{6, "a4.jpg"}, ColourCase{7, "a2.jpg a5.jpg"},
                                           ColourCase{8, "a0.jpg a1.jpg a2.jpg a3.jpg a4.jpg a5.jpg"}));

TEST_F(Filters, ColourFilterWindowListJoinsItsLabelsInGridOrder)
{
    window->ListaFiltroColores = {QStringLiteral("COLOR2"), QStringLiteral("NEGRO")};
    pickColour(0); // the window's list wins over the box's colour
    EXPECT_EQ(names(), (QStringList{"a1.jpg", "a2.jpg", "a3.jpg", "a5.jpg"}));
    EXPECT_TRUE(memoLines().contains(
        QStringLiteral("SELECT Path_Imagen FROM IndiceFicheros WHERE Color='COLOR2' OR Color='NEGRO' ORDER BY Orden ASC")));
}

TEST_F(Filters, CountsCoverTheWholeCatalogueWhateverTheFilter)
{
    pickStars(5); // only a2 shown
    ASSERT_EQ(window->gridImageCount(), 1);
    // COLOR1..COLOR7, NEGRO, all
    EXPECT_EQ(colourBoxTexts(), (QStringList{"1", "2", "0", "0", "0", "0", "1", "2", "6"}));
    EXPECT_EQ(plat::itemColor(TForm1TestAccess::ui(*window)->ColorBox1, 7), QColor(0x4E, 0x4E, 0x4E));
    EXPECT_EQ(plat::itemColor(TForm1TestAccess::ui(*window)->ColorBox1, 8), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(TForm1TestAccess::Cuenta_Total(*window), 6);
}

TEST_F(Filters, UnknownColourCodesAreNotCounted)
{
    mark(QStringLiteral("a0.jpg"), QStringLiteral("color1"), 0); // letter case matters
    window->Actualiza_ColorBox();
    EXPECT_EQ(colourBoxTexts(), (QStringList{"0", "2", "0", "0", "0", "0", "1", "2", "5"}));
}

TEST_F(Filters, AFilterMatchingNothingLeavesTheCountsAsTheyWere)
{
    window->Actualiza_ColorBox();
    const QStringList before = colourBoxTexts();
    mark(QStringLiteral("a4.jpg"), QStringLiteral("COLOR4"), 3); // changed behind the box's back
    pickColour(2);
    EXPECT_EQ(window->gridImageCount(), 0);
    EXPECT_EQ(colourBoxTexts(), before);
}

TEST_F(Filters, TheBoxInUseKeepsItsChoiceAndTheOtherShowsNone)
{
    EXPECT_EQ(TForm1TestAccess::ui(*window)->ComboBoxEx1->currentIndex(), -1); // no star filter after opening
    pickStars(3);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->ComboBoxEx1->currentIndex(), 3);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->ColorBox1->currentIndex(), -1);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->ColorBox1->count(), 9); // the counts are still there

    pickColour(1);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->ColorBox1->currentIndex(), 1);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->ComboBoxEx1->currentIndex(), -1);
    EXPECT_EQ(window->gridSelectedIndex(), 0);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label9->text(), QStringLiteral("2 total "));
}

TEST_F(Filters, FillingReloadsTheMarksKeptInMemory)
{
    mark(QStringLiteral("a5.jpg"), QStringLiteral("COLOR6"), 4);
    ASSERT_TRUE(window->Init_Conversion(false, false, QStringLiteral("NEGRO")));
    EXPECT_EQ(TForm1TestAccess::Marcas(*window).get(path(QStringLiteral("a5.jpg"))).color, QStringLiteral("COLOR6"));
    EXPECT_EQ(TForm1TestAccess::Marcas(*window).get(path(QStringLiteral("a5.jpg"))).puntos, 4);
    EXPECT_EQ(TForm1TestAccess::Marcas(*window).size(), 6);
}

TEST_F(Filters, VanishedFilesAreNotShownAndTheirRowsArePurged)
{
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("a1.jpg"))));
    ASSERT_TRUE(window->Init_Conversion(false, false, QStringLiteral("NEGRO")));
    EXPECT_EQ(names(), (QStringList{"a0.jpg", "a2.jpg", "a3.jpg", "a4.jpg", "a5.jpg"}));
    QStringList catalogued;
    for (const auto& row : readCatalog(TForm1TestAccess::catalogPath(*window)))
        catalogued << QFileInfo(row.path).fileName();
    EXPECT_EQ(catalogued, (QStringList{"a0.jpg", "a2.jpg", "a3.jpg", "a4.jpg", "a5.jpg"}));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->ListBox_BDD_Purga->count(), 0);
    EXPECT_FALSE(TForm1TestAccess::Marcas(*window).contains(path(QStringLiteral("a1.jpg"))));
    // Removing vanished rows is no change of the user's.
    EXPECT_EQ(TForm1TestAccess::catalogQuery(*window, QStringLiteral("SELECT Modificacion FROM InfoIndexado")),
              QStringLiteral("0"));
    EXPECT_EQ(errors(), 0);
}

TEST_F(Filters, QuotesInFileNamesReachTheStatementsSafely)
{
    const QString odd = path(QStringLiteral("it's.jpg"));
    writeFile(odd, 10);
    ASSERT_TRUE(window->SetDirectory(folder(QStringLiteral("other"))));
    ASSERT_TRUE(window->SetDirectory(dir));
    finishIndexing();
    mark(QStringLiteral("it's.jpg"), QStringLiteral("COLOR5"), 2);

    pickColour(4);
    EXPECT_EQ(names(), QStringList{"it's.jpg"});
    pickStars(2);
    EXPECT_EQ(names(), QStringList{"it's.jpg"});

    ASSERT_TRUE(QFile::remove(odd));
    pickColour(8);
    EXPECT_FALSE(names().contains(QStringLiteral("it's.jpg")));
    EXPECT_EQ(TForm1TestAccess::catalogQuery(
                  *window, QStringLiteral("SELECT COUNT(*) FROM IndiceFicheros WHERE Color='COLOR5'")),
              QStringLiteral("0"));
    EXPECT_EQ(errors(), 0);
}

TEST_F(Filters, ADamagedCatalogueIsReportedAndTheHandlerNamesItsItem)
{
    QFile file(TForm1TestAccess::catalogPath(*window));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'z'));
    file.close();

    pickColour(8);
    EXPECT_EQ(window->gridImageCount(), 0);
    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, Shown::Message);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Sentencia: SELECT Path_Imagen FROM IndiceFicheros")));
    EXPECT_EQ(shown[1].kind, Shown::Message); // the database's own words
    EXPECT_EQ(shown[2].title, QStringLiteral("Error"));
    EXPECT_EQ(shown[2].text, TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBox18")));
    EXPECT_EQ(shown[3].title, QStringLiteral("Error 5"));
    EXPECT_EQ(shown[3].text, TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBox19")));
}

TEST_F(Filters, MarksThatCannotBeReadAreReportedNotShownAsNone)
{
    // The paths still read; the marks do not.
    ASSERT_TRUE(window->catalogExec(QStringLiteral("ALTER TABLE IndiceFicheros DROP COLUMN Puntos")));

    pickColour(8);
    EXPECT_EQ(window->gridImageCount(), 0);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error 5")), 1);
    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const auto& s) {
        return s.title == QStringLiteral("Error")
            && s.text == TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBox18"));
    }));
}

TEST_F(Filters, AMissingCatalogueFailsWithoutEndingTheProgram)
{
    ASSERT_TRUE(QFile::remove(TForm1TestAccess::catalogPath(*window)));
    pickStars(3);
    EXPECT_EQ(window->gridImageCount(), 0);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error 0")), 1);
    EXPECT_FALSE(QFileInfo::exists(TForm1TestAccess::catalogPath(*window))); // not created empty by the read
}

class GridLimit : public MainWindowTest {};

TEST_F(GridLimit, TwoThousandPhotosAreShownAndOneMoreShowNone)
{
    const QString full = folder(QStringLiteral("full"));
    makePhotos(full, 2000);
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(full));
    finishIndexing();
    EXPECT_EQ(w.gridImageCount(), 2000);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Orvinta")), 0);

    writeFile(full + QStringLiteral("/zz.jpg"), 0);
    ASSERT_TRUE(w.SetDirectory(folder(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(w.SetDirectory(full));
    finishIndexing();
    EXPECT_EQ(w.gridImageCount(), 0);
    ASSERT_EQ(shownWithTitle(QStringLiteral("Orvinta")), 1);
    EXPECT_TRUE(
        ScriptedDialogs::instance().texts().contains(TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox24"))));
    // Over the limit is no failure: the catalogue is complete, only the grid stays empty.
    EXPECT_TRUE(w.Init_Conversion(false, false, QStringLiteral("NEGRO")));
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 2001u);
}

} // namespace
