#pragma once
// Clicking a folder in a folder tree as the user does, where the tree must
// stay as it is: the folder is under the pointer already.
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>

class QFileSystemModel;
class QTreeView;

namespace testing_support {

using RowOf = std::function<QModelIndex(const QString& folder)>;

// Waits until every folder of `folders` is a row of the tree, scrolls the
// tree so that the first of them is at its top, and clicks (press and
// release on the viewport) one whose row is in the lower quarter of the
// view. The folder clicked; empty when none was there.
QString clickFolderLowInTree(QTreeView* tree, const RowOf& rowOf, const QStringList& folders);

// Whether `folder`'s row is still in the lower third of the view: not
// brought to the middle. (Folders other programs make or remove meanwhile,
// in /tmp above all, may move the rows by one or two.)
bool folderStillLowInTree(QTreeView* tree, const RowOf& rowOf, const QString& folder);

// Makes `folder` as another program would and waits until `model` has read
// its parent folder again with it among its rows (directoryLoaded), then lets
// what that reading left queued (the model's sorting, the tree's layout) run.
// False when the folder could not be made or the model never read it.
bool makeFolderAndWaitUntilRead(QFileSystemModel* model, const QString& folder);

} // namespace testing_support
