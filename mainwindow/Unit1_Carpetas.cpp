// The folder tree, the drive choice and the current folder they share.
#include "mainwindow/Unit1.h"

#include "ui_Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// A folder as the tree holds it: absolute, clean, without a trailing "/" (except the root).
QString normalizedFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Volumes a user keeps photos on: the root file system and mounted disks,
// not the system's pseudo and runtime file systems.
bool isUserVolume(const QStorageInfo& volume)
{
    if (!volume.isValid() || !volume.isReady())
        return false;
    const QString root = volume.rootPath();
    if (root == QLatin1String("/"))
        return true;
    for (const char* prefix : {"/media/", "/mnt/", "/run/media/", "/home"})
        if (root.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Tells when the user scrolls, clicks or types in the tree: from then on it
// stays where the user puts it.
class TreeTouchWatcher : public QObject {
public:
    TreeTouchWatcher(QTreeView* tree, std::function<void()> touched)
        : QObject(tree)
        , touched_(std::move(touched))
    {
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            touched_();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> touched_;
};

} // namespace

void TForm1::setUpFolderTree()
{
    DirectoryModel = new QFileSystemModel(this);
    DirectoryModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    DirectoryModel->setReadOnly(true);
    DirectoryModel->setRootPath(QStringLiteral("/"));
    ui->DirectoryListBox1->setModel(DirectoryModel);
    for (int column = 1; column < DirectoryModel->columnCount(); ++column)
        ui->DirectoryListBox1->hideColumn(column);
    ui->DirectoryListBox1->setRootIndex(DirectoryModel->index(QStringLiteral("/")));
    // The model reads and sorts folders in the background, so the current
    // folder's row moves as its parents fill: it is brought into view again
    // each time, until the user takes the tree in hand.
    connect(DirectoryModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (directory_ == loaded || directory_.startsWith(loaded))
            centreFolderInTreeSoon();
    });
    connect(DirectoryModel, &QAbstractItemModel::layoutChanged, this, [this] { centreFolderInTreeSoon(); });
    connect(DirectoryModel, &QAbstractItemModel::rowsInserted, this, [this] { centreFolderInTreeSoon(); });
    const auto userTookTheTree = [this] { centreFolderInTree_ = false; };
    new TreeTouchWatcher(ui->DirectoryListBox1, userTookTheTree);
    connect(ui->DirectoryListBox1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, userTookTheTree);
    // A folder opens when it is clicked or opened with Enter (or a double-click);
    // walking the tree with the arrow keys only moves through it, so that
    // passing a large folder on the way does not index it.
    connect(ui->DirectoryListBox1, &QTreeView::clicked, this, &TForm1::onTreeFolderOpened);
    connect(ui->DirectoryListBox1, &QTreeView::activated, this, &TForm1::onTreeFolderOpened);
    refreshDrives();
    connect(ui->DriveComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { DriveComboBox1Change(); });
}

void TForm1::refreshDrives()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (isUserVolume(volume) && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    roots.sort();
    if (roots.isEmpty())
        roots.append(QStringLiteral("/"));

    // The volume holding the current folder (the longest root that contains it).
    QString current = roots.first();
    for (const QString& root : roots)
        if ((directory_ == root || directory_.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/')))
            && root.size() >= current.size())
            current = root;

    const QSignalBlocker block(ui->DriveComboBox1);
    QStringList listed;
    for (int i = 0; i < ui->DriveComboBox1->count(); ++i)
        listed.append(ui->DriveComboBox1->itemData(i).toString());
    if (listed != roots) {
        ui->DriveComboBox1->clear();
        for (const QString& root : roots)
            ui->DriveComboBox1->addItem(root, root);
    }
    ui->DriveComboBox1->setCurrentIndex(int(roots.indexOf(current)));
}

void TForm1::DriveComboBox1Change()
{
    const QString root = ui->DriveComboBox1->currentData().toString();
    refreshDrives();
    // The tree follows the drive: a picked volume opens at its root.
    if (!root.isEmpty() && !(directory_ == root || directory_.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'))))
        SetDirectory(root);
}

bool TForm1::SetDirectory(const QString& folder)
{
    const QString target = normalizedFolder(folder);
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        Log(QStringLiteral("Carpeta no encontrada: ") + folder);
        return false;
    }
    const bool changed = target != directory_;
    directory_ = target;
    enCarpeta_.setFolder(target);
    centreFolderInTree_ = !pickingInTree_;
    showFolderInTree(target);
    updateFolderLabel();
    refreshDrives();
    if (changed || Load_QXP)
        bDirectoryListBox1Change();
    return true;
}

void TForm1::centreFolderInTreeSoon()
{
    // Rows arrive in batches: one scroll after the batch is enough.
    if (!centreFolderInTree_ || centringQueued_ || directory_.isEmpty())
        return;
    centringQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        centringQueued_ = false;
        if (centreFolderInTree_)
            ui->DirectoryListBox1->scrollTo(DirectoryModel->index(directory_), QAbstractItemView::PositionAtCenter);
    });
}

void TForm1::showFolderInTree(const QString& folder)
{
    const QModelIndex index = DirectoryModel->index(folder);
    // Not expanded: the model would read every file of a large photo folder on this thread.
    ui->DirectoryListBox1->setCurrentIndex(index);
    if (centreFolderInTree_)
        ui->DirectoryListBox1->scrollTo(index);
}

void TForm1::onTreeFolderOpened(const QModelIndex& folder)
{
    // A click and the activation it may also give (single-click styles) open it once.
    if (!folder.isValid())
        return;
    pickingInTree_ = true;
    SetDirectory(DirectoryModel->filePath(folder));
    pickingInTree_ = false;
}

void TForm1::updateFolderLabel()
{
    // Long paths are shortened in the middle to the width of the folder panel.
    const int width = qMax(40, ui->DirectoryListBox1->width() - 4);
    ui->Label4->setText(QFontMetrics(ui->Label4->font()).elidedText(directory_, Qt::ElideMiddle, width));
    ui->Label4->setToolTip(directory_);
}

void TForm1::setFolderPickersEnabled(bool enabled)
{
    ui->DirectoryListBox1->setEnabled(enabled);
    ui->DriveComboBox1->setEnabled(enabled);
    ui->ListBox2->setEnabled(enabled);
}
