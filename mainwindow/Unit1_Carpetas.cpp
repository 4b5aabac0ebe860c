// The folder tree, the drive choice and the current folder they share.
#include "mainwindow/Unit1.h"

#include "platform/folder_tree_view.h"
#include "ui_Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QStorageInfo>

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
    folderInTree_ = new plat::FolderTreeView(ui->DirectoryListBox1, DirectoryModel);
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
    // A folder picked in the tree is under the pointer: the tree stays where it is.
    folderInTree_->show(target, !pickingInTree_);
    updateFolderLabel();
    refreshDrives();
    if (changed || Load_QXP)
        bDirectoryListBox1Change();
    return true;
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
