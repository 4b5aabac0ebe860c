// The thumbnail grid's item list, selection, geometry, input signals and
// draw hook, with a recording decoder instead of real files' pictures.
#include "platform/thumbgrid/thumbnail_grid.h"
#include "tests/platform/thumbgrid_support.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace thumbgrid_test;
using plat::ThumbnailGrid;

namespace {

class ThumbGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        grid_.setThumbnailDecoder(decoder_.decoder());
        grid_.setThumbnailSize(QSize(100, 100));
    }

    // Files of distinct sizes: file i holds (i + 1) * 10 bytes unless given.
    QStringList makeFiles(const QStringList& names, const QList<int>& sizes = {})
    {
        QStringList paths;
        for (int i = 0; i < names.size(); ++i) {
            const QString p = dir_.filePath(names[i]);
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(sizes.isEmpty() ? (i + 1) * 10 : sizes[i], 'x'));
            paths.append(p);
        }
        return paths;
    }
    QStringList makeNumbered(int n)
    {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        return makeFiles(names);
    }
    QStringList order() const
    {
        QStringList names;
        for (int i = 0; i < grid_.imageCount(); ++i)
            names.append(QFileInfo(grid_.fileName(i)).fileName());
        return names;
    }
    void showGrid(QSize size = QSize(400, 300))
    {
        grid_.resize(size);
        grid_.show();
        ASSERT_TRUE(waitUntil([&] { return grid_.isVisible() && (grid_.imageCount() == 0 || grid_.cellRect(0).isValid()); }));
        settle();
    }
    QPoint centreOf(int index) const { return grid_.cellRect(index).center(); }

    QTemporaryDir dir_;
    RecordingDecoder decoder_;
    ThumbnailGrid grid_;
};

} // namespace

TEST_F(ThumbGridTest, AppendClearAndLookUpByPath)
{
    const QStringList paths = makeNumbered(5);
    for (const QString& p : paths)
        grid_.appendImage(p);

    ASSERT_EQ(grid_.imageCount(), 5);
    EXPECT_EQ(grid_.fileName(3), paths[3]);
    EXPECT_EQ(grid_.fileSize(3), 40);
    EXPECT_EQ(grid_.indexOf(paths[4]), 4);
    // The same file written with a doubled or dotted separator is the same item.
    EXPECT_EQ(grid_.indexOf(dir_.path() + QStringLiteral("//p02.jpg")), 2);
    EXPECT_EQ(grid_.indexOf(dir_.path() + QStringLiteral("/./p01.jpg")), 1);
    EXPECT_EQ(grid_.indexOf(dir_.filePath(QStringLiteral("nothere.jpg"))), -1);
    EXPECT_EQ(grid_.fileName(5), QString());
    EXPECT_EQ(grid_.fileSize(-1), -1);
    EXPECT_EQ(grid_.fileTypeText(0), QStringLiteral("JPEG Bitmap"));

    grid_.clear();
    EXPECT_EQ(grid_.imageCount(), 0);
    EXPECT_EQ(grid_.indexOf(paths[0]), -1);
    EXPECT_EQ(grid_.selectedIndex(), -1);
}

TEST_F(ThumbGridTest, RemoveAndMoveKeepTheLookupInStep)
{
    struct Case {
        int from, to;
        QStringList expected;
    };
    const QList<Case> cases = {
        {2, 0, {"p02.jpg", "p00.jpg", "p01.jpg", "p03.jpg", "p04.jpg"}},
        {0, 3, {"p01.jpg", "p02.jpg", "p03.jpg", "p00.jpg", "p04.jpg"}},
        {1, 99, {"p00.jpg", "p02.jpg", "p03.jpg", "p04.jpg", "p01.jpg"}},  // past the end: last
        {4, 4, {"p00.jpg", "p01.jpg", "p02.jpg", "p03.jpg", "p04.jpg"}},
    };
    const QStringList paths = makeNumbered(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.from).arg(c.to).toStdString());
        grid_.clear();
        grid_.appendImages(paths);
        grid_.moveImage(c.from, c.to);
        EXPECT_EQ(order(), c.expected);
        for (int i = 0; i < grid_.imageCount(); ++i)
            EXPECT_EQ(grid_.indexOf(grid_.fileName(i)), i);
    }

    grid_.clear();
    grid_.appendImages(paths);
    grid_.removeImage(1);
    EXPECT_EQ(order(), QStringList({"p00.jpg", "p02.jpg", "p03.jpg", "p04.jpg"}));
    EXPECT_EQ(grid_.indexOf(paths[3]), 2);
    EXPECT_EQ(grid_.indexOf(paths[1]), -1);
    grid_.removeImage(17);  // out of range: nothing
    EXPECT_EQ(grid_.imageCount(), 4);
}

TEST_F(ThumbGridTest, SelectionListKeepsTheOrderOfSelecting)
{
    grid_.appendImages(makeNumbered(9));
    grid_.selectImage(7);
    grid_.selectImage(2);
    grid_.selectImage(5);

    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({7, 2, 5}));
    EXPECT_EQ(grid_.multiSelectedImagesSorted(), QList<int>({2, 5, 7}));
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({7, 2, 5}));  // the copy left the list alone
    EXPECT_EQ(grid_.selectedIndex(), 5);
    EXPECT_EQ(grid_.selectedCount(), 3);

    grid_.sortMultiSelectList();
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({2, 5, 7}));

    // Items keep their place in the list when the grid changes around them.
    grid_.removeImage(3);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({2, 4, 6}));
    grid_.moveImage(6, 0);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({3, 5, 0}));
    grid_.removeImage(3);  // a selected item goes
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({4, 0}));

    grid_.deselectImage(4);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({0}));

    grid_.setSelectedIndex(2);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({2}));
    grid_.selectAllImages();
    EXPECT_EQ(grid_.selectedCount(), grid_.imageCount());
    grid_.deselectAll();
    EXPECT_EQ(grid_.selectedCount(), 0);
    EXPECT_EQ(grid_.selectedIndex(), -1);
}

TEST_F(ThumbGridTest, CtrlClicksBuildTheSelectionInClickOrder)
{
    grid_.appendImages(makeNumbered(6));
    showGrid();
    click(grid_, centreOf(3));
    click(grid_, centreOf(1), Qt::ControlModifier);
    click(grid_, centreOf(4), Qt::ControlModifier);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({3, 1, 4}));
    EXPECT_EQ(grid_.multiSelectedImagesSorted(), QList<int>({1, 3, 4}));
    EXPECT_EQ(grid_.selectedIndex(), 4);

    click(grid_, centreOf(3), Qt::ControlModifier);  // toggles it off
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({1, 4}));

    click(grid_, centreOf(0));  // a plain click starts over
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({0}));
}

// Ctrl held on a photo that is already selected may start a drag of the whole
// selection: the photo leaves the selection only when the button comes up
// without a drag.
TEST_F(ThumbGridTest, CtrlOnASelectedPhotoDragsTheWholeSelection)
{
    const QStringList files = makeNumbered(5);
    grid_.appendImages(files);
    showGrid();
    click(grid_, centreOf(1));
    click(grid_, centreOf(3), Qt::ControlModifier);
    grid_.setDragStarter([](Qt::MouseButtons, Qt::KeyboardModifiers mods) {
        return mods & Qt::ControlModifier ? plat::ThumbnailDrag::Files : plat::ThumbnailDrag::None;
    });
    // The files the drag offers (the drag outlives the mouse move: Qt frees it).
    QList<QUrl> offered;
    const auto readOffer = [&] {
        if (const auto drags = grid_.findChildren<QDrag*>(); !drags.isEmpty() && drags.last()->mimeData())
            offered = drags.last()->mimeData()->urls();
    };
    // Where the platform runs a drag loop, it is read and ended from inside.
    QTimer::singleShot(0, &grid_, [&] {
        readOffer();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&grid_, &esc);
    });
    QWidget* vp = grid_.viewport();
    const QPoint at = centreOf(3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(vp, &press);
    EXPECT_EQ(grid_.multiSelectedImagesSorted(), QList<int>({1, 3}));
    const QPoint away = at + QPoint(40, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(away), vp->mapToGlobal(QPointF(away)), Qt::NoButton, Qt::LeftButton,
                     Qt::ControlModifier);
    QApplication::sendEvent(vp, &move);
    if (offered.isEmpty())
        readOffer();

    EXPECT_EQ(offered, (QList<QUrl>{QUrl::fromLocalFile(files[1]), QUrl::fromLocalFile(files[3])}));
    EXPECT_EQ(grid_.multiSelectedImagesSorted(), QList<int>({1, 3}));
}

// Filling a grid row by row while re-selecting item 0 each time (as a refill
// from the catalogue does) must report the selection once, not per row.
TEST_F(ThumbGridTest, ImageSelectedIsCoalesced)
{
    QList<int> selected;
    int setChanged = 0;
    QObject::connect(&grid_, &ThumbnailGrid::imageSelected, [&](int i) { selected.append(i); });
    QObject::connect(&grid_, &ThumbnailGrid::selectionSetChanged, [&] { ++setChanged; });
    grid_.lockUpdate();
    for (const QString& p : makeNumbered(30)) {
        grid_.appendImage(p);
        grid_.deselectAll();
        grid_.setSelectedIndex(0);
    }
    grid_.unlockUpdate();
    settle();
    EXPECT_EQ(selected, QList<int>({0}));
    EXPECT_GT(setChanged, 0);

    grid_.setSelectedIndex(4);
    settle();
    EXPECT_EQ(selected, QList<int>({0, 4}));
}

TEST_F(ThumbGridTest, KeysAreReportedWithKeypadModifierAndDoNotSearch)
{
    // A file named like the typed digit: a list view would jump to it.
    const QStringList paths = makeFiles({"a.jpg", "b.jpg", "5.jpg"});
    grid_.appendImages(paths);
    showGrid();
    grid_.setFocus();
    grid_.setSelectedIndex(0);
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
    };
    QList<Key> keys;
    QObject::connect(&grid_, &ThumbnailGrid::keyPressed,
                     [&](int key, Qt::KeyboardModifiers mods, const QString&) { keys.append({key, mods}); });

    pressKey(grid_, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    pressKey(grid_, Qt::Key_F5, Qt::NoModifier);
    pressKey(grid_, Qt::Key_Delete, Qt::NoModifier);

    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0].key, int(Qt::Key_5));
    EXPECT_TRUE(keys[0].mods.testFlag(Qt::KeypadModifier));
    EXPECT_EQ(keys[1].key, int(Qt::Key_F5));
    EXPECT_EQ(keys[2].key, int(Qt::Key_Delete));
    EXPECT_EQ(grid_.selectedIndex(), 0);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({0}));
}

TEST_F(ThumbGridTest, DrawHookPaintsOverEveryVisibleThumbnail)
{
    struct Call {
        int index;
        QRect cell, thumb;
    };
    QList<Call> calls;
    grid_.setDrawHook([&](QPainter& p, const QRect& cell, const QRect& thumb, int index) {
        calls.append({index, cell, thumb});
        p.fillRect(QRect(cell.topLeft() + QPoint(10, 5), QSize(5, 5)), Qt::yellow);
    });
    grid_.appendImages(makeNumbered(3));
    showGrid();
    ASSERT_TRUE(waitUntil([&] {
        return grid_.isThumbnailReady(0) && grid_.isThumbnailReady(1) && grid_.isThumbnailReady(2);
    }));
    calls.clear();
    grid_.viewport()->repaint();

    QList<int> seen;
    for (const Call& c : calls) {
        seen.append(c.index);
        EXPECT_EQ(c.cell, grid_.cellRect(c.index));
        EXPECT_EQ(c.cell.size(), grid_.thumbnailSize());
        EXPECT_TRUE(c.cell.contains(c.thumb));
        // The thumbnail is decoded for the picture area and shown at its size.
        EXPECT_EQ(c.thumb.size(), grid_.thumbnail(c.index).size() / grid_.thumbnail(c.index).devicePixelRatio());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, QList<int>({0, 1, 2}));

    // What the hook painted is on screen, over the thumbnail cell.
    const QImage shot = grid_.viewport()->grab().toImage();
    const QPoint mark = grid_.cellRect(1).topLeft() + QPoint(12, 7);
    EXPECT_EQ(QColor(shot.pixel(mark * shot.devicePixelRatio())), QColor(Qt::yellow));
}

TEST_F(ThumbGridTest, InsertingPointCountsCellsRowByRow)
{
    grid_.appendImages(makeNumbered(7));
    showGrid();
    const int cols = grid_.columnCount();
    ASSERT_GE(cols, 2);
    ASSERT_LT(cols, 7) << "the view should wrap";

    EXPECT_EQ(grid_.insertingPoint(centreOf(0)), 0);
    EXPECT_EQ(grid_.insertingPoint(centreOf(cols + 1)), cols + 1);
    EXPECT_EQ(grid_.imageAt(centreOf(cols + 1)), cols + 1);
    // Right of the last column: the next row's first cell.
    const QRect lastInRow = grid_.cellRect(cols - 1);
    const QPoint rightOfRow(grid_.viewport()->width() - 2, lastInRow.center().y());
    ASSERT_GT(rightOfRow.x(), lastInRow.right() + 8);
    EXPECT_EQ(grid_.insertingPoint(rightOfRow), cols);
    // Below the last item: one past the end, never more.
    const QPoint below(centreOf(6).x(), grid_.cellRect(6).bottom() + 200);
    EXPECT_EQ(grid_.insertingPoint(below), 7);
    EXPECT_EQ(grid_.insertingPoint(QPoint(5, -50)), 0);
    EXPECT_EQ(grid_.imageAt(below), -1);
}

TEST_F(ThumbGridTest, DoubleClickAndContextMenuReportTheCell)
{
    grid_.appendImages(makeNumbered(4));
    showGrid();
    QList<int> dbl, menu;
    QObject::connect(&grid_, &ThumbnailGrid::imageDoubleClicked, [&](int i) { dbl.append(i); });
    QObject::connect(&grid_, &ThumbnailGrid::contextMenuRequested,
                     [&](const QPoint&, int i) { menu.append(i); });

    doubleClick(grid_, centreOf(2));
    doubleClick(grid_, QPoint(5, grid_.viewport()->height() - 5));  // empty space
    EXPECT_EQ(dbl, QList<int>({2, -1}));

    // Right click selects what it points at...
    grid_.setSelectedIndex(0);
    click(grid_, centreOf(3), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({3}));
    // ...but keeps a selection it points into.
    grid_.selectImage(1);
    click(grid_, centreOf(1), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({3, 1}));

    QContextMenuEvent ev(QContextMenuEvent::Mouse, centreOf(1), grid_.viewport()->mapToGlobal(centreOf(1)));
    QApplication::sendEvent(grid_.viewport(), &ev);
    EXPECT_EQ(menu, QList<int>({1}));
}

TEST_F(ThumbGridTest, SortsByNameSizeAndExtension)
{
    const QStringList paths = makeFiles({"b.TIF", "A.jpg", "c.cr2", "d.JPG"}, {30, 10, 40, 20});
    grid_.appendImages(paths);
    grid_.selectImage(2);  // c.cr2

    grid_.sortImages(plat::ThumbnailSortKey::FileName, Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringList({"A.jpg", "b.TIF", "c.cr2", "d.JPG"}));
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({2}));  // the selection follows its item

    grid_.sortImages(plat::ThumbnailSortKey::FileSize, Qt::DescendingOrder);
    EXPECT_EQ(order(), QStringList({"c.cr2", "b.TIF", "d.JPG", "A.jpg"}));
    EXPECT_EQ(grid_.multiSelectedImages(), QList<int>({0}));

    // Extensions compare without case; equal ones keep their order.
    grid_.sortImages(plat::ThumbnailSortKey::FileExtension, Qt::DescendingOrder);
    EXPECT_EQ(order(), QStringList({"b.TIF", "d.JPG", "A.jpg", "c.cr2"}));
    for (int i = 0; i < grid_.imageCount(); ++i)
        EXPECT_EQ(grid_.indexOf(grid_.fileName(i)), i);
}

TEST_F(ThumbGridTest, UpdateImageRereadsSizeAndPicture)
{
    const QStringList paths = makeNumbered(2);
    grid_.appendImages(paths);
    showGrid();
    ASSERT_TRUE(waitUntil([&] { return grid_.isThumbnailReady(0) && grid_.isThumbnailReady(1); }));
    ASSERT_EQ(decoder_.callCount(paths[0]), 1);

    QFile f(paths[0]);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(500, 'y'));
    f.close();
    EXPECT_EQ(grid_.fileSize(0), 10);  // not yet looked at again
    grid_.updateImage(0);
    EXPECT_EQ(grid_.fileSize(0), 510);
    ASSERT_TRUE(waitUntil([&] { return decoder_.callCount(paths[0]) == 2 && grid_.isThumbnailReady(0); }));
    EXPECT_EQ(decoder_.callCount(paths[1]), 1);
}

TEST_F(ThumbGridTest, AllDisplayedFollowsTheVisibleThumbnails)
{
    int all = 0;
    QObject::connect(&grid_, &ThumbnailGrid::allDisplayed, [&] { ++all; });
    grid_.appendImages(makeNumbered(3));
    showGrid();
    ASSERT_TRUE(waitUntil([&] { return all >= 1; }));
    EXPECT_TRUE(grid_.isThumbnailReady(0));
    EXPECT_TRUE(grid_.isThumbnailReady(2));
}

TEST_F(ThumbGridTest, EnsureImageLoadedDecodesAtOnceWhenHidden)
{
    const QStringList paths = makeNumbered(2);
    grid_.appendImages(paths);
    EXPECT_TRUE(grid_.thumbnail(1).isNull());
    const QImage img = grid_.ensureImageLoaded(1);
    ASSERT_FALSE(img.isNull());
    EXPECT_FALSE(grid_.thumbnail(1).isNull());
    EXPECT_EQ(decoder_.callCount(paths[1]), 1);
    grid_.ensureImageLoaded(1);
    EXPECT_EQ(decoder_.callCount(paths[1]), 1);  // from the cache now
    EXPECT_EQ(decoder_.callCount(paths[0]), 0);  // a hidden grid loads nothing by itself
}

TEST_F(ThumbGridTest, SetFolderListsMatchingFilesByName)
{
    makeFiles({"b.JPG", "a.jpg", "notes.txt", "c.tif"});
    QDir(dir_.path()).mkdir(QStringLiteral("sub.jpg"));
    grid_.setFileTypesMask(QStringLiteral("psd,tif,tiff,JPG,JPEG"));
    grid_.setFolder(dir_.path());
    EXPECT_EQ(order(), QStringList({"a.jpg", "b.JPG", "c.tif"}));
    EXPECT_TRUE(grid_.matchesMask(QStringLiteral("/x/y.Tiff")));
    EXPECT_FALSE(grid_.matchesMask(QStringLiteral("/x/y.png")));

    grid_.setFolder(dir_.path(), /*listFiles*/ false);  // only watched, not refilled
    EXPECT_EQ(grid_.imageCount(), 3);
    EXPECT_EQ(grid_.folder(), dir_.path());
}
