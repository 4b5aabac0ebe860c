// The colour filter window: ticks to label codes in table order, the grid's
// statement for several ticks, counts that never read past the colour box,
// and the colour box given back when the window closes.
#include "platform/color_swatch.h"
#include "services/CatalogueStatements.h"
#include "tests/tools/tools_fixture.h"
#include "tools/colourfilter/ColourFilterRows.h"
#include "tools/colourfilter/Form11_FiltrosSeleccion.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using namespace tools_testing;

struct TickCase {
    const char* name;
    std::vector<int> rows;          // rows ticked, 1..8 (8 = NEGRO)
    QStringList codes;              // what Apply hands the grid
    QString where;                  // the statement's condition
    QStringList photos;             // names the grid then shows, in grid order
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class ColourFilter : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        makeFolder({{QStringLiteral("a.jpg"), {}, QStringLiteral("COLOR2")},
                    {QStringLiteral("b.jpg"), {}, QStringLiteral("NEGRO")},
                    {QStringLiteral("c.jpg"), {}, QStringLiteral("COLOR1")},
                    {QStringLiteral("d.jpg"), {}, QStringLiteral("COLOR7")},
                    {QStringLiteral("e.jpg"), {}, QStringLiteral("COLOR2")}});
        host->boxTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"),
                          QStringLiteral("5")};
        form = std::make_unique<TForm11>(*host);
    }
    void TearDown() override
    {
        form.reset();
        ToolWindowTest::TearDown();
    }
    std::unique_ptr<TForm11> form;
};

class Ticks : public ColourFilter, public ::testing::WithParamInterface<TickCase> {};

TEST_P(Ticks, ApplyFiltersTheGridByEveryTickedLabel)
{
    const TickCase& c = GetParam();
    form->FormShow();
    for (int row : c.rows)
        form->casilla(row)->setChecked(true);
    form->Button1Click();
    EXPECT_EQ(host->colourFilter, c.codes);
    EXPECT_EQ(form->Codigos(), c.codes);

    QStringList paths;
    const DbResult read = host->catalogue().photos(PhotoFilter::withLabels(host->colourFilter), &paths);
    ASSERT_TRUE(read) << read.message.toStdString();
    EXPECT_TRUE(read.statement.contains(QStringLiteral(" WHERE ") + c.where + QStringLiteral(" ORDER BY Orden ASC")))
        << read.statement.toStdString();
    QStringList expected;
    for (const QString& name : c.photos)
        expected << photo(name);
    EXPECT_EQ(paths, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ticks,
    ::testing::Values(
        TickCase{"Colour2AndNegro", {8, 2}, {QStringLiteral("COLOR2"), QStringLiteral("NEGRO")},
                 QStringLiteral("Color='COLOR2' OR Color='NEGRO'"),
                 {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("e.jpg")}},
        TickCase{"OneLabel", {1}, {QStringLiteral("COLOR1")}, QStringLiteral("Color='COLOR1'"), {QStringLiteral("c.jpg")}},
        TickCase{"ThreeInTableOrder", {7, 1, 2}, {QStringLiteral("COLOR1"), QStringLiteral("COLOR2"), QStringLiteral("COLOR7")},
                 QStringLiteral("Color='COLOR1' OR Color='COLOR2' OR Color='COLOR7'"),
                 {QStringLiteral("a.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg"), QStringLiteral("e.jpg")}},
        TickCase{"ALabelNobodyHas", {5}, {QStringLiteral("COLOR5")}, QStringLiteral("Color='COLOR5'"), {}},
        TickCase{"Everything", {1, 2, 3, 4, 5, 6, 7, 8},
                 {QStringLiteral("COLOR1"), QStringLiteral("COLOR2"), QStringLiteral("COLOR3"), QStringLiteral("COLOR4"),
                  QStringLiteral("COLOR5"), QStringLiteral("COLOR6"), QStringLiteral("COLOR7"), QStringLiteral("NEGRO")},
                 QStringLiteral("Color='COLOR1' OR Color='COLOR2' OR Color='COLOR3' OR Color='COLOR4' OR Color='COLOR5' "
                                "OR Color='COLOR6' OR Color='COLOR7' OR Color='NEGRO'"),
                 {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg"),
                  QStringLiteral("e.jpg")}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST_F(ColourFilter, ShowingPaintsTheSwatchesCountsAndDisablesTheColourBox)
{
    host->filterPosition = QPoint(321, 110);
    form->FormShow();
    EXPECT_FALSE(host->colourBoxEnabled);
    EXPECT_EQ(form->pos(), QPoint(321, 110));
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(plat::swatchColor(form->muestra(n)), host->settings().labelColor(n)) << n;
    EXPECT_EQ(plat::swatchColor(form->muestra(8)), QColor(0x33, 0x33, 0x35));
    const QStringList counts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"),
                                QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(form->cuenta(n)->text(), counts[n - 1]) << n;
}

TEST_F(ColourFilter, OpenedWhileTheColourBoxIsStillEmptyEveryCountReadsZero)
{
    for (const QStringList& box : {QStringList{}, QStringList{QStringLiteral("4"), QStringLiteral("2")}}) {
        host->boxTexts = box;
        form->FormShow();
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(form->cuenta(n)->text(), n <= box.size() ? box[n - 1] : QStringLiteral("0")) << n;
    }
    const auto texts = colour_filter::countTexts({QStringLiteral("3")});
    EXPECT_EQ(texts[0], QStringLiteral("3"));
    EXPECT_EQ(texts[7], QStringLiteral("0"));
}

TEST_F(ColourFilter, ApplyWithAnEmptyGridDoesNothing)
{
    host->photos.clear();
    form->FormShow();
    form->casilla(2)->setChecked(true);
    form->Button1Click();
    EXPECT_EQ(host->colourFilterCalls, 0);
    EXPECT_TRUE(form->casilla(2)->isChecked());
    EXPECT_FALSE(host->colourBoxEnabled);
}

TEST_F(ColourFilter, ApplyWithNothingTickedClosesAndGivesTheColourBoxBack)
{
    form->Muestra();
    EXPECT_TRUE(form->isVisible());
    form->Button1Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(host->colourBoxEnabled);
    EXPECT_EQ(host->colourFilterCalls, 0); // the grid is not refilled
}

TEST_F(ColourFilter, ClosingUnticksEmptiesTheListAndKeepsTheGridAsItIs)
{
    form->Muestra();
    form->casilla(1)->setChecked(true);
    form->casilla(8)->setChecked(true);
    form->Button1Click();
    EXPECT_EQ(host->colourFilterCalls, 1);
    form->Button2Click();
    EXPECT_FALSE(form->isVisible());
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(form->casilla(n)->isChecked()) << n;
    EXPECT_TRUE(form->Codigos().isEmpty());
    EXPECT_TRUE(host->colourFilter.isEmpty()); // the list ends; an empty list refills nothing
    EXPECT_TRUE(host->colourBoxEnabled);
}

TEST_F(ColourFilter, ClickingASwatchTwiceLeavesItsTickAsItWas)
{
    form->FormShow();
    form->ImageClick(3);
    EXPECT_TRUE(form->casilla(3)->isChecked());
    form->ImageClick(3);
    EXPECT_FALSE(form->casilla(3)->isChecked());
}

TEST_F(ColourFilter, TheColourFilterButtonShowsTheWindowOnTopNotModal)
{
    EXPECT_TRUE(host->commands().run(QStringLiteral("Button1")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->close();
    EXPECT_TRUE(host->colourBoxEnabled);
}

} // namespace
