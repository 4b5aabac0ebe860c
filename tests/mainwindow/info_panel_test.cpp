// The information panel: capture data, IPTC texts and the histogram of the
// selected photo, for real photos made by the photo factory.
#include "platform/histogram_box.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"
#include "tests/support/wait_until.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form3_Orvinta.h"

#include <QTabWidget>

#include <functional>

using namespace unit1_testing;
using testing_support::makePhoto;
using testing_support::PhotoRecipe;

namespace {

class InfoPanel : public MainWindowTest {
protected:
    // Photos are made first, then the folder is opened and indexed.
    void open()
    {
        TForm1& w = makeWindow();
        ASSERT_TRUE(w.SetDirectory(dir()));
        finishIndexing();
        ASSERT_GT(w.gridImageCount(), 0);
    }

    QString dir()
    {
        if (dir_.isEmpty())
            dir_ = folder(QStringLiteral("O'Brien boda"));
        return dir_;
    }
    QString path(const char* name) { return dir() + QLatin1Char('/') + QLatin1String(name); }

    void select(const char* name)
    {
        const int index = window->gridIndexOf(path(name));
        ASSERT_GE(index, 0) << name;
        window->gridSetSelectedIndex(index);
        TForm1TestAccess::MuestraHistograma(*window);
        TForm1TestAccess::MuestraInfoImagen(*window);
    }

    QStringList values() const
    {
        const auto& u = *TForm1TestAccess::ui(*window);
        return {u.Label23->text(), u.Label25->text(), u.Label27->text(), u.Label29->text(),
                u.Label18->text(), u.Label17->text(), u.Label19->text(), u.Label20->text()};
    }

    QString dir_;
};

PhotoRecipe withIptc(PhotoRecipe recipe)
{
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("Café d'été")}},
                   {meta::iptc::ByLine, {QStringLiteral("José O'Brien")}},
                   {meta::iptc::Caption, {QStringLiteral("Ceremonia en San Ginés")}}};
    return recipe;
}

TEST_F(InfoPanel, ShowsCaptureDataDimensionsSizeAndIptcTexts)
{
    PhotoRecipe recipe = withIptc({});
    recipe.size = QSize(64, 48);
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    open();
    select("a.jpg");
    const QStringList v = values();
    EXPECT_EQ(v[0], QStringLiteral("f/2.8"));
    EXPECT_EQ(v[1], QStringLiteral("1/250 s"));
    EXPECT_EQ(v[2], QStringLiteral("400"));
    EXPECT_EQ(v[3], QStringLiteral("50 mm"));
    EXPECT_EQ(v[4], QStringLiteral("64 x 48 8 bpp"));
    EXPECT_EQ(v[5], QStringLiteral("2024-05-17 14:03:22"));
    EXPECT_EQ(v[6], ProcesosImagen::Transforma_bytes(QFileInfo(path("a.jpg")).size()));
    EXPECT_EQ(v[7], QStringLiteral("OV-1 Mark II"));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Edit1->text(), QStringLiteral("Café d'été"));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Edit2->text(), QStringLiteral("José O'Brien"));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Memo2->toPlainText(), QStringLiteral("Ceremonia en San Ginés"));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(InfoPanel, WithoutExifShowsNotAvailableAndStillTheIptcTexts)
{
    ASSERT_TRUE(makePhoto(path("a.jpg"), withIptc({})));
    open();
    select("a.jpg");
    for (const QString& value : values())
        EXPECT_EQ(value, QStringLiteral("N/A"));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Edit2->text(), QStringLiteral("José O'Brien"));
}

TEST_F(InfoPanel, Latin1IptcWithoutTheUtf8MarkShowsItsAccents)
{
    PhotoRecipe recipe;
    recipe.legacyIptc = {{meta::iptc::ByLine, QByteArray("Jos\xe9 Mu\xf1oz")}};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    open();
    select("a.jpg");
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Edit2->text(), QStringLiteral("José Muñoz"));
}

TEST_F(InfoPanel, AnUnreadablePhotoIsToldInThePanelWithOneMessageNotThePreviousData)
{
    PhotoRecipe recipe = withIptc({});
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    ASSERT_TRUE(makePhoto(path("b.jpg"), recipe));
    open();
    select("a.jpg");
    ASSERT_EQ(values()[7], QStringLiteral("OV-1 Mark II"));

    // Damaged behind the program's back: its row and thumbnail are still there.
    ASSERT_TRUE(testing_support::writeBytes(path("b.jpg"), QByteArray("not a picture any more")));
    testing_support::ScriptedDialogs::instance().clear();
    select("b.jpg");
    // Said in the panel itself, in place of the camera's name.
    const QStringList shown = values();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(shown[i], QStringLiteral("N/A"));
    EXPECT_EQ(shown[7], TForm1TestAccess::Texto(*window, 4, QStringLiteral("MsgBox1")));
    EXPECT_TRUE(TForm1TestAccess::ui(*window)->Edit1->text().isEmpty());
    EXPECT_TRUE(TForm1TestAccess::ui(*window)->Memo2->toPlainText().isEmpty());
    for (const auto& box : TForm1TestAccess::histogramBoxes(*window))
        EXPECT_TRUE(box->isEmpty());
    // A repaint, a scroll or a resize reads it again: no second message.
    TForm1TestAccess::MuestraInfoImagen(*window);
    TForm1TestAccess::MuestraInfoImagen(*window);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
}

TEST_F(InfoPanel, AnEmptyPhotoShowsNothingUntilItsWriterHasFilledIt)
{
    // Another program (ImageMagick's convert) makes the file empty, then writes it.
    PhotoRecipe recipe = withIptc({});
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    ASSERT_TRUE(testing_support::writeBytes(path("b.jpg"), QByteArray()));
    open();
    testing_support::ScriptedDialogs::instance().clear();
    select("b.jpg");
    for (const QString& value : values())
        EXPECT_EQ(value, QStringLiteral("N/A"));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);

    // Written while selected: its change, as the folder watching tells it,
    // brings its data without selecting it again.
    ASSERT_TRUE(makePhoto(path("b.jpg"), recipe));
    TForm1TestAccess::ImageEnFolderMView1AutoRefresh(*window, plat::FolderChange::Modified, path("b.jpg"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return TForm1TestAccess::Cambios_Carpeta_Pendientes(*window) == 0; }));
    ASSERT_TRUE(testing_support::waitUntil([&] { return values()[7] == QStringLiteral("OV-1 Mark II"); }));
    EXPECT_EQ(window->gridFileName(window->gridSelectedIndex()), path("b.jpg"));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Edit1->text(), QStringLiteral("Café d'été"));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(InfoPanel, ArrowingThroughDamagedPhotosTellsEachInThePanelAndOpensOneBoxPerFolderOpening)
{
    ASSERT_TRUE(makePhoto(path("a.jpg"), {}));
    for (const char* name : {"b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        ASSERT_TRUE(testing_support::writeBytes(path(name), QByteArray("damaged, no picture")));
    open();
    testing_support::ScriptedDialogs::instance().clear();
    const QString told = TForm1TestAccess::Texto(*window, 4, QStringLiteral("MsgBox1"));
    for (const char* name : {"b.jpg", "c.jpg", "a.jpg", "d.jpg", "e.jpg", "b.jpg"}) {
        SCOPED_TRACE(name);
        select(name);
        EXPECT_EQ(values()[7], QLatin1String(name) == QLatin1String("a.jpg") ? QStringLiteral("N/A") : told);
    }
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);

    // Another folder opened: its first damaged photo may have its box again.
    const QString other = folder(QStringLiteral("otra"));
    ASSERT_TRUE(testing_support::writeBytes(other + QStringLiteral("/x.jpg"), QByteArray("damaged")));
    ASSERT_TRUE(window->SetDirectory(other));
    finishIndexing();
    window->gridSetSelectedIndex(0);
    TForm1TestAccess::MuestraInfoImagen(*window);
    EXPECT_EQ(values()[7], told);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 2);
}

TEST_F(InfoPanel, EachOddFileShowsNoDataAndNothingIsWritten)
{
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    const QByteArray good = testing_support::photoBytes(recipe);
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    QStringList names;
    for (const testing_support::OddFileCase& c : testing_support::oddFileCases()) {
        names << QStringLiteral("odd-%1.jpg").arg(int(c.kind));
        ASSERT_TRUE(makeOddFile(path(names.constLast().toUtf8().constData()), c.kind, good));
    }
    // Camera files are not told by their first bytes: their size tells this one.
    ASSERT_TRUE(makeOddFile(path("zzz.nef"), testing_support::OddFile::HugeSparse, good));
    open();
    const QStringList before = testing_support::folderEntries(dir());
    select("zzz.nef");
    EXPECT_EQ(values()[7], TForm1TestAccess::Texto(*window, 4, QStringLiteral("MsgBox1")));
    for (int i = 0; i < names.size(); ++i) {
        const testing_support::OddFileCase& c = testing_support::oddFileCases().at(i);
        SCOPED_TRACE(c.what);
        select("a.jpg");
        ASSERT_EQ(values()[7], QStringLiteral("OV-1 Mark II"));
        // Selected on the interface thread, as in the program: a pipe must not hold it.
        select(names.at(i).toUtf8().constData());
        const QStringList shown = values();
        if (testing_support::keepsItsHead(c.kind)) {
            EXPECT_EQ(shown[7], QStringLiteral("OV-1 Mark II")); // what its head holds
        } else {
            for (int v = 0; v < 7; ++v)
                EXPECT_EQ(shown[v], QStringLiteral("N/A"));
            // An empty file is one still being written: nothing said of it.
            EXPECT_EQ(shown[7], c.kind == testing_support::OddFile::Empty
                                    ? QStringLiteral("N/A")
                                    : TForm1TestAccess::Texto(*window, 4, QStringLiteral("MsgBox1")));
        }
    }
    EXPECT_LE(shownWithTitle(QStringLiteral("Error")), 1);
    EXPECT_EQ(testing_support::folderEntries(dir()), before);
}

TEST_F(InfoPanel, APhotoGoneFromTheFolderShowsNotAvailableWithoutAMessage)
{
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    ASSERT_TRUE(makePhoto(path("b.jpg"), recipe));
    open();
    select("a.jpg");
    // Deleted by another program a moment before the folder watching catches up.
    ASSERT_TRUE(QFile::remove(path("b.jpg")));
    testing_support::ScriptedDialogs::instance().clear();
    const int index = window->gridIndexOf(path("b.jpg"));
    ASSERT_GE(index, 0);
    window->gridSetSelectedIndex(index);
    TForm1TestAccess::MuestraInfoImagen(*window);
    for (const QString& value : values())
        EXPECT_EQ(value, QStringLiteral("N/A"));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(InfoPanel, HiddenPanelReadsNothingAndShowingItAgainDoesNotRefill)
{
    ASSERT_TRUE(makePhoto(path("a.jpg"), withIptc({})));
    ASSERT_TRUE(makePhoto(path("b.jpg"), {}));
    open();
    select("a.jpg");
    ASSERT_EQ(TForm1TestAccess::ui(*window)->Edit1->text(), QStringLiteral("Café d'été"));
    TForm1TestAccess::Ventanadeinformacin1Click(*window);
    ASSERT_FALSE(TForm1TestAccess::ui(*window)->Ventanadeinformacin1->isChecked());
    select("b.jpg");
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Edit1->text(), QStringLiteral("Café d'été"));
    TForm1TestAccess::Ventanadeinformacin1Click(*window);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Edit1->text(), QStringLiteral("Café d'été"));
}

TEST_F(InfoPanel, OnlyTheActiveTabsBoxIsFilledFromTheThumbnail)
{
    PhotoRecipe red;
    red.format = PhotoRecipe::Format::Tiff; // lossless: every pixel stays pure red
    red.colour = QColor(255, 0, 0);
    red.size = QSize(40, 30);
    ASSERT_TRUE(makePhoto(path("r.tif"), red));
    open();
    TForm1TestAccess::ui(*window)->PageControl2->setCurrentIndex(1); // "R"
    select("r.tif");
    const auto boxes = TForm1TestAccess::histogramBoxes(*window);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->isEmpty(), i != 1) << i;
    const plat::Histogram& h = boxes[1]->histogram();
    ASSERT_GT(h.pixels, 0u);
    EXPECT_EQ(h.red[255], h.pixels);
    EXPECT_EQ(h.green[0], h.pixels);

    // Changing the tab refills only the newly active box.
    TForm1TestAccess::ui(*window)->PageControl2->setCurrentIndex(0); // "BW"
    EXPECT_FALSE(boxes[0]->isEmpty());
    EXPECT_TRUE(boxes[1]->isEmpty());
    EXPECT_EQ(boxes[0]->histogram().grey[76], boxes[0]->histogram().pixels);
}

TEST_F(InfoPanel, AClickOnAHistogramBoxRunsTheHistogramWindowsCommand)
{
    ASSERT_TRUE(makePhoto(path("a.jpg"), {}));
    open();
    int opened = 0;
    window->Comandos.add(QStringLiteral("VerHistogramas1"), [&] { ++opened; });
    for (const auto& box : TForm1TestAccess::histogramBoxes(*window))
        emit box->clicked();
    EXPECT_EQ(opened, 5);
}

// Ways the grid comes to have no selected photo after one was shown.
struct NoPhotoCase {
    const char* name;
    std::function<void(InfoPanel& test, TForm1& w)> leave;
};

void PrintTo(const NoPhotoCase& c, std::ostream* os) { *os << c.name; }

class InfoPanelWithoutAPhoto : public InfoPanel, public ::testing::WithParamInterface<NoPhotoCase> {
public:
    using InfoPanel::finishIndexing;
    using InfoPanel::folder;
};

TEST_P(InfoPanelWithoutAPhoto, ShowsNoPhotosData)
{
    PhotoRecipe recipe = withIptc({});
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    open();
    select("a.jpg");
    const auto& u = *TForm1TestAccess::ui(*window);
    ASSERT_EQ(values()[7], QStringLiteral("OV-1 Mark II"));
    ASSERT_FALSE(TForm1TestAccess::histogramBoxes(*window)[0]->isEmpty());

    GetParam().leave(*this, *window);
    QCoreApplication::processEvents();

    ASSERT_LT(window->gridSelectedIndex(), 0);
    for (const QString& value : values())
        EXPECT_EQ(value, QStringLiteral("N/A"));
    EXPECT_TRUE(u.Edit1->text().isEmpty());
    EXPECT_TRUE(u.Edit2->text().isEmpty());
    EXPECT_TRUE(u.Memo2->toPlainText().isEmpty());
    for (const auto& box : TForm1TestAccess::histogramBoxes(*window))
        EXPECT_TRUE(box->isEmpty());
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InfoPanelWithoutAPhoto,
    ::testing::Values(NoPhotoCase{"AnEmptyFolder",
                                  [](InfoPanel& test, TForm1& w) {
                                      auto& t = static_cast<InfoPanelWithoutAPhoto&>(test);
                                      ASSERT_TRUE(w.SetDirectory(t.folder(QStringLiteral("vacia"))));
                                      t.finishIndexing();
                                      EXPECT_EQ(w.gridImageCount(), 0);
                                      EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("0 total "));
                                  }},
                      NoPhotoCase{"TheSelectionCleared",
                                  [](InfoPanel&, TForm1& w) { TForm1TestAccess::ui(w)->ImageEnFolderMView1->deselectAll(); }},
                      NoPhotoCase{"AnEmptyFolderWithThePanelHidden",
                                  [](InfoPanel& test, TForm1& w) {
                                      auto& t = static_cast<InfoPanelWithoutAPhoto&>(test);
                                      TForm1TestAccess::Ventanadeinformacin1Click(w);
                                      ASSERT_TRUE(w.SetDirectory(t.folder(QStringLiteral("vacia"))));
                                      t.finishIndexing();
                                      // Shown again, it shows no photo's data.
                                      TForm1TestAccess::Ventanadeinformacin1Click(w);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The capture data of a photo as the information panel and the review window
// show it: a value the photo does not record reads "N/A" in both.
struct CaptureCase {
    const char* name;
    testing_support::CaptureRecipe capture;
    // f, exposure, ISO, focal length, date and time, camera model
    QStringList shown;
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

testing_support::CaptureRecipe noCaptureTags()
{
    testing_support::CaptureRecipe none;
    none.make.clear();
    none.model.clear();
    none.lens.clear();
    none.fNumber.reset();
    none.exposureTime.reset();
    none.iso.reset();
    none.focalLength.reset();
    none.dateTimeOriginal.clear();
    none.pixelDimensions = false;
    return none;
}

testing_support::CaptureRecipe someCaptureTags()
{
    testing_support::CaptureRecipe some = noCaptureTags();
    some.model = QStringLiteral("OV-9");
    some.iso = 800;
    return some;
}

class InfoPanelAsReview : public InfoPanel, public ::testing::WithParamInterface<CaptureCase> {
protected:
    void TearDown() override
    {
        vision.reset();
        InfoPanel::TearDown();
    }
    std::unique_ptr<TForm3> vision;
};

TEST_P(InfoPanelAsReview, ShowsWhatTheReviewWindowShows)
{
    PhotoRecipe recipe;
    recipe.size = QSize(64, 48);
    recipe.capture = GetParam().capture;
    // An EXIF block with or without capture tags.
    recipe.exif = {{QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ana")}};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    open();
    select("a.jpg");
    vision = std::make_unique<TForm3>(window->host());
    vision->FormShow(window->gridIndexOf(path("a.jpg")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !vision->cargando(); }));

    const auto& panel = *TForm1TestAccess::ui(*window);
    const auto& review = *vision->ui;
    const QStringList inPanel = {panel.Label23->text(), panel.Label25->text(), panel.Label27->text(),
                                 panel.Label29->text(), panel.Label17->text(), panel.Label20->text()};
    const QStringList inReview = {review.Label3->text(), review.Label7->text(), review.Label5->text(),
                                  review.Label12->text(), review.Label10->text(), review.Label9->text()};
    EXPECT_EQ(inPanel, GetParam().shown);
    EXPECT_EQ(inReview, GetParam().shown);
    // The picture's own size when EXIF does not record it; the panel spaces the "x".
    EXPECT_EQ(panel.Label18->text(), QStringLiteral("64 x 48 8 bpp"));
    EXPECT_EQ(review.Label13->text(), QStringLiteral("64x48 8 bpp"));
    EXPECT_EQ(panel.Label19->text(), ProcesosImagen::Transforma_bytes(QFileInfo(path("a.jpg")).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Photos, InfoPanelAsReview,
    ::testing::Values(
        CaptureCase{"NoCaptureTags", noCaptureTags(), {"N/A", "N/A", "N/A", "N/A", "N/A", "N/A"}},
        CaptureCase{"SomeCaptureTags", someCaptureTags(), {"N/A", "N/A", "800", "N/A", "N/A", "OV-9"}},
        CaptureCase{"EveryCaptureTag", testing_support::CaptureRecipe{},
                    {"f/2.8", "1/250 s", "400", "50 mm", "2024-05-17 14:03:22", "OV-1 Mark II"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
