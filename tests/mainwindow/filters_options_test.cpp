// The options window and the grid share the colour store: a saved colour shows
// in the colour filter box and in the thumbnails' bands, also after reloading.
#include "mainwindow/Overlays.h"
#include "tests/mainwindow/opciones_fixture.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <functional>

using namespace opciones_testing;

namespace {

class OptionsAndGrid : public OpcionesTest {
protected:
    void SetUp() override
    {
        OpcionesTest::SetUp();
        ASSERT_TRUE(root.isValid());
        dir = root.filePath(QStringLiteral("shoot"));
        unit1_testing::makePhotos(dir, 3);
        ASSERT_TRUE(main->SetDirectory(dir));
        ASSERT_TRUE(testing_support::waitUntil([this] { return !TForm1TestAccess::isIndexing(*main); }, 60000));
        ASSERT_TRUE(main->catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Color='COLOR1' WHERE Orden IN ('0', '2')")));
        ASSERT_TRUE(main->Init_Conversion(false, false, QStringLiteral("NEGRO")));
    }

    QTemporaryDir root;
    QString dir;
};

TEST_F(OptionsAndGrid, ASavedColourReachesTheFilterBoxAndTheBandsAndSurvivesAReload)
{
    TForm2& options = makeOptions();
    main->Actualiza_ColorBox();
    EXPECT_EQ(TForm1TestAccess::ui(*main)->ColorBox1->itemText(0), QStringLiteral("2"));
    EXPECT_EQ(plat::itemColor(TForm1TestAccess::ui(*main)->ColorBox1, 0), options.settings().labelColor(1));
    EXPECT_EQ(unit1_testing::bandPixel(*main, 0), options.settings().labelColor(1));
    EXPECT_EQ(unit1_testing::bandPixel(*main, 1), QColor(Qt::white)); // NEGRO: no band

    const QColor picked(0x12, 0x9A, 0x3C);
    dialogs().push(testing_support::Answer{0, {}, picked, {}, {}});
    options.Image1Click();
    // Held in the store at once: the next repaint of a band shows it.
    EXPECT_EQ(unit1_testing::bandPixel(*main, 2), picked);

    options.Button1Click();
    EXPECT_EQ(query(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color='COLOR1'")), QStringLiteral("#129a3c"));
    EXPECT_EQ(plat::itemColor(TForm1TestAccess::ui(*main)->ColorBox1, 0), picked);
    // Counts rebuilt with the colours.
    EXPECT_EQ(TForm1TestAccess::ui(*main)->ColorBox1->itemText(0), QStringLiteral("2"));
    EXPECT_EQ(main->gridImageCount(), 3);                              // refilled unfiltered

    // A new run reads the saved colour back.
    makeOptions();
    main->Actualiza_ColorBox();
    EXPECT_EQ(plat::itemColor(TForm1TestAccess::ui(*main)->ColorBox1, 0), picked);
    EXPECT_EQ(unit1_testing::bandPixel(*main, 0), picked);
}

// How the options window is closed after a colour was picked.
struct ClosingCase {
    const char* name;
    std::function<void(TForm2&)> close;
    bool keepsThePick;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class ClosingOptions : public OptionsAndGrid, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingOptions, APickShowsWhileOpenAndOnlyAcceptKeepsIt)
{
    TForm2& options = makeOptions();
    const QColor saved = options.settings().labelColor(1);
    const QString savedHex = options.settings().labelHex(1);
    const QColor picked(0x12, 0x9A, 0x3C);
    ASSERT_NE(saved, picked);
    options.show();
    dialogs().push(testing_support::Answer{0, {}, picked, {}, {}});
    options.Image1Click();
    ASSERT_EQ(unit1_testing::bandPixel(*main, 0), picked); // shown while the window is open

    GetParam().close(options);

    EXPECT_FALSE(options.isVisible());
    const QColor kept = GetParam().keepsThePick ? picked : saved;
    EXPECT_EQ(options.settings().labelColor(1), kept);
    EXPECT_EQ(unit1_testing::bandPixel(*main, 0), kept);
    EXPECT_EQ(unit1_testing::bandPixel(*main, 2), kept);
    EXPECT_EQ(options.ui->Label1->text(), GetParam().keepsThePick ? QStringLiteral("#129a3c") : savedHex);
    EXPECT_EQ(plat::swatchColor(options.ui->Image1), kept);
    EXPECT_EQ(options.ui->Label1->palette().color(QPalette::Window), kept);
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*main)->Image1), kept);
    EXPECT_EQ(query(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color='COLOR1'")),
              GetParam().keepsThePick ? QStringLiteral("#129a3c") : savedHex);
    // Opened again, it shows what the thumbnails show.
    options.show();
    EXPECT_EQ(plat::swatchColor(options.ui->Image1), kept);
    options.hide();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosingOptions,
    ::testing::Values(ClosingCase{"Escape",
                                  [](TForm2& options) {
                                      QWidget* target = options.focusWidget() ? options.focusWidget() : &options;
                                      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                      QApplication::sendEvent(target, &escape);
                                  },
                                  false},
                      ClosingCase{"CloseButton", [](TForm2& options) { options.close(); }, false},
                      ClosingCase{"Accept", [](TForm2& options) { options.Button1Click(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsAndGrid, TheOptionsCommandShowsTheWindowModally)
{
    makeOptions();
    ASSERT_TRUE(TForm1TestAccess::ui(*main)->Mostraropciones1->isEnabled());
    dialogs().pushModal([](QDialog* d) {
        EXPECT_EQ(d, Form2);
        return int(QDialog::Rejected);
    });
    TForm1TestAccess::ui(*main)->Mostraropciones1->trigger();
    EXPECT_TRUE(dialogs().scriptEmpty());
}

TEST_F(OptionsAndGrid, AcceptingTheOptionsShowsEveryPhotoAndSaysSoInTheFilterBox)
{
    makeOptions();
    main->Actualiza_ColorBox();
    TForm1TestAccess::ui(*main)->ColorBox1->setCurrentIndex(0);
    TForm1TestAccess::ColorBox1Change(*main); // COLOR1 only
    ASSERT_EQ(main->gridImageCount(), 2);

    dialogs().pushModal([](QDialog* d) {
        static_cast<TForm2*>(d)->Button1Click();
        return d->result();
    });
    TForm1TestAccess::Mostraropciones1Click(*main);

    EXPECT_EQ(main->gridImageCount(), 3);
    EXPECT_EQ(TForm1TestAccess::ui(*main)->ColorBox1->currentIndex(), 8);
    EXPECT_EQ(TForm1TestAccess::ui(*main)->ColorBox1->itemText(8), QStringLiteral("3"));
}

} // namespace
