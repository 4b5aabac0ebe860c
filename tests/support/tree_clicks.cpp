#include "tests/support/tree_clicks.h"

#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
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

bool makeFolderAndWaitUntilRead(QFileSystemModel* model, const QString& folder)
{
    const QString parent = QDir::cleanPath(QFileInfo(folder).absolutePath());
    const QString name = QFileInfo(folder).fileName();
    const auto listed = [&] {
        const QModelIndex above = model->index(parent);
        for (int row = 0; row < model->rowCount(above); ++row)
            if (model->fileName(model->index(row, 0, above)) == name)
                return true;
        return false;
    };
    bool read = false;
    const QMetaObject::Connection reading =
        QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& loaded) {
            if (QDir::cleanPath(loaded) == parent && listed())
                read = true;
        });
    const bool made = QDir().mkdir(folder);
    const bool done = made && waitUntil([&] { return read; });
    QObject::disconnect(reading);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return done;
}

} // namespace testing_support
