// Background decoding: stale work is dropped when the file list changes, and
// visible cells are decoded before the rest.
#include "platform/thumbgrid/thumbnail_grid.h"
#include "platform/thumbgrid/thumbnail_loader.h"
#include "tests/platform/thumbgrid_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace thumbgrid_test;

TEST(ThumbLoader, CancelDropsRunningAndQueuedWork)
{
    RecordingDecoder decoder(/*gated*/ true);
    plat::ThumbnailLoader loader(nullptr, decoder.decoder(), /*threads*/ 1);
    QStringList delivered;
    QObject::connect(&loader, &plat::ThumbnailLoader::loaded,
                     [&](const QString&, const QString& path, const QImage&) { delivered.append(path); });

    QList<plat::ThumbnailRequest> old;
    for (const char* p : {"a", "b", "c", "d"})
        old.append({QString::fromLatin1(p), QString::fromLatin1(p), QSize(10, 10)});
    loader.setQueue(old);
    ASSERT_TRUE(decoder.waitEntered());  // "a" is being decoded

    loader.cancelAll();
    loader.setQueue({{QStringLiteral("new"), QStringLiteral("new"), QSize(10, 10)}});
    decoder.open();
    ASSERT_TRUE(waitUntil([&] { return loader.isIdle() && !delivered.isEmpty(); }));
    settle();

    EXPECT_EQ(delivered, QStringList({"new"}));                  // "a" finished but was disowned
    EXPECT_EQ(decoder.calls(), QStringList({"a", "new"}));       // b, c, d never started
}

TEST(ThumbLoader, RequeueingKeepsRunningWorkAndDropsWhatIsNoLongerWanted)
{
    RecordingDecoder decoder(/*gated*/ true);
    plat::ThumbnailLoader loader(nullptr, decoder.decoder(), 1);
    QStringList delivered;
    QObject::connect(&loader, &plat::ThumbnailLoader::loaded,
                     [&](const QString&, const QString& path, const QImage&) { delivered.append(path); });
    auto req = [](const char* p) { return plat::ThumbnailRequest{QString::fromLatin1(p), QString::fromLatin1(p), {8, 8}}; };

    loader.setQueue({req("a"), req("b"), req("c")});
    ASSERT_TRUE(decoder.waitEntered());
    // Scrolled: "a" is still wanted (running, not repeated), "b" and "c" are not.
    loader.setQueue({req("a"), req("x")});
    decoder.open();
    ASSERT_TRUE(waitUntil([&] { return loader.isIdle() && delivered.size() == 2; }));
    EXPECT_EQ(decoder.calls(), QStringList({"a", "x"}));
    EXPECT_EQ(delivered, QStringList({"a", "x"}));
}

namespace {

QStringList makeFiles(const QTemporaryDir& dir, const QString& prefix, int n)
{
    QStringList paths;
    for (int i = 0; i < n; ++i) {
        const QString p = dir.filePath(QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 3, 10, QLatin1Char('0')));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        paths.append(p);
    }
    return paths;
}

} // namespace

// A refill of the grid while a decode of the old list runs: the old picture
// never reaches the grid, and nothing else of the old list is decoded.
TEST(ThumbGridLoading, ClearingTheGridDropsStaleLoads)
{
    QTemporaryDir dir;
    const QStringList oldList = makeFiles(dir, QStringLiteral("old"), 4);
    const QStringList newList = makeFiles(dir, QStringLiteral("new"), 2);
    RecordingDecoder decoder(/*gated*/ true);
    plat::ThumbnailGrid grid;
    grid.setThumbnailDecoder(decoder.decoder());
    grid.setThumbnailSize(QSize(100, 100));
    grid.resize(500, 400);
    grid.appendImages(oldList);
    grid.show();
    ASSERT_TRUE(decoder.waitEntered());
    settle();

    QStringList loadedPaths;
    QObject::connect(&grid, &plat::ThumbnailGrid::thumbnailLoaded,
                     [&](int index) { loadedPaths.append(grid.fileName(index)); });
    grid.clear();
    grid.appendImages(newList);
    // The old file is appended again: a stale result must not fill it in.
    grid.appendImage(oldList[3]);
    decoder.open();
    ASSERT_TRUE(waitUntil([&] {
        return grid.isThumbnailReady(0) && grid.isThumbnailReady(1) && grid.isThumbnailReady(2) && !grid.isLoading();
    }));
    settle();

    const QStringList calls = decoder.calls();
    // Whatever was running at the clear is the only old decode; the rest
    // of the old list never started.
    int oldCalls = 0;
    for (const QString& c : calls)
        if (oldList.mid(0, 3).contains(c))
            ++oldCalls;
    EXPECT_LE(oldCalls, QThread::idealThreadCount());
    for (const QString& p : loadedPaths)
        EXPECT_TRUE(newList.contains(p) || p == oldList[3]) << p.toStdString();
    for (const QString& p : oldList.mid(0, 3))
        EXPECT_FALSE(loadedPaths.contains(p));
    EXPECT_EQ(grid.imageCount(), 3);
}

TEST(ThumbGridLoading, VisibleCellsAreDecodedFirst)
{
    QTemporaryDir dir;
    const QStringList files = makeFiles(dir, QStringLiteral("f"), 200);
    RecordingDecoder decoder;
    plat::ThumbnailGrid grid;
    grid.setThumbnailDecoder(decoder.decoder(), /*threads*/ 1);  // one worker: calls come in queue order
    grid.setThumbnailSize(QSize(100, 100));
    grid.resize(340, 240);  // a few cells visible
    grid.appendImages(files);
    grid.show();
    ASSERT_TRUE(waitUntil([&] { return grid.isThumbnailReady(0) && !grid.isLoading(); }));
    EXPECT_EQ(decoder.callCount(files[150]), 0);

    // Scroll far down and see which files are decoded next.
    const int before = int(decoder.calls().size());
    grid.scrollTo(grid.model()->index(150, 0), QAbstractItemView::PositionAtTop);
    ASSERT_TRUE(waitUntil([&] { return grid.isThumbnailReady(150) && !grid.isLoading(); }));

    QList<int> visible;
    for (int i = 0; i < grid.imageCount(); ++i)
        if (grid.viewport()->rect().intersects(grid.cellRect(i)))
            visible.append(i);
    ASSERT_FALSE(visible.isEmpty());
    ASSERT_GE(visible.first(), 100);

    QList<int> decoded;
    for (const QString& c : decoder.calls().mid(before))
        decoded.append(grid.indexOf(c));
    ASSERT_GE(decoded.size(), visible.size());
    // The first decodes are the visible cells; at most the partly hidden row
    // above or below may be counted with them.
    const int cols = grid.columnCount();
    for (int k = 0; k < visible.size(); ++k) {
        EXPECT_GE(decoded[k], visible.first() - cols) << k;
        EXPECT_LE(decoded[k], visible.last() + cols) << k;
    }
    for (int row : visible)
        EXPECT_TRUE(decoded.contains(row)) << row;
    // Far-away cells were not decoded at all.
    EXPECT_EQ(decoder.callCount(files[80]), 0);
}
