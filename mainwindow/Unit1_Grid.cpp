// The main window's side of the thumbnail grid ImageEnFolderMView1: every
// call that reaches the grid goes through these functions.
#include "mainwindow/Unit1.h"

#include "mainwindow/PhotoBadges.h"
#include "services/ProcesosImagen.h"
#include "ui_Unit1.h"

#include <QPainter>


int TForm1::gridImageCount() const { return ui->ImageEnFolderMView1->imageCount(); }

int TForm1::gridSelectedCount() const { return ui->ImageEnFolderMView1->selectedCount(); }

QString TForm1::gridFileName(int index) const { return ui->ImageEnFolderMView1->fileName(index); }

QStringList TForm1::gridFiles() const
{
    QStringList files;
    for (int i = 0; i < gridImageCount(); ++i)
        files.append(gridFileName(i));
    return files;
}

// The grid is always filled from the catalogue, never by listing the folder itself.
void TForm1::gridSetFolder(const QString& folder) { ui->ImageEnFolderMView1->setFolder(folder, false); }

void TForm1::gridClear() { ui->ImageEnFolderMView1->clear(); }

void TForm1::gridAppend(const QString& path) { ui->ImageEnFolderMView1->appendImage(path); }

void TForm1::gridLockUpdate() { ui->ImageEnFolderMView1->lockUpdate(); }

void TForm1::gridUnlockUpdate() { ui->ImageEnFolderMView1->unlockUpdate(); }

void TForm1::gridSetFileTypesMask(const QString& mask) { ui->ImageEnFolderMView1->setFileTypesMask(mask); }

void TForm1::gridApplyLook()
{
    // Called once, at creation. The grid paints in the program's dark look by
    // itself; the folder service watches the folder for it.
    auto* grid = ui->ImageEnFolderMView1;
    gridApplySliderFilter();
    connect(grid, &plat::ThumbnailGrid::allDisplayed, this, &TForm1::gridAllDisplayed);
    connect(grid, &plat::ThumbnailGrid::contextMenuRequested, this,
            [this](const QPoint& at, int) { PopupMenu1->popup(at); });

    // Overlays: marks from memory, badges from the background probe; the
    // paint itself never reads a file or the catalogue.
    Insignias = new PhotoBadges(this);
    grid->setDrawHook([this](QPainter& painter, const QRect& cell, const QRect&, int index) {
        ImageEnFolderMView1ImageDraw(painter, cell, index);
    });
    connect(Insignias, &PhotoBadges::known, this, [this](const QString& path) { gridRepaintImage(gridIndexOf(path)); });
    connect(grid, &plat::ThumbnailGrid::imageSelected, this, &TForm1::ImageEnFolderMView1ImageSelect);
    connect(grid, &plat::ThumbnailGrid::selectionSetChanged, this, &TForm1::ImageEnFolderMView1SelectionChanging);

    // The star filter starts with no choice made (its first item is a filter of its own).
    ui->ComboBoxEx1->setCurrentIndex(-1);
    // The filter boxes react to the user's choice only, not to the program's.
    connect(ui->ColorBox1, qOverload<int>(&QComboBox::activated), this, [this] { ColorBox1Change(); });
    connect(ui->ComboBoxEx1, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxEx1Change(); });
}

void TForm1::gridSetThumbSize(QSize size, bool fastFilter)
{
    gridThumbSize_ = size;
    gridFastFilter_ = fastFilter;
    gridApplySliderFilter();
    ui->ImageEnFolderMView1->setThumbnailSize(size);
}

void TForm1::gridApplySliderFilter()
{
    // The slider's "fast linear" step filters; its other steps draw unfiltered.
    ui->ImageEnFolderMView1->setScalingMode(gridFastFilter_ ? Qt::SmoothTransformation : Qt::FastTransformation);
}

void TForm1::gridSetLargeView(bool on)
{
    // One photo fills the view, drawn with the best filter; leaving it
    // restores the slider's size and filter.
    if (on) {
        const QSize view = ui->ImageEnFolderMView1->viewport()->size();
        ui->ImageEnFolderMView1->setScalingMode(Qt::SmoothTransformation);
        ui->ImageEnFolderMView1->setThumbnailSize(QSize(qMax(50, view.width() - 50), qMax(50, view.height())));
    } else {
        gridApplySliderFilter();
        ui->ImageEnFolderMView1->setThumbnailSize(gridThumbSize_);
    }
}

void TForm1::gridReloadAll()
{
    auto* grid = ui->ImageEnFolderMView1;
    for (int i = 0; i < grid->imageCount(); ++i)
        grid->updateImage(i);
}

void TForm1::gridCenterSelected() { ui->ImageEnFolderMView1->centerSelected(); }

void TForm1::gridSelectAll() { ui->ImageEnFolderMView1->selectAllImages(); }

void TForm1::gridSetFocus() { ui->ImageEnFolderMView1->setFocus(); }

void TForm1::gridAllDisplayed()
{
    updateStatusCounts();
    if (gridImageCount() > 0) {
        // The size of the photo the information panel shows: the selected one.
        showPhotoSize(gridSelectedIndex());
        MuestraHistograma();
        MuestraInfoImagen();
    } else {
        clearInfoPanel(); // an empty folder: no photo's data stays behind
    }
    ui->Image19->setVisible(false);
}

void TForm1::gridAppendAll(const QStringList& paths) { ui->ImageEnFolderMView1->appendImages(paths); }

int TForm1::gridSelectedIndex() const { return ui->ImageEnFolderMView1->selectedIndex(); }

void TForm1::gridSetSelectedIndex(int index) { ui->ImageEnFolderMView1->setSelectedIndex(index); }

QList<int> TForm1::gridSelectedInOrder() const { return ui->ImageEnFolderMView1->multiSelectedImages(); }

QList<int> TForm1::gridSelectedSorted() const { return ui->ImageEnFolderMView1->multiSelectedImagesSorted(); }

qint64 TForm1::gridFileSize(int index) const { return ui->ImageEnFolderMView1->fileSize(index); }

int TForm1::gridIndexOf(const QString& path) const { return ui->ImageEnFolderMView1->indexOf(path); }

QString TForm1::gridFileTypeText(int index) const { return ui->ImageEnFolderMView1->fileTypeText(index); }

QImage TForm1::gridEnsureImageLoaded(int index) { return ui->ImageEnFolderMView1->ensureImageLoaded(index); }

QSize TForm1::gridDecodeBox() const { return ui->ImageEnFolderMView1->decodeBox(); }

void TForm1::gridUpdateImage(int index)
{
    if (index < 0 || index >= gridImageCount())
        return;
    // The file may have changed: its badges are found out again too.
    if (Insignias)
        Insignias->forget(gridFileName(index));
    ui->ImageEnFolderMView1->updateImage(index);
}

void TForm1::gridRepaintImage(int index)
{
    if (index >= 0 && index < gridImageCount())
        ui->ImageEnFolderMView1->viewport()->update(ui->ImageEnFolderMView1->cellRect(index));
}
