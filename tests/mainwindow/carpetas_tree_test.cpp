// The folder tree: a click or Enter opens a folder; walking the tree with the
// arrow keys only moves through it and indexes nothing on the way.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/wait_until.h"

#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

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
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(many.begin(), many.end(), [&](const QString& f) { return !tree->visualRect(indexOf(f)).isEmpty(); });
    }));
    waitUntil([] { return false; }, 300); // the rows settled in their order
    tree->scrollTo(indexOf(many[5]), QAbstractItemView::PositionAtTop);
    tree->doItemsLayout();
    QCoreApplication::processEvents();
    // A folder in the lower part of the tree, away from its middle.
    QString picked;
    for (const QString& f : many) {
        const QRect r = tree->visualRect(indexOf(f));
        if (r.top() > tree->viewport()->height() * 3 / 4 && r.bottom() < tree->viewport()->height())
            picked = f;
    }
    ASSERT_FALSE(picked.isEmpty()) << "no folder in the lower part of the tree";
    const int scrolled = tree->verticalScrollBar()->value();
    const QPoint at = tree->visualRect(indexOf(picked)).center();

    QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &release);
    ASSERT_EQ(window->Directory(), picked);
    finishIndexing();
    // The model reads the opened folder in the background: give it the time.
    waitUntil([] { return false; }, 1000);

    // Still in the lower part, not brought to the middle. (Folders other
    // programs make or remove meanwhile, in /tmp above all, may move the rows
    // by one or two.)
    const QRect now = tree->visualRect(indexOf(picked));
    EXPECT_GT(now.center().y(), tree->viewport()->height() * 2 / 3)
        << "scrolled from " << scrolled << " to " << tree->verticalScrollBar()->value();
}

} // namespace
