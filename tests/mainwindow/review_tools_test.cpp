// The review window, the EXIF viewer, the colour filter window and the
// histogram window on the real main window: their entries, Enter in the grid,
// a label given while reviewing, the swatches the main window paints and
// those that follow saved colours, and the colour filter on the real grid.
#include "tests/mainwindow/marcas_fixture.h"

#include "mainwindow/options/Form14_Opciones.h"
#include "platform/color_swatch.h"
#include "platform/histogram_box.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/photo_factory.h"
#include "tools/colourfilter/Form11_FiltrosSeleccion.h"
#include "tools/exif/Form9_VisorEXIF.h"
#include "tools/histogram/Form19_Histograma.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form3_Orvinta.h"

#include <QAbstractButton>
#include <QCheckBox>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

class ReviewTools : public MarkingTest {
protected:
    void TearDown() override
    {
        Form3 = nullptr;
        histograms.reset();
        filter.reset();
        exif.reset();
        vision.reset();
        MarkingTest::TearDown();
    }

    // A folder named with an apostrophe, of real photos, indexed, with the four windows.
    TForm1& openShootWithTools(const QStringList& names)
    {
        dir = folder(QStringLiteral("O'Brien boda"));
        for (const QString& name : names) {
            testing_support::PhotoRecipe r;
            r.capture = testing_support::CaptureRecipe{};
            EXPECT_TRUE(testing_support::makePhoto(path(name), r));
        }
        TForm1& w = makeWindow();
        vision = std::make_unique<TForm3>(w.host());
        Form3 = vision.get();
        exif = std::make_unique<TForm9>(w.host());
        filter = std::make_unique<TForm11>(w.host());
        histograms = std::make_unique<TForm19>(w.host());
        EXPECT_TRUE(w.SetDirectory(dir));
        finishIndexing();
        return w;
    }

    std::unique_ptr<TForm3> vision;
    std::unique_ptr<TForm9> exif;
    std::unique_ptr<TForm11> filter;
    std::unique_ptr<TForm19> histograms;
};

TEST_F(ReviewTools, TheirCommandsEnableTheirEntriesWithoutWiringFaults)
{
    TForm1& w = openShootWithTools({QStringLiteral("a.jpg")});
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
    for (const char* name : {"ToolButton3", "Abrirenmodovisin1", "VerHistogramas1"}) {
        const auto actions = w.findChildren<QAction*>(QLatin1String(name));
        ASSERT_FALSE(actions.isEmpty()) << name;
        for (QAction* a : actions)
            EXPECT_TRUE(a->isEnabled()) << name;
    }
    // The main window's own buttons: the review and colour filter windows have a Button1 of their own.
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Button1->isEnabled());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Button12->isEnabled());
}

// The review window's print button is that window's own: it shows the print
// preview of the photo on screen and presses nothing of the main window's.
TEST_F(ReviewTools, TheReviewWindowsPrintButtonOnlyPrints)
{
    TForm1& w = openShootWithTools({QStringLiteral("a.jpg")});
    selectInOrder({0});
    vision->FormShow(w.gridSelectedIndex());
    ASSERT_TRUE(waitUntil([&] { return !vision->cargando(); }));
    QString preview;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        preview = d->objectName();
        return int(QDialog::Rejected);
    });

    vision->ui->Button1->click();

    EXPECT_EQ(preview, QStringLiteral("PrintPreview"));
    EXPECT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_FALSE(filter->isVisible());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ColorBox1->isEnabled());
}

TEST_F(ReviewTools, EnterInTheGridOpensTheReviewWindowOnTheSelectedPhoto)
{
    openShootWithTools({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    selectInOrder({1});
    QString title;
    int shownAt = -1;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        title = d->windowTitle();
        shownAt = vision->INDICE();
        return int(QDialog::Rejected);
    });
    pressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(title, QStringLiteral("Orvinta - Vision"));
    EXPECT_EQ(shownAt, 1);
}

// With no photo in the grid there is nothing to review: Enter and a double
// click open nothing (an empty window, "0 / 0", would offer EXIF and Print).
TEST_F(ReviewTools, EnterAndADoubleClickInAnEmptyFolderOpenNothing)
{
    TForm1& w = openShootWithTools({});
    ASSERT_EQ(w.gridImageCount(), 0);
    ScriptedDialogs::instance().clear();
    pressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    doubleClick(grid()->viewport());
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty()); // an unscripted window would have failed the test too
    EXPECT_FALSE(vision->isVisible());
}

// A label given while reviewing: the unsaved flag, the grid's band and the
// colour counts follow; the main window's caption does not get " *".
TEST_F(ReviewTools, ALabelGivenWhileReviewingLeavesTheCaptionAlone)
{
    TForm1& w = openShootWithTools({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    selectInOrder({0});
    const QString caption = w.windowTitle();
    vision->FormShow(w.gridSelectedIndex());
    ASSERT_TRUE(waitUntil([&] { return !vision->cargando(); }));
    EXPECT_TRUE(vision->FormKeyDown(Qt::Key_5, Qt::KeypadModifier));
    EXPECT_TRUE(vision->FormKeyDown(Qt::Key_Plus, Qt::KeypadModifier));
    EXPECT_TRUE(vision->FormKeyDown(Qt::Key_2, Qt::KeypadModifier));

    EXPECT_EQ(colorOf(QStringLiteral("a.jpg")), QStringLiteral("COLOR1"));
    EXPECT_EQ(colorOf(QStringLiteral("b.jpg")), QStringLiteral("COLOR4"));
    EXPECT_EQ(colorOf(QStringLiteral("c.jpg")), QStringLiteral("NEGRO"));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path(QStringLiteral("b.jpg"))).color, QStringLiteral("COLOR4"));
    EXPECT_EQ(TForm1TestAccess::Cuenta_Color(w)[0], 1);
    EXPECT_EQ(TForm1TestAccess::Cuenta_Color(w)[3], 1);
    EXPECT_EQ(TForm1TestAccess::Cuenta_Negro(w), 1);
    // Stepping did not move the grid's selection.
    EXPECT_EQ(w.gridSelectedIndex(), 0);
}

TEST_F(ReviewTools, TheMainWindowPaintsTheReviewWindowsNoLabelSwatch)
{
    TForm1& w = openShootWithTools({QStringLiteral("a.jpg")});
    plat::paintSwatch(vision->ui->Image4, Qt::yellow);
    TForm1TestAccess::Pinta_Negro_Form3(w);
    EXPECT_EQ(plat::swatchColor(vision->ui->Image4), QColor(0x4E, 0x4E, 0x4E));
}

// The options window only saves: the review and main windows repaint their
// own swatches from the store's notice (the review window is not even the
// program's global one here).
TEST_F(ReviewTools, SavedColoursRepaintTheReviewAndMainWindowsSwatchesButAPickAloneDoesNot)
{
    TForm1& w = openShootWithTools({QStringLiteral("a.jpg")});
    Form3 = nullptr;
    TForm2 options;
    const QColor picked(0x10, 0x80, 0x20);
    const QColor before = plat::swatchColor(vision->ui->Image3); // Image3 is COLOR2, here and in the main window
    ASSERT_NE(before, picked);
    ASSERT_EQ(plat::swatchColor(TForm1TestAccess::ui(w)->Image3), before);

    testing_support::Answer colour;
    colour.color = picked;
    ScriptedDialogs::instance().push(colour);
    options.Image2Click(); // COLOR2
    EXPECT_EQ(plat::swatchColor(vision->ui->Image3), before);
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(w)->Image3), before);

    options.Button1Click();
    EXPECT_EQ(plat::swatchColor(vision->ui->Image3), picked);
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(w)->Image3), picked);
    EXPECT_EQ(plat::swatchColor(vision->ui->Image1), w.settings().labelColor(1));
    EXPECT_EQ(plat::swatchColor(vision->ui->Image9), w.settings().labelColor(7));
}

TEST_F(ReviewTools, TheColourFilterShowsOnlyTheTickedLabelsAndGivesTheBoxBack)
{
    TForm1& w = openShootWithTools({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                    QStringLiteral("d.jpg")});
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("a.jpg"))}, QStringLiteral("COLOR2")));
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("c.jpg"))}, QStringLiteral("COLOR5")));
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("d.jpg"))}, QStringLiteral("COLOR2")));

    EXPECT_TRUE(w.Comandos.run(QStringLiteral("Button1")));
    EXPECT_FALSE(TForm1TestAccess::ui(w)->ColorBox1->isEnabled());
    EXPECT_EQ(filter->cuenta(2)->text(), QStringLiteral("2"));
    EXPECT_EQ(filter->cuenta(8)->text(), QStringLiteral("1"));
    filter->casilla(2)->setChecked(true);
    filter->casilla(8)->setChecked(true);
    filter->Button1Click();
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("d.jpg")}));

    filter->Button2Click();
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ColorBox1->isEnabled());
    EXPECT_TRUE(w.ListaFiltroColores.isEmpty());
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("d.jpg")}));
}

TEST_F(ReviewTools, TheInfoPanelsExifButtonAndThePopupsHistogramsWorkOnTheSelectedPhoto)
{
    TForm1& w = openShootWithTools({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    selectInOrder({1});
    QString listed;
    ScriptedDialogs::instance().pushModal([&](QDialog*) {
        listed = exif->Fichero();
        return int(QDialog::Accepted);
    });
    w.findChild<QAbstractButton*>(QStringLiteral("Button12"))->click();
    EXPECT_EQ(listed, path(QStringLiteral("b.jpg")));

    bool counted = false;
    ScriptedDialogs::instance().pushModal([&](QDialog*) {
        counted = !histograms->caja(1)->isEmpty();
        return int(QDialog::Accepted);
    });
    w.findChild<QAction*>(QStringLiteral("VerHistogramas1"))->trigger();
    EXPECT_TRUE(counted);
    EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
}

} // namespace
