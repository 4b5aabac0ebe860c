// The grid following its folder on disk: a folder watcher's events are handed
// to the grid in batches (as the program's folder service does); the grid
// updates its items first, then the events are reported.
#include "platform/folder_watcher.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "tests/platform/thumbgrid_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace thumbgrid_test;
using plat::FolderChange;
using plat::FolderEvent;
using plat::FolderWatcher;
using plat::ThumbnailGrid;

namespace {

// One change as the test saw it: bare file names, plus the grid's index of the new path taken
// right after the batch was applied, so -1 means the grid no longer holds that path.
struct Event {
    FolderChange change;
    QString name;
    QString oldName;
    int indexWhenReported;
};

class ThumbGridWatchTest : public ::testing::Test {
protected:
    // Each test starts with a.jpg and b.jpg shown by the grid and a watcher on the same folder,
    // both filtered by the same jpg,tif mask.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        touch(QStringLiteral("a.jpg"));
        touch(QStringLiteral("b.jpg"));
        grid_.setThumbnailDecoder(decoder_.decoder());
        grid_.setFileTypesMask(QStringLiteral("jpg,tif"));
        grid_.setFolder(dir_.path());
        watcher_.setFileTypeMask(FolderWatcher::splitMask(QStringLiteral("jpg,tif")));
        ASSERT_TRUE(watcher_.setFolder(dir_.path()));

        // Events are collected and applied together at the next turn of the event loop.
        flush_.setSingleShot(true);
        // A single-shot timer with zero interval fires on the next turn of the event loop;
        // restarting it on every event leaves one pending timeout, so everything reported before
        // the loop turns lands in one batch.
        flush_.setInterval(0);
        QObject::connect(&flush_, &QTimer::timeout, [this] { applyPending(); });
        const auto collect = [this](FolderChange c, const QString& path, const QString& old = {}) {
            pending_.append({c, path, old});
            flush_.start();
        };
        QObject::connect(&watcher_, &FolderWatcher::fileAdded, [=](const QString& p) { collect(FolderChange::Added, p); });
        QObject::connect(&watcher_, &FolderWatcher::fileRemoved, [=](const QString& p) { collect(FolderChange::Removed, p); });
        QObject::connect(&watcher_, &FolderWatcher::fileModified, [=](const QString& p) { collect(FolderChange::Modified, p); });
        // A rename is stored only as RenamedNew, with the old path in the event's oldPath field;
        // no RenamedOld event is ever queued.
        QObject::connect(&watcher_, &FolderWatcher::fileRenamed,
                         [=](const QString& o, const QString& n) { collect(FolderChange::RenamedNew, n, o); });
    }
    void applyPending()
    {
        // The pending list is emptied before the grid is touched, so events arriving while the
        // batch is applied go into the next batch.
        const QList<FolderEvent> batch = std::exchange(pending_, {});
        ++batches_;
        // The grid takes the whole batch first and the events are recorded afterwards, so
        // indexWhenReported shows the grid after the change.
        grid_.applyFolderChanges(batch);
        for (const FolderEvent& e : batch)
            events_.append({e.change, QFileInfo(e.path).fileName(), QFileInfo(e.oldPath).fileName(), grid_.indexOf(e.path)});
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void touch(const QString& name)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    // RenamedOld is matched through oldName on any event, because renames are collected only as
    // RenamedNew.
    bool seen(FolderChange c, const QString& name) const
    {
        for (const Event& e : events_)
            if ((e.change == c && e.name == name) || (c == FolderChange::RenamedOld && e.oldName == name))
                return true;
        return false;
    }
    bool waitFor(FolderChange c, const QString& name)
    {
        return waitUntil([&] { return seen(c, name); });
    }
    // True if any event names the file, either as its current or its old name.
    bool anyAbout(const QString& name) const
    {
        for (const Event& e : events_)
            if (e.name == name || e.oldName == name)
                return true;
        return false;
    }

    QTemporaryDir dir_;
    RecordingDecoder decoder_;
    ThumbnailGrid grid_;
    FolderWatcher watcher_;
    QTimer flush_;
    QList<FolderEvent> pending_;
    QList<Event> events_;
    int batches_ = 0;
};

} // namespace

TEST_F(ThumbGridWatchTest, NewFileIsAppendedBeforeItIsReported)
{
    ASSERT_EQ(grid_.imageCount(), 2);
    touch(QStringLiteral("c.jpg"));
    ASSERT_TRUE(waitFor(FolderChange::Added, QStringLiteral("c.jpg")));
    // Index 2 means the new file was appended after a.jpg and b.jpg.
    EXPECT_EQ(events_.first().indexWhenReported, 2);  // already in the grid
    EXPECT_EQ(grid_.imageCount(), 3);
    // Four bytes: the "data" that touch writes.
    EXPECT_EQ(grid_.fileSize(2), 4);

    // Files outside the mask are neither shown nor reported; a later marker
    // proves that nothing about them is still on its way.
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("marker.tif"));
    ASSERT_TRUE(waitFor(FolderChange::Added, QStringLiteral("marker.tif")));
    // marker.tif is created after notes.txt, so once the marker is seen, a report about notes.txt
    // would already have arrived.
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
    // The decode of b.jpg is counted first, so the test knows a thumbnail existed before the file
    // changed.
    grid_.ensureImageLoaded(1);
    ASSERT_EQ(decoder_.callCount(path(QStringLiteral("b.jpg"))), 1);
    {
        QFile f(path(QStringLiteral("b.jpg")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more data");
    }
    ASSERT_TRUE(waitFor(FolderChange::Modified, QStringLiteral("b.jpg")));
    // 13 bytes: the 4 from touch plus the 9 of "more data".
    EXPECT_EQ(grid_.fileSize(1), 13);
    EXPECT_TRUE(grid_.thumbnail(1).isNull());  // the old picture is gone
}

TEST_F(ThumbGridWatchTest, NothingIsFollowedWhileWatchingIsOff)
{
    // Stopping and then setting the folder again must not replay what happened in between; the
    // marker shows that events flow again.
    watcher_.stop();
    touch(QStringLiteral("while_off.jpg"));
    ASSERT_TRUE(watcher_.setFolder(dir_.path()));
    touch(QStringLiteral("marker.jpg"));
    ASSERT_TRUE(waitFor(FolderChange::Added, QStringLiteral("marker.jpg")));
    EXPECT_FALSE(anyAbout(QStringLiteral("while_off.jpg")));
    EXPECT_EQ(grid_.indexOf(path(QStringLiteral("while_off.jpg"))), -1);
}

TEST_F(ThumbGridWatchTest, ABurstIsFollowedInAFewBatches)
{
    for (int i = 0; i < 300; ++i)
        touch(QStringLiteral("n%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("b.jpg"))));
    // 301 items: the 2 starting files plus 300 new ones, minus b.jpg.
    ASSERT_TRUE(waitUntil([&] { return grid_.imageCount() == 301 && seen(FolderChange::Removed, QStringLiteral("b.jpg")); }));
    // Every change reached the grid, far fewer times than there were events.
    EXPECT_GE(events_.size(), 302);
    // Far fewer batches than events shows that the zero-interval timer gathers a burst together.
    EXPECT_LT(batches_, 30);
    EXPECT_EQ(grid_.indexOf(path(QStringLiteral("a.jpg"))), 0);
    // a.jpg keeps index 0 and the new files follow in creation order, so n299 ends up at index 300
    // once b.jpg is gone.
    EXPECT_EQ(grid_.indexOf(path(QStringLiteral("n299.jpg"))), 300);
}
