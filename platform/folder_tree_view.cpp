#include "platform/folder_tree_view.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

namespace plat {

FolderTreeView::FolderTreeView(QTreeView* tree, QFileSystemModel* model)
    : QObject(tree)
    , tree_(tree)
    , model_(model)
{
    // The folder's row moves only when rows come (a folder read) or are sorted.
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { centreSoon(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { centreSoon(); });
    connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { following_ = false; });
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
}

void FolderTreeView::show(const QString& folder, bool bringIntoView)
{
    folder_ = folder;
    following_ = bringIntoView;
    const QModelIndex index = model_->index(folder);
    // Not expanded: the model would read every file of a large photo folder on this thread.
    tree_->setCurrentIndex(index);
    if (following_)
        tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool FolderTreeView::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        following_ = false;
        break;
    default:
        break;
    }
    return false;
}

void FolderTreeView::centreSoon()
{
    // Rows arrive in batches: one scroll after the batch is enough.
    if (!following_ || queued_ || folder_.isEmpty())
        return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        if (following_)
            tree_->scrollTo(model_->index(folder_), QAbstractItemView::PositionAtCenter);
    });
}

} // namespace plat
