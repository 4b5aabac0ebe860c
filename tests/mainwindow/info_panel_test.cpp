// The information panel: capture data, IPTC texts and the histogram of the
// selected photo, for real photos made by the photo factory.
#include "platform/histogram_box.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/support/photo_factory.h"

#include <QTabWidget>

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
        window->MuestraHistograma();
        window->MuestraInfoImagen();
    }

    QStringList values() const
    {
        const auto& u = *window->ui;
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
    EXPECT_EQ(window->ui->Edit1->text(), QStringLiteral("Café d'été"));
    EXPECT_EQ(window->ui->Edit2->text(), QStringLiteral("José O'Brien"));
    EXPECT_EQ(window->ui->Memo2->toPlainText(), QStringLiteral("Ceremonia en San Ginés"));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(InfoPanel, WithoutExifShowsNotAvailableAndStillTheIptcTexts)
{
    ASSERT_TRUE(makePhoto(path("a.jpg"), withIptc({})));
    open();
    select("a.jpg");
    for (const QString& value : values())
        EXPECT_EQ(value, QStringLiteral("N/A"));
    EXPECT_EQ(window->ui->Edit2->text(), QStringLiteral("José O'Brien"));
}

TEST_F(InfoPanel, Latin1IptcWithoutTheUtf8MarkShowsItsAccents)
{
    PhotoRecipe recipe;
    recipe.legacyIptc = {{meta::iptc::ByLine, QByteArray("Jos\xe9 Mu\xf1oz")}};
    ASSERT_TRUE(makePhoto(path("a.jpg"), recipe));
    open();
    select("a.jpg");
    EXPECT_EQ(window->ui->Edit2->text(), QStringLiteral("José Muñoz"));
}

TEST_F(InfoPanel, AnUnreadablePhotoShowsNotAvailableWithOneMessageNotThePreviousData)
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
    for (const QString& value : values())
        EXPECT_EQ(value, QStringLiteral("N/A"));
    EXPECT_TRUE(window->ui->Edit1->text().isEmpty());
    EXPECT_TRUE(window->ui->Memo2->toPlainText().isEmpty());
    for (const auto& box : window->histogramBoxes())
        EXPECT_TRUE(box->isEmpty());
    // A repaint, a scroll or a resize reads it again: no second message.
    window->MuestraInfoImagen();
    window->MuestraInfoImagen();
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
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
    window->MuestraInfoImagen();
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
    ASSERT_EQ(window->ui->Edit1->text(), QStringLiteral("Café d'été"));
    window->Ventanadeinformacin1Click();
    ASSERT_FALSE(window->ui->Ventanadeinformacin1->isChecked());
    select("b.jpg");
    EXPECT_EQ(window->ui->Edit1->text(), QStringLiteral("Café d'été"));
    window->Ventanadeinformacin1Click();
    EXPECT_EQ(window->ui->Edit1->text(), QStringLiteral("Café d'été"));
}

TEST_F(InfoPanel, OnlyTheActiveTabsBoxIsFilledFromTheThumbnail)
{
    PhotoRecipe red;
    red.format = PhotoRecipe::Format::Tiff; // lossless: every pixel stays pure red
    red.colour = QColor(255, 0, 0);
    red.size = QSize(40, 30);
    ASSERT_TRUE(makePhoto(path("r.tif"), red));
    open();
    window->ui->PageControl2->setCurrentIndex(1); // "R"
    select("r.tif");
    const auto boxes = window->histogramBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->isEmpty(), i != 1) << i;
    const plat::Histogram& h = boxes[1]->histogram();
    ASSERT_GT(h.pixels, 0u);
    EXPECT_EQ(h.red[255], h.pixels);
    EXPECT_EQ(h.green[0], h.pixels);

    // Changing the tab refills only the newly active box.
    window->ui->PageControl2->setCurrentIndex(0); // "BW"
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
    for (const auto& box : window->histogramBoxes())
        emit box->clicked();
    EXPECT_EQ(opened, 5);
}

} // namespace
