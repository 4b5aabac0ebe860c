// The marks kept in memory for painting, the overlays painted from them, and
// what picking a photo shows: status texts and star buttons.
#include "mainwindow/Overlays.h"
#include "mainwindow/PhotoBadges.h"
#include "mainwindow/options/Form14_Opciones.h"
#include "platform/metadata/gps.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/wait_until.h"

#include <QImage>
#include <QPainter>

using namespace unit1_testing;

namespace {

// ---- Sidecar and GPS facts ----

void writeJpeg(const QString& path, QSize size = {64, 32})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    ASSERT_TRUE(image.save(path, "JPG"));
}

void addGps(const QString& path)
{
    const meta::WriteResult written = meta::writeGps(path, meta::GpsPosition{40.4167, -3.7});
    ASSERT_TRUE(written.ok()) << written.message.toStdString();
}

TEST(Badges, SidecarAndGpsAreFoundOnTheFile)
{
    QTemporaryDir dir;
    const QString nef = dir.filePath(QStringLiteral("photo.nef"));
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    const QString located = dir.filePath(QStringLiteral("located.jpg"));
    writeFile(nef, 100);
    writeFile(dir.filePath(QStringLiteral("photo.xmp")), 10);
    writeJpeg(plain);
    writeJpeg(located);
    addGps(located);
    writeFile(dir.filePath(QStringLiteral("upper.JPG")), 10);
    writeFile(dir.filePath(QStringLiteral("upper.XMP")), 10);

    EXPECT_TRUE(hasXmpSidecar(nef));
    EXPECT_TRUE(hasXmpSidecar(dir.filePath(QStringLiteral("upper.JPG"))));
    EXPECT_FALSE(hasXmpSidecar(plain));
    EXPECT_TRUE(meta::hasGps(located));
    EXPECT_FALSE(meta::hasGps(plain));
    EXPECT_FALSE(meta::hasGps(nef)); // not an image at all
    EXPECT_FALSE(meta::hasGps(dir.filePath(QStringLiteral("gone.jpg"))));

    // Read-only photos are read too: the position is there whether or not we may write.
    QFile(located).setPermissions(QFileDevice::ReadOwner);
    EXPECT_TRUE(meta::hasGps(located));
}

TEST(Badges, AnswersComeLaterAndAreKeptUntilTheFileChanges)
{
    PhotoBadges badges;
    int probes = 0;
    BadgeFacts answer{false, true};
    badges.setProbe([&](const QString&) {
        ++probes; // runs on a pool thread; the test reads it only after waitForIdle
        return answer;
    });
    QStringList told;
    QObject::connect(&badges, &PhotoBadges::known, [&](const QString& p) { told << p; });

    EXPECT_EQ(badges.find(QStringLiteral("/p/a.jpg")), std::nullopt);
    EXPECT_EQ(badges.find(QStringLiteral("/p/a.jpg")), std::nullopt); // asked twice, probed once
    badges.waitForIdle();
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(told, QStringList{"/p/a.jpg"});
    EXPECT_EQ(badges.find(QStringLiteral("/p/a.jpg")), (BadgeFacts{false, true}));

    answer = BadgeFacts{true, false};
    badges.forget(QStringLiteral("/p/a.jpg"));
    // The old answer stays on screen until the new one is in.
    EXPECT_EQ(badges.find(QStringLiteral("/p/a.jpg")), (BadgeFacts{false, true}));
    badges.waitForIdle();
    EXPECT_EQ(badges.find(QStringLiteral("/p/a.jpg")), (BadgeFacts{true, false}));

    badges.clear();
    EXPECT_EQ(badges.find(QStringLiteral("/p/a.jpg")), std::nullopt);
    badges.clear(); // the probe under way must not fill the cleared table
    badges.waitForIdle();
    EXPECT_EQ(badges.find(QStringLiteral("/p/a.jpg")), std::nullopt);
}

// ---- The main window: painting and picking ----

class GridMarks : public MainWindowTest {
protected:
    void open(int photos)
    {
        dir = folder(QStringLiteral("shoot"));
        for (int i = 0; i < photos; ++i)
            writeJpeg(dir + QStringLiteral("/p%1.jpg").arg(i));
        TForm1& w = makeWindow();
        ASSERT_TRUE(w.SetDirectory(dir));
        finishIndexing();
    }

    void mark(int i, const QString& color, int stars)
    {
        ASSERT_TRUE(window->catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Color=") + SqlText(color)
                                        + QStringLiteral(", Puntos=") + SqlText(QString::number(stars))
                                        + QStringLiteral(" WHERE Path_Imagen=") + SqlText(photo(i))));
    }

    QString photo(int i) const { return dir + QStringLiteral("/p%1.jpg").arg(i); }

    static QImage paintPlan(const overlays::Input& input)
    {
        QImage image(290, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        overlays::paintOverlays(painter, overlays::plan(input));
        return image;
    }

    QString dir;
};

TEST_F(GridMarks, PaintingUsesTheMarksInMemoryAndNeverTheCatalogue)
{
    open(2);
    mark(1, QStringLiteral("COLOR2"), 3);
    ASSERT_TRUE(window->Init_Conversion(false, false, QStringLiteral("NEGRO")));
    // Whatever happens to the catalogue now, painting does not look at it.
    ASSERT_TRUE(QFile::remove(TForm1TestAccess::catalogPath(*window)));

    const QImage painted = paintedCell(*window, 1);
    // The band's colour comes from the window's settings store, loaded with the window.
    const std::optional<QColor> colour2 = window->settings().labelColorOf(QStringLiteral("COLOR2"));
    ASSERT_TRUE(colour2.has_value());
    EXPECT_EQ(painted, paintPlan({QRect(0, 0, 290, 300), photo(1), 3, colour2, false, false}));
    EXPECT_NE(painted, paintPlan({QRect(0, 0, 290, 300), photo(1), 3, std::nullopt, false, false}));
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().shown().empty());
}

// With the options window's colour store, as the program runs.
class GridLabels : public GridMarks {
protected:
    void TearDown() override
    {
        Form2 = nullptr;
        options.reset();
        GridMarks::TearDown();
    }
    void openWithColours(int photos)
    {
        open(photos);
        options = std::make_unique<TForm2>();
        Form2 = options.get();
    }
    std::unique_ptr<TForm2> options;
};

TEST_F(GridLabels, ALabelGivenInTheWindowIsPaintedAndSurvivesARefill)
{
    openWithColours(3);
    const QRect cell(0, 0, 290, 300);
    const std::optional<QColor> colour2 = Form2->settings().labelColorOf(QStringLiteral("COLOR2"));
    ASSERT_TRUE(colour2.has_value());
    TForm1TestAccess::Insignias(*window)->waitForIdle(); // plain photos: no badges either way
    ASSERT_EQ(paintedCell(*window, 1), paintPlan({cell, photo(1), 0, std::nullopt, false, false}));

    window->gridSetSelectedIndex(1);
    TForm1TestAccess::Set_BDD_Color(*window, QStringLiteral("COLOR2"));
    TForm1TestAccess::Set_BDD_Puntuacion(*window, 4);
    const QImage labelled = paintPlan({cell, photo(1), 4, colour2, false, false});
    EXPECT_EQ(paintedCell(*window, 1), labelled);
    EXPECT_EQ(paintedCell(*window, 0), paintPlan({cell, photo(0), 0, std::nullopt, false, false}));

    // Refilled from the catalogue: what was written is what is painted.
    ASSERT_TRUE(window->Init_Conversion(false, false, QStringLiteral("NEGRO")));
    ASSERT_EQ(window->gridFileName(1), photo(1));
    EXPECT_EQ(paintedCell(*window, 1), labelled);
    EXPECT_EQ(paintedCell(*window, 0), paintPlan({cell, photo(0), 0, std::nullopt, false, false}));

    // Filtered by that label: the one photo, still painted with its marks.
    ASSERT_TRUE(window->Init_Conversion(true, false, QStringLiteral("COLOR2")));
    ASSERT_EQ(TForm1TestAccess::gridFiles(*window), QStringList{photo(1)});
    EXPECT_EQ(paintedCell(*window, 0), labelled);
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().shown().empty());
}

TEST_F(GridMarks, TheGpsBadgeAppearsOnceTheBackgroundProbeHasAnswered)
{
    open(1);
    addGps(photo(0));
    const QRect cell(0, 0, 290, 300);
    // The first paint does not wait for the file.
    EXPECT_EQ(paintedCell(*window, 0), paintPlan({cell, photo(0), 0, std::nullopt, false, false}));
    TForm1TestAccess::Insignias(*window)->waitForIdle();
    EXPECT_EQ(paintedCell(*window, 0), paintPlan({cell, photo(0), 0, std::nullopt, false, true}));
}

TEST_F(GridMarks, PickingAPhotoShowsItsSizeCountsAndStars)
{
    open(5);
    const QString big = photo(2);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(2527068, 'x'));
    }
    mark(2, QStringLiteral("NEGRO"), 3);
    ASSERT_TRUE(window->Init_Conversion(false, false, QStringLiteral("NEGRO")));
    TForm1TestAccess::PNGEstrellaBN(*window) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaBN(*window).fill(Qt::gray);
    TForm1TestAccess::PNGEstrellaCOLOR(*window) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaCOLOR(*window).fill(Qt::yellow);

    window->gridSetSelectedIndex(2);
    TForm1TestAccess::ImageEnFolderMView1ImageSelect(*window, 2);

    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label10->text(), QStringLiteral("(2.41 MB)"));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label9->text(), QStringLiteral("5 total "));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label8->text(), QStringLiteral("1 selec. "));
    Ui::TForm1* const ui = TForm1TestAccess::ui(*window);
    QLabel* const stars[] = {ui->Image10, ui->Image9, ui->Image8, ui->Image7, ui->Image6};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(
            stars[i]->pixmap().toImage(),
            (i < 3 ? TForm1TestAccess::PNGEstrellaCOLOR(*window) : TForm1TestAccess::PNGEstrellaBN(*window)).toImage());
    }
}

// The size under the grid is the selected photo's, as in the information
// panel beside it, also once the grid has drawn every visible thumbnail again
// (after a scroll, a resize or a refill); with nothing selected, no size.
TEST_F(GridMarks, TheStatusBarShowsTheSelectedPhotosSizeAfterTheGridIsDrawnAgain)
{
    dir = folder(QStringLiteral("shoot"));
    for (int i = 0; i < 5; ++i)
        writeJpeg(photo(i));
    {
        QFile f(photo(3));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(int(2527068 - f.size()), 'x'));
    }
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(dir));
    finishIndexing();
    QLabel* const size = TForm1TestAccess::ui(w)->Label10;
    plat::ThumbnailGrid* const grid = TForm1TestAccess::ui(w)->ImageEnFolderMView1;

    w.gridSetSelectedIndex(3);
    ASSERT_TRUE(testing_support::waitUntil([&] { return size->text() == QStringLiteral("(2.41 MB)"); }));
    emit grid->allDisplayed();
    EXPECT_EQ(size->text(), QStringLiteral("(2.41 MB)"));

    grid->deselectAll();
    QCoreApplication::processEvents();
    emit grid->allDisplayed();
    EXPECT_EQ(size->text(), QString());
}

TEST_F(GridMarks, APhotoWithoutARowShowsNoStarsAndNoMessage)
{
    open(2);
    TForm1TestAccess::PNGEstrellaBN(*window) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaBN(*window).fill(Qt::gray);
    TForm1TestAccess::PNGEstrellaCOLOR(*window) = QPixmap(4, 4);
    TForm1TestAccess::PNGEstrellaCOLOR(*window).fill(Qt::yellow);
    mark(0, QStringLiteral("NEGRO"), 4);
    window->Init_Conversion(false, false, QStringLiteral("NEGRO"));
    TForm1TestAccess::ImageEnFolderMView1ImageSelect(*window, 0);
    // No row for it (e.g. a file that arrived a moment ago).
    ASSERT_TRUE(window->catalogExec(QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen=") + SqlText(photo(1))));
    ASSERT_TRUE(window->catalogue().reloadMarks());
    ASSERT_FALSE(TForm1TestAccess::Marcas(*window).contains(photo(1)));

    window->gridSetSelectedIndex(1);
    TForm1TestAccess::ImageEnFolderMView1ImageSelect(*window, 1);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Image10->pixmap().toImage(),
              TForm1TestAccess::PNGEstrellaBN(*window).toImage());
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label9->text(), QStringLiteral("2 total "));
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().shown().empty());
}

TEST_F(GridMarks, WithSeveralSelectedOnlyTheSelectionCountChanges)
{
    open(4);
    window->gridSetSelectedIndex(0);
    TForm1TestAccess::ImageEnFolderMView1ImageSelect(*window, 0);
    const QString size = TForm1TestAccess::ui(*window)->Label10->text();
    TForm1TestAccess::ui(*window)->ImageEnFolderMView1->selectImage(1);
    TForm1TestAccess::ui(*window)->ImageEnFolderMView1->selectImage(3);
    QCoreApplication::processEvents();
    TForm1TestAccess::ImageEnFolderMView1ImageSelect(*window, 3);
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label8->text(), QStringLiteral("3 selec. "));
    EXPECT_EQ(TForm1TestAccess::ui(*window)->Label10->text(), size);
}

} // namespace
