// The IPTC editor, the export and the watermark windows on the real main
// window: their menu entries and tool buttons come alive, they take the
// selected photos in grid order without reordering the grid's own list, and a
// photo rewritten by the editor in the watched folder keeps its label and stars.
#include "mainwindow/MainWindowHost.h"
#include "platform/metadata/iptc.h"
#include "services/CatalogueService.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/photo_factory.h"
#include "tools/export/Form13_ExportarImagenes.h"
#include "tools/iptc/Form4_EdicionMetadatos.h"
#include "tools/iptc/IptcFields.h"
#include "tools/watermark/Form17_MarcaDeAgua.h"
#include "ui_Form13_ExportarImagenes.h"
#include "ui_Form4_EdicionMetadatos.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>

using namespace unit1_testing;

namespace {

class PhotoTools : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        dir = folder(QStringLiteral("O'Brien boda"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            testing_support::PhotoRecipe recipe;
            recipe.capture.emplace();
            ASSERT_TRUE(testing_support::makePhoto(path(QLatin1String(name)), recipe));
        }
        TForm1& w = makeWindow();
        ASSERT_TRUE(w.SetDirectory(dir));
        finishIndexing();
        ASSERT_EQ(w.gridImageCount(), 3);
    }
    void TearDown() override
    {
        iptc.reset();
        exporter.reset();
        watermark.reset();
        MainWindowTest::TearDown();
    }
    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }

    QString dir;
    std::unique_ptr<TForm4> iptc;
    std::unique_ptr<TForm13> exporter;
    std::unique_ptr<TForm17> watermark;
};

TEST_F(PhotoTools, TheirEntriesComeAliveWithoutWiringFaults)
{
    const QStringList names = {QStringLiteral("ToolButton8"), QStringLiteral("Editarmetadatos1"),
                               QStringLiteral("ToolButton10"), QStringLiteral("Exportarimagenes1")};
    for (const QString& name : names)
        for (QAction* action : window->findChildren<QAction*>(name))
            EXPECT_FALSE(action->isEnabled()) << name.toStdString();

    iptc = std::make_unique<TForm4>(window->host());
    exporter = std::make_unique<TForm13>(window->host());

    EXPECT_TRUE(TForm1TestAccess::wiringFaults(*window).isEmpty())
        << TForm1TestAccess::wiringFaults(*window).join(QLatin1Char(' ')).toStdString();
    for (const QString& name : names) {
        const auto actions = window->findChildren<QAction*>(name);
        const auto buttons = window->findChildren<QAbstractButton*>(name);
        ASSERT_FALSE(actions.isEmpty() && buttons.isEmpty()) << name.toStdString();
        for (QAction* action : actions)
            EXPECT_TRUE(action->isEnabled()) << name.toStdString();
        for (QAbstractButton* button : buttons)
            EXPECT_TRUE(button->isEnabled()) << name.toStdString();
    }
    EXPECT_TRUE(window->Comandos.contains(QStringLiteral("iptc.editFile")));
}

// Photos picked c, a, b: every tool gets them in grid order, the export's
// "%d" numbers them so whether or not the watermark window was opened first,
// and no tool reorders the grid's own list of the selected photos.
class SelectionOrder : public PhotoTools, public ::testing::WithParamInterface<bool> {};

TEST_P(SelectionOrder, AnExportNumbersInGridOrderWithOrWithoutTheWatermarkWindowFirst)
{
    const bool watermarkFirst = GetParam();
    ToolHost& host = window->host();
    TForm1TestAccess::ui(*window)->ImageEnFolderMView1->setSelectedIndex(2);
    TForm1TestAccess::ui(*window)->ImageEnFolderMView1->selectImage(0);
    TForm1TestAccess::ui(*window)->ImageEnFolderMView1->selectImage(1);
    const QList<int> picked = TForm1TestAccess::gridSelectedInOrder(*window);
    ASSERT_EQ(picked, (QList<int>{2, 0, 1}));
    EXPECT_EQ(host.selectedPaths(), (QStringList{path("a.jpg"), path("b.jpg"), path("c.jpg")}));

    if (watermarkFirst) {
        watermark = std::make_unique<TForm17>(host);
        watermark->show();
        EXPECT_EQ(watermark->Rutas(), (QStringList{path("a.jpg"), path("b.jpg"), path("c.jpg")}));
        watermark->close();
    }
    EXPECT_EQ(TForm1TestAccess::gridSelectedInOrder(*window), picked);

    exporter = std::make_unique<TForm13>(host);
    exporter->ui->Edit1->setText(QStringLiteral("Boda_%d_%s"));
    exporter->show();
    QStringList names;
    for (int i = 0; i < exporter->ui->ListBox2->count(); ++i)
        names << exporter->ui->ListBox2->item(i)->text();
    EXPECT_EQ(names, (QStringList{"Boda_1_a.jpg", "Boda_2_b.jpg", "Boda_3_c.jpg"}));
    exporter->close();
    EXPECT_EQ(TForm1TestAccess::gridSelectedInOrder(*window), picked);
}

INSTANTIATE_TEST_SUITE_P(Tools, SelectionOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterTheWatermarkWindow" : "ExportAlone"; });

// The editor's rewrite is no removal and addition: the photo keeps its marks.
TEST_F(PhotoTools, APhotoRewrittenByTheEditorKeepsItsLabelAndStars)
{
    CatalogueService& catalogue = window->host().catalogue();
    ASSERT_TRUE(catalogue.setLabel({path("b.jpg")}, QStringLiteral("COLOR3")));
    ASSERT_TRUE(catalogue.setStars({path("b.jpg")}, 4));
    iptc = std::make_unique<TForm4>(window->host());
    iptc->ui->Label2->setText(path("b.jpg"));
    iptc->show();
    ASSERT_EQ(iptc->fileShown(), path("b.jpg"));
    iptc->setFieldText(iptc_editor::Caption, QString(1500, QLatin1Char('x')));

    iptc->ui->Button1->click();
    ASSERT_TRUE(testing_support::waitUntil([this] { return !iptc->isWriting(); }));
    // Time for the folder watching to report anything it would.
    testing_support::waitUntil([] { return false; }, 600);

    EXPECT_EQ(meta::readIptcDataset(path("b.jpg"), meta::iptc::Caption), QStringList{QString(1500, QLatin1Char('x'))});
    const auto rows = readCatalog(TForm1TestAccess::catalogPath(*window));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].path, path("b.jpg"));
    EXPECT_EQ(rows[1].color, QStringLiteral("COLOR3"));
    EXPECT_EQ(rows[1].stars, 4);
    EXPECT_EQ(rows[1].size.toLongLong(), QFileInfo(path("b.jpg")).size());
    EXPECT_EQ(window->gridImageCount(), 3);
    iptc->done(0);
}

} // namespace
