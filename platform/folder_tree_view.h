#pragma once
// Keeps a folder of a file-system tree in view. The model reads and sorts
// folders in the background, so a folder's row keeps moving while its parents
// fill; it is brought into view again each time, until the user scrolls,
// clicks or types in the tree: from then on the tree stays where the user
// puts it.
#include <QObject>
#include <QString>

class QFileSystemModel;
class QTreeView;

namespace plat {

class FolderTreeView : public QObject {
public:
    FolderTreeView(QTreeView* tree, QFileSystemModel* model);

    // Makes `folder` the tree's current row. `bringIntoView` false is for a
    // folder the user picked in the tree: it is under the pointer already.
    void show(const QString& folder, bool bringIntoView);

    // Whether the tree still follows the folder (nobody has touched it since).
    bool following() const { return following_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreSoon();

    QTreeView* tree_;
    QFileSystemModel* model_;
    QString folder_;
    bool following_ = false;
    bool queued_ = false;
};

} // namespace plat
