// The main window as tool windows reach it: selection in grid order, the
// grid's thumbnails, rewritten photos read again, the several-colour filter,
// and the program's own writes kept out of folder watching.
#include "mainwindow/MainWindowHost.h"
#include "platform/folder_watcher.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QImage>

using namespace unit1_testing;

namespace {

class Host : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        dir = folder(QStringLiteral("O'Brien boda"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
            QImage img(60, 40, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            ASSERT_TRUE(img.save(path(QLatin1String(name)), "JPEG"));
        }
        TForm1& w = makeWindow();
        ASSERT_TRUE(w.SetDirectory(dir));
        finishIndexing();
        ASSERT_EQ(w.gridImageCount(), 4);
    }

    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }

    QString dir;
};

TEST_F(Host, SelectionComesInGridOrderWhateverOrderItWasPickedIn)
{
    ToolHost& host = window->host();
    TForm1TestAccess::ui(*window)->ImageEnFolderMView1->setSelectedIndex(3);
    TForm1TestAccess::ui(*window)->ImageEnFolderMView1->selectImage(1);
    EXPECT_EQ(host.selectedIndex(), 1);
    EXPECT_EQ(host.selectedIndexes(), (QList<int>{1, 3}));
    EXPECT_EQ(host.selectedPaths(), (QStringList{path("b.jpg"), path("d.jpg")}));
    EXPECT_EQ(host.photoPath(4), QString());
    EXPECT_EQ(host.photoPath(-1), QString());
    EXPECT_EQ(host.photoIndex(path("c.jpg")), 2);
    EXPECT_EQ(host.currentFolder(), dir);
    host.selectPhoto(-1);
    EXPECT_EQ(host.selectedIndex(), -1);
    EXPECT_TRUE(host.selectedPaths().isEmpty());
}

TEST_F(Host, ThumbnailOfAPhotoOfTheGridAndOfAnotherFolder)
{
    ToolHost& host = window->host();
    const QImage inGrid = host.thumbnail(path("a.jpg"));
    ASSERT_FALSE(inGrid.isNull());
    EXPECT_EQ(inGrid.pixelColor(inGrid.width() / 2, inGrid.height() / 2).green() > 80, true);

    const QString elsewhere = folder(QStringLiteral("other")) + QStringLiteral("/x.jpg");
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(elsewhere, "JPEG"));
    EXPECT_FALSE(host.thumbnail(elsewhere).isNull());
    EXPECT_TRUE(host.thumbnail(folder(QStringLiteral("other")) + QStringLiteral("/none.jpg")).isNull());
}

TEST_F(Host, ARewrittenPhotoKeepsItsMarksAndGetsItsNewSize)
{
    ToolHost& host = window->host();
    ASSERT_TRUE(host.catalogue().setLabel({path("b.jpg")}, QStringLiteral("COLOR3")));
    QImage bigger(600, 400, QImage::Format_RGB32);
    bigger.fill(Qt::white);
    {
        const ScopeGuard own = host.ignoreOwnWrites({path("b.jpg")});
        ASSERT_TRUE(bigger.save(path("b.jpg"), "JPEG", 100));
        host.photosChanged({path("b.jpg")});
    }
    const auto rows = readCatalog(TForm1TestAccess::catalogPath(*window));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].color, QStringLiteral("COLOR3"));
    EXPECT_EQ(rows[1].size.toLongLong(), QFileInfo(path("b.jpg")).size());
    EXPECT_EQ(TForm1TestAccess::gridFileSize(*window, 1), QFileInfo(path("b.jpg")).size());
}

TEST_F(Host, SeveralColourFilterShowsOnlyThoseLabels)
{
    ToolHost& host = window->host();
    ASSERT_TRUE(host.catalogue().setLabel({path("a.jpg")}, QStringLiteral("COLOR1")));
    ASSERT_TRUE(host.catalogue().setLabel({path("c.jpg"), path("d.jpg")}, QStringLiteral("COLOR5")));
    host.applyColourFilter({QStringLiteral("COLOR5"), QStringLiteral("COLOR1")});
    EXPECT_EQ(TForm1TestAccess::gridFiles(*window), (QStringList{path("a.jpg"), path("c.jpg"), path("d.jpg")}));
    host.setColourBoxEnabled(false);
    EXPECT_FALSE(TForm1TestAccess::ui(*window)->ColorBox1->isEnabled());
    EXPECT_EQ(host.colourBoxTexts().size(), TForm1TestAccess::ui(*window)->ColorBox1->count());

    // Ending the filter empties the list; the grid keeps what it shows.
    host.applyColourFilter({});
    EXPECT_TRUE(window->ListaFiltroColores.isEmpty());
    EXPECT_EQ(window->gridImageCount(), 3);
}

} // namespace
