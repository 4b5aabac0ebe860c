// The grid following its folder on disk: it updates its own items first,
// then reports what happened.
#include "platform/thumbgrid/thumbnail_grid.h"
#include "tests/platform/thumbgrid_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace thumbgrid_test;
using plat::FolderChange;
using plat::ThumbnailGrid;

namespace {

struct Event {
    FolderChange change;
    QString name;
    int indexWhenReported;
};

class ThumbGridWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        touch(QStringLiteral("a.jpg"));
        touch(QStringLiteral("b.jpg"));
        grid_.setThumbnailDecoder(decoder_.decoder());
        grid_.setFileTypesMask(QStringLiteral("jpg,tif"));
        grid_.setAutoRefresh(true);
        grid_.setFolder(dir_.path());
        QObject::connect(&grid_, &ThumbnailGrid::folderChanged, [this](FolderChange c, const QString& path) {
            events_.append({c, QFileInfo(path).fileName(), grid_.indexOf(path)});
        });
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void touch(const QString& name)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    bool seen(FolderChange c, const QString& name) const
    {
        for (const Event& e : events_)
            if (e.change == c && e.name == name)
                return true;
        return false;
    }
    bool waitFor(FolderChange c, const QString& name)
    {
        return waitUntil([&] { return seen(c, name); });
    }
    bool anyAbout(const QString& name) const
    {
        for (const Event& e : events_)
            if (e.name == name)
                return true;
        return false;
    }

    QTemporaryDir dir_;
    RecordingDecoder decoder_;
    ThumbnailGrid grid_;
    QList<Event> events_;
};

} // namespace

TEST_F(ThumbGridWatchTest, NewFileIsAppendedBeforeItIsReported)
{
    ASSERT_EQ(grid_.imageCount(), 2);
    touch(QStringLiteral("c.jpg"));
    ASSERT_TRUE(waitFor(FolderChange::Added, QStringLiteral("c.jpg")));
    EXPECT_EQ(events_.first().indexWhenReported, 2);  // already in the grid
    EXPECT_EQ(grid_.imageCount(), 3);
    EXPECT_EQ(grid_.fileSize(2), 4);

    // Files outside the mask are neither shown nor reported; a later marker
    // proves that nothing about them is still on its way.
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("marker.tif"));
    ASSERT_TRUE(waitFor(FolderChange::Added, QStringLiteral("marker.tif")));
    EXPECT_FALSE(anyAbout(QStringLiteral("notes.txt")));
    EXPECT_EQ(grid_.imageCount(), 4);
}

TEST_F(ThumbGridWatchTest, RemovedAndRenamedFilesUpdateTheItems)
{
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("a.jpg")), path(QStringLiteral("z.jpg"))));
    ASSERT_TRUE(waitFor(FolderChange::RenamedNew, QStringLiteral("z.jpg")));
    ASSERT_TRUE(seen(FolderChange::RenamedOld, QStringLiteral("a.jpg")));
    EXPECT_EQ(grid_.indexOf(path(QStringLiteral("z.jpg"))), 0);  // keeps its place
    EXPECT_EQ(grid_.indexOf(path(QStringLiteral("a.jpg"))), -1);

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("b.jpg"))));
    ASSERT_TRUE(waitFor(FolderChange::Removed, QStringLiteral("b.jpg")));
    EXPECT_EQ(grid_.imageCount(), 1);
    EXPECT_EQ(grid_.indexOf(path(QStringLiteral("b.jpg"))), -1);
}

TEST_F(ThumbGridWatchTest, ChangedFileIsReloaded)
{
    grid_.ensureImageLoaded(1);
    ASSERT_EQ(decoder_.callCount(path(QStringLiteral("b.jpg"))), 1);
    {
        QFile f(path(QStringLiteral("b.jpg")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more data");
    }
    ASSERT_TRUE(waitFor(FolderChange::Modified, QStringLiteral("b.jpg")));
    EXPECT_EQ(grid_.fileSize(1), 13);
    EXPECT_TRUE(grid_.thumbnail(1).isNull());  // the old picture is gone
}

TEST_F(ThumbGridWatchTest, NothingIsFollowedWhileAutoRefreshIsOff)
{
    grid_.setAutoRefresh(false);
    touch(QStringLiteral("while_off.jpg"));
    grid_.setAutoRefresh(true);
    touch(QStringLiteral("marker.jpg"));
    ASSERT_TRUE(waitFor(FolderChange::Added, QStringLiteral("marker.jpg")));
    EXPECT_FALSE(anyAbout(QStringLiteral("while_off.jpg")));
    EXPECT_EQ(grid_.indexOf(path(QStringLiteral("while_off.jpg"))), -1);
}
