// The grid's import view: tick boxes that belong to files (not to positions
// or to the selection), the space key, and ticks of files that leave.
#include "platform/thumbgrid/checkable_thumbnail_grid.h"
#include "tests/platform/thumbgrid_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace thumbgrid_test;
using plat::CheckableThumbnailGrid;

namespace {

class CheckableGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        grid.setThumbnailDecoder(decoder.decoder());
        grid.setThumbnailSize(QSize(190, 200));
        for (const char* name : {"c.jpg", "a.jpg", "b.jpg"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(int(name[0]) * 10, 'x'));
            paths << f.fileName();
        }
        grid.appendImages(paths);
        grid.resize(700, 500);
        grid.show();
        ASSERT_TRUE(waitUntil([&] { return grid.cellRect(0).isValid(); }));
        settle();
    }

    QTemporaryDir dir;
    RecordingDecoder decoder;
    CheckableThumbnailGrid grid;
    QStringList paths;
};

TEST_F(CheckableGridTest, ClickOnTheBoxTicksWithoutSelecting)
{
    int changed = 0;
    QObject::connect(&grid, &CheckableThumbnailGrid::checksChanged, [&] { ++changed; });
    const QRect box = CheckableThumbnailGrid::checkBoxRect(grid.cellRect(1));
    click(grid, box.center());
    EXPECT_TRUE(grid.isChecked(1));
    EXPECT_EQ(grid.selectedCount(), 0);
    EXPECT_EQ(changed, 1);
    click(grid, box.center());
    EXPECT_FALSE(grid.isChecked(1));
    // A click on the picture selects and does not tick.
    click(grid, grid.cellRect(2).center() + QPoint(0, 20));
    EXPECT_FALSE(grid.isChecked(2));
    EXPECT_TRUE(grid.isImageSelected(2));
}

TEST_F(CheckableGridTest, TicksFollowTheirFilesThroughSortingAndLeaveWithThem)
{
    grid.setChecked(QList<int>{0, 2}, true); // c.jpg and b.jpg
    EXPECT_EQ(grid.checkedFiles(), (QStringList{paths[0], paths[2]}));
    grid.sortImages(plat::ThumbnailSortKey::FileName, Qt::AscendingOrder);
    EXPECT_EQ(grid.checkedImages(), (QList<int>{1, 2}));
    EXPECT_EQ(grid.checkedFiles(), (QStringList{paths[2], paths[0]})); // grid order: a, b, c
    grid.removeImage(grid.indexOf(paths[0]));
    EXPECT_EQ(grid.checkedCount(), 1);
    grid.checkAll();
    EXPECT_EQ(grid.checkedCount(), 2);
    grid.uncheckAll();
    EXPECT_EQ(grid.checkedCount(), 0);
}

TEST_F(CheckableGridTest, SpaceTicksTheSelectionOrUnticksItWhenAllAreTicked)
{
    grid.setSelectedIndex(0);
    grid.selectImage(1);
    grid.setFocus();
    pressKey(grid, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(grid.checkedImages(), (QList<int>{0, 1}));
    pressKey(grid, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(grid.checkedCount(), 0);
}

TEST_F(CheckableGridTest, RenamedFileKeepsItsTick)
{
    grid.setFileTypesMask(QStringLiteral("jpg"));
    grid.setFolder(dir.path());
    grid.watchFolder(dir.path());
    grid.setChecked(grid.indexOf(paths[0]), true);
    const QString renamed = dir.filePath(QStringLiteral("boda-001.jpg"));
    ASSERT_TRUE(QFile::rename(paths[0], renamed));
    ASSERT_TRUE(waitUntil([&] { return grid.indexOf(renamed) >= 0; }));
    EXPECT_TRUE(grid.isChecked(grid.indexOf(renamed)));
    EXPECT_EQ(grid.checkedCount(), 1);
}

TEST_F(CheckableGridTest, FileRemovedFromTheWatchedFolderTakesItsTick)
{
    grid.setFileTypesMask(QStringLiteral("jpg"));
    grid.setFolder(dir.path());
    grid.watchFolder(dir.path());
    const int row = grid.indexOf(paths[1]);
    ASSERT_GE(row, 0);
    grid.setChecked(row, true);
    ASSERT_TRUE(QFile::remove(paths[1]));
    ASSERT_TRUE(waitUntil([&] { return grid.indexOf(paths[1]) < 0; }));
    EXPECT_EQ(grid.checkedCount(), 0);
    // Back under the same name, it comes unticked.
    QFile again(paths[1]);
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write("x");
    again.close();
    ASSERT_TRUE(waitUntil([&] { return grid.indexOf(paths[1]) >= 0; }));
    EXPECT_FALSE(grid.isChecked(grid.indexOf(paths[1])));
}

} // namespace
