#include "tests/support/tree_clicks.h"

#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeView>

#include <algorithm>

namespace testing_support {

QString clickFolderLowInTree(QTreeView* tree, const RowOf& rowOf, const QStringList& folders)
{
    if (folders.isEmpty()
        || !waitUntil([&] {
               return std::all_of(folders.begin(), folders.end(),
                                  [&](const QString& f) { return !tree->visualRect(rowOf(f)).isEmpty(); });
           }))
        return {};
    waitUntil([] { return false; }, 300); // the rows settled in their order
    tree->scrollTo(rowOf(folders.first()), QAbstractItemView::PositionAtTop);
    tree->doItemsLayout();
    QCoreApplication::processEvents();
    QString picked;
    const int height = tree->viewport()->height();
    for (const QString& f : folders) {
        const QRect r = tree->visualRect(rowOf(f));
        if (r.top() > height * 3 / 4 && r.bottom() < height)
            picked = f;
    }
    if (picked.isEmpty())
        return {};
    const QPoint at = tree->visualRect(rowOf(picked)).center();
    const QPoint global = tree->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &release);
    return picked;
}

bool folderStillLowInTree(QTreeView* tree, const RowOf& rowOf, const QString& folder)
{
    return tree->visualRect(rowOf(folder)).center().y() > tree->viewport()->height() * 2 / 3;
}

} // namespace testing_support
