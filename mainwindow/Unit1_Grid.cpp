// The main window's side of the thumbnail grid ImageEnFolderMView1: every
// call that reaches the grid goes through these functions.
#include "mainwindow/Unit1.h"

#include "services/ProcesosImagen.h"
#include "ui_Unit1.h"

#include <QFileInfo>

#include <sqlite3.h>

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
    // Called once, at creation. The grid paints in the program's dark look by itself; watching the folder is on.
    ui->ImageEnFolderMView1->setAutoRefresh(true);
    connect(ui->ImageEnFolderMView1, &plat::ThumbnailGrid::allDisplayed, this, &TForm1::gridAllDisplayed);
    connect(ui->ImageEnFolderMView1, &plat::ThumbnailGrid::contextMenuRequested, this,
            [this](const QPoint& at, int) { PopupMenu1->popup(at); });
}

void TForm1::gridSetThumbSize(QSize size, bool)
{
    gridThumbSize_ = size;
    ui->ImageEnFolderMView1->setThumbnailSize(size);
}

void TForm1::gridSetLargeView(bool on)
{
    // One photo fills the view; leaving it restores the slider's size.
    if (on) {
        const QSize view = ui->ImageEnFolderMView1->viewport()->size();
        ui->ImageEnFolderMView1->setThumbnailSize(QSize(qMax(50, view.width() - 50), qMax(50, view.height())));
    } else {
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
        ui->Label10->setText(QLatin1Char('(') + ProcesosImagen::Transforma_bytes(QFileInfo(gridFileName(0)).size()).trimmed()
                             + QLatin1Char(')'));
        MuestraHistograma();
        MuestraInfoImagen();
    }
    ui->Image19->setVisible(false);
}

// The colour counts come with the grid filling; until then the box is left as it is.
void TForm1::Actualiza_ColorBox() {}

// Unfiltered filling only: every catalogued photo whose file exists, in
// catalogue order. The colour and star filters come with the grid filling.
bool TForm1::Init_Conversion(bool porColor, bool porPuntos, const QString& color)
{
    Q_UNUSED(porColor);
    Q_UNUSED(porPuntos);
    gridClear();
    if (!QFileInfo(catalogPath()).isFile())
        return false;
    const QString statement = QStringLiteral("SELECT Path_Imagen FROM IndiceFicheros ORDER BY Orden ASC");
    Log(statement);
    Log(color);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(catalogPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    QStringList paths;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
        paths.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!ok)
        return false;

    QStringList existing;
    existing.reserve(paths.size());
    for (const QString& path : paths)
        if (QFileInfo::exists(path))
            existing.append(path);
    gridLockUpdate();
    ui->ImageEnFolderMView1->appendImages(existing);
    if (!existing.isEmpty())
        ui->ImageEnFolderMView1->setSelectedIndex(0);
    gridUnlockUpdate();
    gridAllDisplayed();
    return true;
}
