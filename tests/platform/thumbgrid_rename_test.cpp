// A file the program renamed keeps its place in the grid under its new path.
#include "platform/thumbgrid/thumbnail_grid.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ThumbnailGridRename, TheItemTakesTheNewPathInItsPlace)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.jpg"));
    const QString b = dir.filePath(QStringLiteral("b.jpg"));
    const QString c = dir.filePath(QStringLiteral("c d.jpg"));
    for (const QString& path : {a, b}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    plat::ThumbnailGrid grid;
    grid.appendImages({a, b});
    ASSERT_TRUE(QFile::rename(a, c));
    grid.renameImage(0, c);
    EXPECT_EQ(grid.fileName(0), c);
    EXPECT_EQ(grid.indexOf(a), -1);
    EXPECT_EQ(grid.indexOf(c), 0);
    EXPECT_EQ(grid.fileSize(0), 5);
    // A path the grid shows already, or an index out of range, changes nothing.
    grid.renameImage(0, b);
    grid.renameImage(7, a);
    EXPECT_EQ(grid.fileName(0), c);
    EXPECT_EQ(grid.fileName(1), b);
    EXPECT_EQ(grid.imageCount(), 2);
}

} // namespace
