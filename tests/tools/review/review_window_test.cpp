// The review window on a fake main window: what it shows of each photo, the
// keypad's labels, stepping, an unreadable photo, its commands and buttons.
#include "services/ProcesosImagen.h"
#include "tests/support/key_keeper.h"
#include "tests/support/print_to_file.h"
#include "tests/support/raw_factory.h"
#include "tests/tools/tools_fixture.h"
#include "tools/common/PhotoView.h"
#include "tools/exif/Form9_VisorEXIF.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form3_Orvinta.h"
#include "ui_Form9_VisorEXIF.h"

#include "platform/color_swatch.h"
#include "platform/thumbgrid/thumbnail_decoder.h"
#include "services/SQLiteTraductor.h"

#include <QKeyEvent>
#include <QPrintPreviewDialog>
#include <QWindow>

namespace {

using namespace tools_testing;
using testing_support::Answer;
using testing_support::Shown;

const Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

PhotoRecipe shot(QColor colour, bool gps = false)
{
    PhotoRecipe r;
    r.size = QSize(64, 48);
    r.colour = colour;
    r.capture = testing_support::CaptureRecipe{};
    if (gps)
        r.gps = meta::GpsPosition{40.4168, -3.7038};
    return r;
}

class ReviewWindow : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        makeFolder({{QStringLiteral("a.jpg"), shot(Qt::red, true)},
                    {QStringLiteral("b.jpg"), shot(Qt::green)},
                    {QStringLiteral("c.jpg"), shot(Qt::blue), QStringLiteral("COLOR3")}});
        form = std::make_unique<TForm3>(*host);
    }

    void TearDown() override
    {
        form.reset();
        ToolWindowTest::TearDown();
    }

    // Shows the window as the grid's Enter does, without waiting on a modal loop.
    void openOn(int selected)
    {
        host->selected = selected;
        form->FormShow(host->selectedIndex());
        waitShown();
    }

    void waitShown() { ASSERT_TRUE(testing_support::waitUntil([&] { return !form->cargando(); })); }

    bool key(int k, Qt::KeyboardModifiers m = kPad)
    {
        const bool used = form->FormKeyDown(k, m);
        waitShown();
        return used;
    }

    Ui::TForm3& ui() { return *form->ui; }
    QColor barOf(int n) { return host->settings().labelColor(n); }

    std::unique_ptr<TForm3> form;
};

TEST_F(ReviewWindow, ShowsTheSelectedPhotoWithItsCaptureData)
{
    openOn(0);
    EXPECT_EQ(form->INDICE(), 0);
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("1 / 3"));
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("f/2.8"));
    EXPECT_EQ(ui().Label7->text(), QStringLiteral("1/250 s"));
    EXPECT_EQ(ui().Label5->text(), QStringLiteral("400"));
    EXPECT_EQ(ui().Label12->text(), QStringLiteral("50 mm"));
    EXPECT_EQ(ui().Label8->text(), QStringLiteral("Orvinta"));
    EXPECT_EQ(ui().Label9->text(), QStringLiteral("OV-1 Mark II"));
    EXPECT_EQ(ui().Label10->text(), QStringLiteral("2024-05-17 14:03:22"));
    EXPECT_EQ(ui().Label13->text(), QStringLiteral("64x48 8 bpp"));
    EXPECT_FALSE(ui().Label14->isHidden());
    EXPECT_EQ(ui().Label14->text(), QStringLiteral("40° 25' 0.48\" N"));
    EXPECT_EQ(ui().Label15->text(), QStringLiteral("3° 42' 13.68\" W"));
    EXPECT_TRUE(ui().Label16->text().endsWith(QStringLiteral(" KB\n")));
    EXPECT_EQ(ui().StatusBar1->currentMessage(), photo(QStringLiteral("a.jpg")) + QStringLiteral(" - Type JPG"));
    EXPECT_FALSE(ui().ImageEnView1->isEmpty());
    EXPECT_EQ(form->colorBarra(), QColor(0x33, 0x33, 0x35));
}

TEST_F(ReviewWindow, APhotoWithoutGpsHidesTheCoordinates)
{
    openOn(1);
    EXPECT_TRUE(ui().Label14->isHidden());
    EXPECT_TRUE(ui().Label15->isHidden());
    key(Qt::Key_Minus);
    EXPECT_FALSE(ui().Label14->isHidden());
}

TEST_F(ReviewWindow, KeypadFiveLabelsTheShownPhotoAndKeypadTwoAfterAStepTheNext)
{
    openOn(0);
    EXPECT_TRUE(key(Qt::Key_5));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("a.jpg"))), QStringLiteral("COLOR1"));
    EXPECT_EQ(form->colorBarra(), barOf(1));
    EXPECT_TRUE(storedUnsaved());

    EXPECT_TRUE(key(Qt::Key_Plus));
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("2 / 3"));
    EXPECT_EQ(form->colorBarra(), QColor(0x33, 0x33, 0x35));
    EXPECT_TRUE(key(Qt::Key_2));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("b.jpg"))), QStringLiteral("COLOR4"));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("a.jpg"))), QStringLiteral("COLOR1"));
    EXPECT_EQ(form->colorBarra(), barOf(4));

    EXPECT_TRUE(key(Qt::Key_1));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("b.jpg"))), QStringLiteral("NEGRO"));
    EXPECT_EQ(form->colorBarra(), QColor(0x33, 0x33, 0x35));
    // The grid's selection stays where the window was opened.
    EXPECT_EQ(host->selected, 0);
}

TEST_F(ReviewWindow, KeysThatMeanNothingHereChangeNothing)
{
    openOn(0);
    for (const auto& [k, m] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
             {Qt::Key_9, kPad}, {Qt::Key_Asterisk, kPad}, {Qt::Key_5, Qt::NoModifier}, {Qt::Key_2, Qt::NoModifier},
             {Qt::Key_Plus, Qt::NoModifier}})
        EXPECT_FALSE(key(k, m));
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("1 / 3"));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("a.jpg"))), QStringLiteral("NEGRO"));
    EXPECT_FALSE(storedUnsaved());
}

TEST_F(ReviewWindow, AKeyDeliveredToAnyControlReachesTheWindowFirst)
{
    openOn(0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_5, kPad, QStringLiteral("5"));
    QCoreApplication::sendEvent(ui().Button2, &press);
    EXPECT_EQ(storedLabel(photo(QStringLiteral("a.jpg"))), QStringLiteral("COLOR1"));
}

// A view made inside the window after it was built, one that keeps every key
// it gets (as an embedded browser does): with the focus there the keypad and
// Esc still work the window, and other keys still reach the view.
TEST_F(ReviewWindow, KeysWorkTheWindowWhenAViewMadeLaterHasTheFocus)
{
    host->selected = 0;
    form->MuestraNoModal(0);
    waitShown();
    auto* later = new testing_support::KeyKeeper(form->areaMapa());
    later->setFocusPolicy(Qt::StrongFocus);
    form->muestraMapa(true);
    later->show();
    later->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(form->focusWidget(), later);

    // As the window system delivers a key: to the window, which hands it to its focus.
    const auto press = [&](int k, Qt::KeyboardModifiers m, const QString& text) {
        testing_support::deliverKey(form.get(), k, m, text);
    };
    ASSERT_NE(form->windowHandle(), nullptr);
    press(Qt::Key_5, kPad, QStringLiteral("5"));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("a.jpg"))), QStringLiteral("COLOR1"));
    press(Qt::Key_Plus, kPad, QStringLiteral("+"));
    waitShown();
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("2 / 3"));
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(later->kept, QList<int>{Qt::Key_A});
    press(Qt::Key_Escape, Qt::NoModifier, {});
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ReviewWindow, SwatchesLabelInTheUserOrderAndArePaintedFromTheStore)
{
    openOn(2);
    EXPECT_EQ(form->colorBarra(), barOf(3)); // c.jpg is COLOR3 in the catalogue
    form->Image1Click();
    EXPECT_EQ(storedLabel(photo(QStringLiteral("c.jpg"))), QStringLiteral("COLOR1"));
    form->Image9Click();
    EXPECT_EQ(storedLabel(photo(QStringLiteral("c.jpg"))), QStringLiteral("COLOR7"));
    form->Image4Click();
    EXPECT_EQ(storedLabel(photo(QStringLiteral("c.jpg"))), QStringLiteral("NEGRO"));
    EXPECT_EQ(plat::swatchColor(ui().Image1), barOf(1));
    EXPECT_EQ(plat::swatchColor(ui().Image3), barOf(2));
    EXPECT_EQ(plat::swatchColor(ui().Image2), barOf(3));
    EXPECT_EQ(plat::swatchColor(ui().Image5), barOf(4));
    EXPECT_EQ(plat::swatchColor(ui().Image9), barOf(7));
    EXPECT_EQ(plat::swatchColor(ui().Image4), QColor(0x4E, 0x4E, 0x4E));
}

// An unreadable photo in the middle: "N/A", no picture, its own (NEGRO) bar,
// and a label given there goes to it, not to the photo shown before.
TEST_F(ReviewWindow, AnUnreadablePhotoShowsNothingOfThePhotoBeforeAndTakesItsOwnLabel)
{
    ASSERT_TRUE(testing_support::writeBytes(photo(QStringLiteral("b.jpg")), QByteArray(4000, 'x')));
    openOn(0);
    key(Qt::Key_5); // a.jpg: COLOR1
    key(Qt::Key_Plus);
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("2 / 3"));
    EXPECT_TRUE(ui().ImageEnView1->isEmpty());
    for (QLabel* label : {ui().Label3, ui().Label5, ui().Label7, ui().Label8, ui().Label9, ui().Label10,
                          ui().Label12, ui().Label13})
        EXPECT_EQ(label->text(), QStringLiteral("N/A")) << label->objectName().toStdString();
    EXPECT_TRUE(ui().Label14->isHidden());
    EXPECT_EQ(form->colorBarra(), QColor(0x33, 0x33, 0x35));

    key(Qt::Key_3);
    EXPECT_EQ(storedLabel(photo(QStringLiteral("b.jpg"))), QStringLiteral("COLOR3"));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("a.jpg"))), QStringLiteral("COLOR1"));

    key(Qt::Key_Plus);
    EXPECT_FALSE(ui().ImageEnView1->isEmpty());
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("f/2.8"));
}

// How many pixels of the view, as painted, differ from its background.
int paintedPixels(PhotoView* view)
{
    const QImage painted = view->grab().toImage();
    int count = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            count += painted.pixelColor(x, y) != QColor(0x33, 0x33, 0x33);
    return count;
}

// A RAW whose sensor data is missing shows, as in the grid, the preview the
// camera embedded; a photo nothing can read says so where the photo would be,
// in the active language, until a photo that can be shown replaces it.
TEST_F(ReviewWindow, ARawThatCannotBeDevelopedShowsItsPreviewAndAnUnreadablePhotoSaysSo)
{
    QImage preview(160, 120, QImage::Format_RGB32);
    preview.fill(QColor(230, 120, 20));
    const QString orf = photo(QStringLiteral("P1010001.ORF"));
    ASSERT_TRUE(testing_support::writeBytes(orf, testing_support::dngWithPreview(preview, 1, testing_support::RawSensor::Missing,
                                                                                 testing_support::RawHeader::Olympus)));
    ASSERT_TRUE(testing_support::writeBytes(photo(QStringLiteral("DSC_0002.NEF")), QByteArray(5000, 'x')));
    host->photos = {orf, photo(QStringLiteral("DSC_0002.NEF")), photo(QStringLiteral("a.jpg"))};
    EXPECT_FALSE(plat::loadThumbnail(orf, QSize(160, 160)).isNull()); // the grid shows it

    form->resize(900, 600);
    form->show();
    openOn(0);
    PhotoView* view = ui().ImageEnView1;
    ASSERT_FALSE(view->isEmpty());
    EXPECT_TRUE(view->message().isEmpty());
    const QImage painted = view->grab().toImage();
    const QColor middle = painted.pixelColor(painted.width() / 2, painted.height() / 2);
    EXPECT_LT(std::abs(middle.red() - 230) + std::abs(middle.green() - 120) + std::abs(middle.blue() - 20), 60)
        << middle.name().toStdString();

    key(Qt::Key_Plus);
    EXPECT_TRUE(view->isEmpty());
    const QString cannot = SQLiteTraductor::SQLiteTraductor_GetText(3, QStringLiteral("MsgBox5"));
    EXPECT_FALSE(cannot.isEmpty());
    EXPECT_EQ(view->message(), cannot);
    EXPECT_GT(paintedPixels(view), 0); // the text is drawn

    key(Qt::Key_Plus);
    EXPECT_FALSE(view->isEmpty());
    EXPECT_TRUE(view->message().isEmpty());
    form->hide();
}

// A label the catalogue refused: said, and the bar keeps showing the label the
// photo really has, not the one that could not be written.
TEST_F(ReviewWindow, ALabelThatCouldNotBeWrittenIsSaidAndNotShown)
{
    openOn(2); // c.jpg, COLOR3
    ASSERT_TRUE(testing_support::execOn(catalogueFile, QStringLiteral(
        "CREATE TRIGGER no_labels BEFORE UPDATE ON IndiceFicheros BEGIN SELECT RAISE(ABORT, 'read-only'); END;")));
    key(Qt::Key_5);
    EXPECT_TRUE(ScriptedDialogs::instance().texts().contains(
        SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBox22"))));
    EXPECT_EQ(form->colorBarra(), barOf(3));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("c.jpg"))), QStringLiteral("COLOR3"));
    EXPECT_FALSE(storedUnsaved());

    ASSERT_TRUE(testing_support::execOn(catalogueFile, QStringLiteral(
        "DROP TRIGGER no_labels; CREATE TRIGGER no_flag BEFORE UPDATE ON InfoIndexado BEGIN SELECT RAISE(ABORT, 'x'); END;")));
    key(Qt::Key_5);
    EXPECT_TRUE(ScriptedDialogs::instance().texts().contains(
        SQLiteTraductor::SQLiteTraductor_GetText(5, QStringLiteral("MsgBox1"))));
    EXPECT_EQ(form->colorBarra(), barOf(1)); // the label itself was written
}

TEST_F(ReviewWindow, AMissingFileIsShownAsUnreadable)
{
    QFile::remove(photo(QStringLiteral("b.jpg")));
    openOn(1);
    EXPECT_TRUE(ui().ImageEnView1->isEmpty());
    EXPECT_EQ(ui().Label16->text(), QStringLiteral("N/A"));
}

TEST_F(ReviewWindow, APhotoWithoutExifShowsNotAvailableButItsOwnSize)
{
    PhotoRecipe plain;
    plain.size = QSize(40, 30);
    ASSERT_TRUE(testing_support::makePhoto(photo(QStringLiteral("b.jpg")), plain));
    openOn(0);
    key(Qt::Key_Plus);
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("N/A"));
    EXPECT_EQ(ui().Label8->text(), QStringLiteral("N/A"));
    EXPECT_EQ(ui().Label13->text(), QStringLiteral("40x30 8 bpp"));
}

TEST_F(ReviewWindow, AnEmptyGridShowsZeroOfZeroAndKeysDoNothing)
{
    host->photos.clear();
    openOn(-1);
    EXPECT_EQ(form->INDICE(), -1);
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("0 / 0"));
    EXPECT_TRUE(ui().ImageEnView1->isEmpty());
    key(Qt::Key_Plus);
    key(Qt::Key_Minus);
    key(Qt::Key_5);
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("0 / 0"));
    EXPECT_FALSE(storedUnsaved());
    EXPECT_FALSE(ui().Button3->isEnabled());
    EXPECT_FALSE(ui().Button9->isEnabled());
}

// Counts what is painted in a window.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_)
            ++count;
        return false;
    }

private:
    QWidget* window_;
};

// The thin busy bar is on screen only while a photo is read. Its animation
// runs for as long as it is on screen, repainting the window many times a
// second; an idle window paints nothing.
TEST_F(ReviewWindow, TheBusyBarIsOnScreenOnlyWhileAPhotoIsRead)
{
    form->resize(900, 600);
    form->show();
    host->selected = 0;
    form->FormShow(0);
    ASSERT_TRUE(form->cargando()); // nothing read ahead yet
    EXPECT_TRUE(ui().ProgressBar1->isVisible());
    const QRect viewWhileReading = ui().ImageEnView1->geometry();
    waitShown();
    EXPECT_FALSE(ui().ProgressBar1->isVisible());
    EXPECT_EQ(ui().ImageEnView1->geometry(), viewWhileReading); // the photo does not move when it goes

    // Idle once the photos beside it are read ahead (and what they left to
    // do has run): several frames of an animation paint nothing.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !form->leyendoAdelante(); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    PaintCounter painted(form.get());
    testing_support::waitUntil([] { return false; }, 300);
    EXPECT_EQ(painted.count, 0);
}

TEST_F(ReviewWindow, StepsWrapAroundAndTheGpsPanelIsToldToCloseFirst)
{
    openOn(2);
    int closes = 0;
    QObject::connect(form.get(), &TForm3::cierraPanelGps, [&] { ++closes; });
    key(Qt::Key_Plus);
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("1 / 3"));
    form->SpeedButton2Click();
    waitShown();
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("3 / 3"));
    EXPECT_EQ(closes, 2);
}

TEST_F(ReviewWindow, EscapeClosesTheWindowAndLetsItsPicturesGo)
{
    openOn(0);
    int closes = 0;
    QObject::connect(form.get(), &TForm3::cierraPanelGps, [&] { ++closes; });
    EXPECT_TRUE(key(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    EXPECT_TRUE(ui().ImageEnView1->isEmpty());
}

TEST_F(ReviewWindow, ViewCommandsTurnFitAndGreyOnlyThePictureOnScreen)
{
    openOn(0);
    const QByteArray before = testing_support::readBytes(photo(QStringLiteral("a.jpg")));
    PhotoView* view = ui().ImageEnView1;
    const QSize upright = view->shownImage().size();
    form->Button4Click();
    EXPECT_EQ(view->shownImage().size(), upright.transposed());
    form->Button5Click();
    EXPECT_EQ(view->shownImage().size(), upright);

    ui().CheckBox1->click();
    const QRgb middle = view->shownImage().pixel(upright.width() / 2, upright.height() / 2);
    EXPECT_EQ(qRed(middle), qGreen(middle));
    EXPECT_EQ(qGreen(middle), qBlue(middle));
    ui().CheckBox1->click();
    EXPECT_GT(qRed(view->shownImage().pixel(upright.width() / 2, upright.height() / 2)), 200);

    // Grey is a preview of one photo: the next one comes in colour.
    ui().CheckBox1->click();
    key(Qt::Key_Plus);
    EXPECT_FALSE(ui().CheckBox1->isChecked());
    EXPECT_FALSE(view->grey());
    EXPECT_EQ(testing_support::readBytes(photo(QStringLiteral("a.jpg"))), before);
}

TEST_F(ReviewWindow, ThePictureIsReadForTheViewAndWithAllItsPixelsWhenZoomedIn)
{
    PhotoRecipe big;
    big.size = QSize(2400, 1600);
    ASSERT_TRUE(testing_support::makePhoto(photo(QStringLiteral("big.jpg")), big));
    host->photos = {photo(QStringLiteral("big.jpg"))};
    form->resize(900, 600);
    form->show();
    openOn(0);
    PhotoView* view = ui().ImageEnView1;
    EXPECT_LT(view->shownImage().width(), 900);
    view->zoomBy(4.0, QPointF(view->width() / 2.0, view->height() / 2.0));
    EXPECT_TRUE(testing_support::waitUntil([&] { return view->shownImage().width() == 2400; }));
    form->hide();
}

TEST_F(ReviewWindow, HidingThePanelsAndADoubleClickBringsThemBack)
{
    openOn(0);
    form->Button6Click();
    EXPECT_TRUE(ui().Panel1->isHidden());
    EXPECT_TRUE(ui().Panel3->isHidden());
    EXPECT_TRUE(ui().Panel4->isHidden());
    form->ImageEnView1DblClick();
    EXPECT_FALSE(ui().Panel1->isHidden());
    EXPECT_FALSE(ui().Panel3->isHidden());
    EXPECT_FALSE(ui().Panel4->isHidden());
}

TEST_F(ReviewWindow, PrintPreviewGoesThroughTheDialogDoor)
{
    openOn(0);
    bool wasPreview = false;
    ScriptedDialogs::instance().pushModal([&](QDialog* dialog) {
        wasPreview = qobject_cast<QPrintPreviewDialog*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    form->Button1Click();
    EXPECT_TRUE(wasPreview);
    ASSERT_FALSE(ScriptedDialogs::instance().shown().empty());
    EXPECT_EQ(ScriptedDialogs::instance().shown().back().name, QStringLiteral("PrintPreview"));
}

// Print, and OK on the file the print dialog offers: the PDF is written
// beside the photo, named after it.
TEST_F(ReviewWindow, PrintingToTheOfferedFileWritesAPdfBesideThePhoto)
{
    openOn(0);
    testing_support::PrintedToFile printed;
    ScriptedDialogs::instance().pushModal([&](QDialog* dialog) {
        printed = testing_support::printToOfferedFile(*qobject_cast<QPrintPreviewDialog*>(dialog));
        return dialog->result();
    });
    form->Button1Click();
    EXPECT_EQ(printed.refusals, QStringList());
    EXPECT_EQ(printed.offered, photo(QStringLiteral("a.pdf")));
    EXPECT_TRUE(printed.printed);
    QFile pdf(photo(QStringLiteral("a.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(ReviewWindow, TheExifButtonListsThePhotoShownNow)
{
    TForm9 viewer(*host);
    openOn(0);
    key(Qt::Key_Plus);
    QString listed;
    ScriptedDialogs::instance().pushModal([&](QDialog*) {
        listed = viewer.Fichero();
        return int(QDialog::Accepted);
    });
    form->Button2Click();
    EXPECT_EQ(listed, photo(QStringLiteral("b.jpg")));
}

// The viewer is tied to the window it was asked from: tied to the main window
// while the review window is in front, the window manager would lift the main
// window above the review window with it.
TEST_F(ReviewWindow, TheExifViewerBelongsToTheWindowItIsOpenedFrom)
{
    TForm9 viewer(*host);
    host->window.show();
    openOn(0);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QWindow* owner = nullptr;
    const auto ownerOf = [&](QDialog* d) {
        owner = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
        return int(QDialog::Accepted);
    };
    ScriptedDialogs::instance().pushModal(ownerOf);
    form->Button2Click();
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_EQ(owner, form->windowHandle());

    // The info panel's button, with the review window closed: the main window.
    form->hide();
    ScriptedDialogs::instance().pushModal(ownerOf);
    host->commands().run(QStringLiteral("Button12"));
    ASSERT_NE(host->window.windowHandle(), nullptr);
    EXPECT_EQ(owner, host->window.windowHandle());
    host->window.hide();
}

TEST_F(ReviewWindow, IptcAndGpsButtonsWorkOnJpegPhotosThroughTheirCommands)
{
    // The GPS action asks for a connection first; this machine counts as online here.
    ProcesosImagen::SetConexionSource([] { return true; });
    const ScopeGuard offline([] { ProcesosImagen::SetConexionSource([] { return false; }); });
    QStringList iptc, gps;
    host->commands().addWithFile(QStringLiteral("iptc.editFile"), [&](const QString& p) { iptc << p; });
    host->commands().addWithFile(QStringLiteral("gps.panel.show"), [&](const QString& p) { gps << p; });
    PhotoRecipe tiff = shot(Qt::yellow);
    tiff.format = PhotoRecipe::Format::Tiff;
    ASSERT_TRUE(testing_support::makePhoto(photo(QStringLiteral("d.tif")), tiff));
    host->photos << photo(QStringLiteral("d.tif"));

    openOn(1);
    EXPECT_TRUE(ui().Button9->isEnabled());
    EXPECT_TRUE(ui().Button3->isEnabled());
    form->Button9Click();
    form->Button3Click();
    EXPECT_EQ(iptc, QStringList{photo(QStringLiteral("b.jpg"))});
    EXPECT_EQ(gps, QStringList{photo(QStringLiteral("b.jpg"))});

    key(Qt::Key_Minus);
    key(Qt::Key_Minus); // d.tif
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("4 / 4"));
    EXPECT_FALSE(ui().ImageEnView1->isEmpty());
    EXPECT_FALSE(ui().Button9->isEnabled());
    EXPECT_FALSE(ui().Button3->isEnabled());
    key(Qt::Key_Plus);
    EXPECT_TRUE(ui().Button9->isEnabled());
    EXPECT_TRUE(ui().Button3->isEnabled());
}

TEST_F(ReviewWindow, TheGpsCommandRefusesAPhotoThatIsNoJpeg)
{
    host->commands().addWithFile(QStringLiteral("gps.panel.show"), [](const QString&) { ADD_FAILURE(); });
    PhotoRecipe png = shot(Qt::yellow);
    png.format = PhotoRecipe::Format::Png;
    ASSERT_TRUE(testing_support::makePhoto(photo(QStringLiteral("d.png")), png));
    host->photos = {photo(QStringLiteral("d.png"))};
    openOn(0);
    form->Button3Click();
    // Not a JPEG (or, on a machine without a connection, no connection): said, and no panel.
    const QStringList said = ScriptedDialogs::instance().texts();
    EXPECT_TRUE(said.contains(SQLiteTraductor::SQLiteTraductor_GetText(3, QStringLiteral("MsgBox4")))
                || said.contains(SQLiteTraductor::SQLiteTraductor_GetText(3, QStringLiteral("MsgBox3"))))
        << said.join(QLatin1Char('|')).toStdString();
}

TEST_F(ReviewWindow, WithoutTheGpsAndIptcWindowsTheirButtonsStayOff)
{
    openOn(0);
    EXPECT_FALSE(ui().Button9->isEnabled());
    EXPECT_FALSE(ui().Button3->isEnabled());
}

// ---- Commands ----

TEST_F(ReviewWindow, EnterShowsTheWindowEvenWithNothingSelectedTheToolButtonOnlyWithASelection)
{
    std::vector<int> shownAt;
    const auto record = [&](QDialog*) {
        waitShown();
        shownAt.push_back(form->INDICE());
        return int(QDialog::Rejected);
    };
    host->selected = -1;
    EXPECT_TRUE(host->commands().run(QStringLiteral("ToolButton3")));
    EXPECT_TRUE(host->commands().run(QStringLiteral("Abrirenmodovisin1")));
    EXPECT_TRUE(shownAt.empty());

    ScriptedDialogs::instance().pushModal(record);
    EXPECT_TRUE(host->commands().run(QStringLiteral("review.show")));
    host->selected = 2;
    ScriptedDialogs::instance().pushModal(record);
    EXPECT_TRUE(host->commands().run(QStringLiteral("ToolButton3")));
    ScriptedDialogs::instance().pushModal(record);
    EXPECT_TRUE(host->commands().run(QStringLiteral("Abrirenmodovisin1")));
    EXPECT_EQ(shownAt, (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(ScriptedDialogs::instance().shown().back().title, QStringLiteral("Orvinta - Vision"));
}

TEST_F(ReviewWindow, ShowPathSelectsThePhotoInTheGridFirst)
{
    int shownAt = -1;
    ScriptedDialogs::instance().pushModal([&](QDialog*) {
        shownAt = form->INDICE();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(host->commands().run(QStringLiteral("review.showPath"), photo(QStringLiteral("c.jpg"))));
    EXPECT_EQ(shownAt, 2);
    EXPECT_EQ(host->selected, 2);
    // A photo the grid does not show opens nothing.
    EXPECT_TRUE(host->commands().run(QStringLiteral("review.showPath"), photo(QStringLiteral("zz.jpg"))));
}

TEST_F(ReviewWindow, ShowGpsOpensTheWindowNotModalAndRunsItsGpsAction)
{
    // The GPS action asks for a connection first; this machine counts as online here.
    ProcesosImagen::SetConexionSource([] { return true; });
    const ScopeGuard offline([] { ProcesosImagen::SetConexionSource([] { return false; }); });
    QStringList gps;
    host->commands().addWithFile(QStringLiteral("gps.panel.show"), [&](const QString& p) { gps << p; });
    host->selected = 1;
    EXPECT_TRUE(host->commands().run(QStringLiteral("review.showGps")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(gps, QStringList{photo(QStringLiteral("b.jpg"))});
    form->Button8Click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
