// The folder tree: a click or Enter opens a folder; walking the tree with the
// arrow keys only moves through it and indexes nothing on the way.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/wait_until.h"

#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

using namespace unit1_testing;
using testing_support::waitUntil;

namespace {

class FolderTree : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        first = folder(QStringLiteral("tree/a"));
        second = folder(QStringLiteral("tree/b"));
        writeFile(first + QStringLiteral("/one.jpg"), 10);
        writeFile(second + QStringLiteral("/two.jpg"), 10);
        setSetting(QStringLiteral("ultimo_directorio"), first);
        TForm1& w = makeWindow();
        w.show();
        finishIndexing();
        ASSERT_EQ(w.Directory(), first);
        tree = TForm1TestAccess::ui(w)->DirectoryListBox1;
        // The model reads folders in the background: wait until both are rows of the tree.
        ASSERT_TRUE(waitUntil([&] { return !tree->visualRect(indexOf(second)).isEmpty()
                                           && !tree->visualRect(indexOf(first)).isEmpty(); }));
        tree->setFocus();
    }

    QModelIndex indexOf(const QString& path) const { return TForm1TestAccess::DirectoryModel(*window)->index(path); }

    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(tree, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QCoreApplication::sendEvent(tree, &release);
    }

    void click(const QString& path)
    {
        tree->scrollTo(indexOf(path));
        const QPoint at = tree->visualRect(indexOf(path)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &release);
    }

    QString first, second;
    QTreeView* tree = nullptr;
};

TEST_F(FolderTree, ArrowKeysMoveThroughTheTreeAndEnterOpens)
{
    const QString catalogue = TForm1TestAccess::catalogPath(*window);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    const QString reached = TForm1TestAccess::DirectoryModel(*window)->filePath(tree->currentIndex());
    ASSERT_NE(reached, first);
    EXPECT_EQ(window->Directory(), first);
    EXPECT_FALSE(TForm1TestAccess::isIndexing(*window));
    EXPECT_EQ(readCatalog(catalogue).size(), 1u); // still the first folder's one photo

    key(Qt::Key_Return);
    EXPECT_EQ(window->Directory(), reached);
    finishIndexing();
}

TEST_F(FolderTree, AClickOpensTheFolder)
{
    click(second);
    EXPECT_EQ(window->Directory(), second);
    finishIndexing();
    ASSERT_EQ(window->gridImageCount(), 1);
    EXPECT_EQ(QFileInfo(window->gridFileName(0)).fileName(), QStringLiteral("two.jpg"));

    // Clicking the open folder again does not index it again.
    click(second);
    EXPECT_FALSE(TForm1TestAccess::isIndexing(*window));
}

// A folder clicked in the tree stays under the pointer: the tree does not
// scroll to bring it to the middle (the next click would land elsewhere).
TEST_F(FolderTree, AClickedFolderStaysUnderThePointer)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << folder(QStringLiteral("tree/f%1").arg(i, 2, 10, QLatin1Char('0')));
    const auto rowOf = [this](const QString& f) { return indexOf(f); };
    const QString picked = testing_support::clickFolderLowInTree(tree, rowOf, many);
    ASSERT_FALSE(picked.isEmpty()) << "no folder in the lower part of the tree";
    ASSERT_EQ(window->Directory(), picked);
    finishIndexing();
    // Another program changes a folder above it (the tree reads it again).
    ASSERT_TRUE(testing_support::makeFolderAndWaitUntilRead(TForm1TestAccess::DirectoryModel(*window),
                                                            root.path() + QStringLiteral("/made by another program")));
    EXPECT_TRUE(testing_support::folderStillLowInTree(tree, rowOf, picked));
}

// The tree scrolled away by the user stays there when a folder above the
// current one changes (another program made something in it).
TEST_F(FolderTree, AFolderChangedAboveLeavesTheTreeWhereTheUserScrolledIt)
{
    // The user scrolls to the top: nothing can come above it.
    tree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_FALSE(TForm1TestAccess::centringFolderInTree(*window));
    ASSERT_EQ(tree->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(testing_support::makeFolderAndWaitUntilRead(TForm1TestAccess::DirectoryModel(*window),
                                                            root.path() + QStringLiteral("/made by another program")));
    EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
}

} // namespace

namespace {

using FolderTreeAtStart = MainWindowTest;

// The folder opened at start is in view in the tree, even when its parent
// holds many folders that the model reads and sorts in the background (the
// rows above it keep moving while they come).
TEST_F(FolderTreeAtStart, TheOpenedFolderIsInViewAmongManyOthers)
{
    QStringList many;
    for (int i = 0; i < 150; ++i)
        many << folder(QStringLiteral("crowd/f%1").arg(i, 3, 10, QLatin1Char('0')));
    const QString opened = many[75];
    writeFile(opened + QStringLiteral("/one.jpg"), 10);
    setSetting(QStringLiteral("ultimo_directorio"), opened);
    TForm1& w = makeWindow();
    w.resize(1024, 600);
    w.show();
    finishIndexing();
    QTreeView* tree = TForm1TestAccess::ui(w)->DirectoryListBox1;
    const QFileSystemModel* model = TForm1TestAccess::DirectoryModel(w);
    const QModelIndex crowd = model->index(QFileInfo(opened).absolutePath());
    ASSERT_TRUE(waitUntil([&] { return model->rowCount(crowd) == many.size(); }));
    const auto inView = [&] { return tree->viewport()->rect().contains(tree->visualRect(model->index(opened)).center()); };
    // Every row read, the model sorts them on a later turn of the event loop.
    QTest::qWait(300);
    EXPECT_TRUE(waitUntil(inView)) << "row at " << tree->visualRect(model->index(opened)).y() << " of "
                                   << tree->viewport()->height();
}

} // namespace
