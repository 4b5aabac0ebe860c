// A folder tree that keeps the current folder in view while the model reads
// and sorts the rows around it, and leaves the tree to the user once touched.
#include "platform/folder_tree_view.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

class FolderTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Enough folders for the tree to scroll; the one shown sits in the middle.
        for (int i = 0; i < 150; ++i) {
            const QString name = dir.filePath(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(QDir().mkpath(name));
            crowd << name;
        }
        model.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        model.setRootPath(dir.path());
        tree.setModel(&model);
        tree.setRootIndex(model.index(dir.path()));
        tree.resize(250, 200);
        tree.show();
        view = new plat::FolderTreeView(&tree, &model);
    }

    // Lets the model's timers (its sorting among them) run for a while.
    static void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    bool inView(const QString& folder) const
    {
        return tree.viewport()->rect().contains(tree.visualRect(model.index(folder)).center());
    }

    QTemporaryDir dir;
    QStringList crowd;
    QFileSystemModel model;
    QTreeView tree;
    plat::FolderTreeView* view = nullptr;
};

// Shown before its siblings are read, the folder is in view once they are
// read and sorted.
TEST_F(FolderTreeViewTest, TheFolderIsInViewOnceItsSiblingsAreReadAndSorted)
{
    view->show(crowd[75], true);
    ASSERT_TRUE(waitUntil([&] { return model.rowCount(model.index(dir.path())) == crowd.size(); }));
    settle(); // the model sorts on a later turn of the event loop
    EXPECT_TRUE(waitUntil([&] { return inView(crowd[75]); }));
    EXPECT_EQ(model.filePath(tree.currentIndex()), crowd[75]);
}

// Once the user scrolls, a folder made above by another program moves
// nothing: the tree stays where the user put it.
TEST_F(FolderTreeViewTest, AfterTheUserScrollsTheTreeStaysWhereItIs)
{
    view->show(crowd[75], true);
    ASSERT_TRUE(waitUntil([&] { return model.rowCount(model.index(dir.path())) == crowd.size() && inView(crowd[75]); }));
    tree.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_FALSE(view->following());
    ASSERT_TRUE(testing_support::makeFolderAndWaitUntilRead(&model, dir.filePath(QStringLiteral("a first"))));
    settle();
    EXPECT_EQ(tree.verticalScrollBar()->value(), 0);
}

} // namespace
