// The grid's order as part of the marks: written back after every sort, drag
// and delete; plus the permanent delete of photo files and the hidden
// lossless rotation entry.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"
#include "platform/file_kinds.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "platform/write_confinement.h"
#include "services/ProcesosImagen.h"
#include "ui_Unit1.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <sys/stat.h>

int idx_origen = 0;
int idx_destino = 0;
bool Orden_Nombre_Imagen = false;
bool Orden_Tipo_Imagen = false;
bool Orden_Size_Imagen = false;
bool Orden_Creacion_Imagen = false;
bool Orden_Edicion_Imagen = false;

namespace {

// A file without any write permission bit. Linux lets such a file be deleted
// whenever its folder is writable (root even ignores the bits), so the bits
// are read directly. A link is judged by itself: deleting it leaves its target.
bool writeProtected(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// True when the file is gone afterwards; one that was already gone counts.
// Only a photo of the folder on screen is ever deleted, whatever reached the
// grid (a project's row, a dropped path), and never a write-protected one.
bool invalidate(const QString& path, const QString& folderOnScreen)
{
    if (!plat::isPhotoOfFolder(path, folderOnScreen) || writeProtected(path))
        return false;
    if (plat::removeInPlace(path))
        return true;
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

} // namespace

void TForm1::Update_BDD_Orden()
{
    const int count = gridImageCount();
    if (count < 2)
        return;
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys.append(ProcesosImagen::JoinPath(Directory(), QFileInfo(gridFileName(i)).fileName()));

    // Under a filter the shown photos are reordered among the places they
    // held; the hidden ones keep theirs (the catalogue service sees to it).
    const DbResult written = catalogue().setOrder(keys);
    if (!written.statement.isEmpty())
        Log(written.statement);
    reportFailure(written, 0, QStringLiteral("MsgBox23"));
    Marca_Cambios_Sin_Guardar();
}

// ---- Sorts ----

// The first use of a key sorts ascending (descending for the type); each
// later use of the same key reverses it.
void TForm1::sortBy(plat::ThumbnailSortKey key, bool& toggle, bool firstDescending)
{
    const bool descending = toggle != firstDescending;
    toggle = !toggle;
    gridSortImages(key, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    Update_BDD_Orden();
}

void TForm1::Ordenar1Click() { sortBy(plat::ThumbnailSortKey::FileName, Orden_Nombre_Imagen, false); }

void TForm1::Ordenarportipodeimagen1Click()
{
    sortBy(plat::ThumbnailSortKey::FileExtension, Orden_Tipo_Imagen, true);
}

void TForm1::Ordenarportamaodeimagen1Click()
{
    sortBy(plat::ThumbnailSortKey::FileSize, Orden_Size_Imagen, false);
}

void TForm1::Ordenarporfechadecreacin1Click()
{
    sortBy(plat::ThumbnailSortKey::CreationDate, Orden_Creacion_Imagen, false);
}

void TForm1::Ordenarporfechadeedicion()
{
    sortBy(plat::ThumbnailSortKey::EditDate, Orden_Edicion_Imagen, false);
}

// ---- Reordering by dragging (Alt + left button); the grid runs the drag ----

void TForm1::ImageEnFolderMView1MouseDown(int insertingPoint) { idx_origen = insertingPoint; }

plat::ThumbnailDrag TForm1::ImageEnFolderMView1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    if (!(buttons & Qt::LeftButton))
        return plat::ThumbnailDrag::None;
    if (modifiers & Qt::AltModifier)
        return plat::ThumbnailDrag::Reorder;
    if (modifiers & Qt::ControlModifier)
        return plat::ThumbnailDrag::Files; // copies, for other programs and folders
    return plat::ThumbnailDrag::None;
}

// A photo of the grid may be dropped anywhere on it.
bool TForm1::ImageEnFolderMView1DragOver(int from, int /*to*/) const { return from >= 0 && from < gridImageCount(); }

void TForm1::ImageEnFolderMView1DragDrop(int from, int to) { ImageEnFolderMView1EndDrag(from, to); }

void TForm1::ImageEnFolderMView1EndDrag(int from, int to)
{
    // Only a drop on the grid gets here: a cancelled drag or one released
    // elsewhere moves nothing.
    const int count = gridImageCount();
    if (from < 0 || from >= count || to < 0)
        return;
    idx_origen = from;
    idx_destino = qMin(to, count - 1);
    if (idx_destino != idx_origen) {
        gridMoveImage(idx_origen, idx_destino);
        Update_BDD_Orden();
    }
    gridSetSelectedIndex(idx_destino);
}

// ---- Deleting photo files ----

void TForm1::Borrarimagenfsica1Click()
{
    const int current = gridSelectedIndex();
    const QString currentFile = current >= 0 ? gridFileName(current) : QString();
    const auto ask = [this] {
        return Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("QuestionBox3")), 1);
    };
    const auto cannotDelete = [this] { Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox35")), 3); };

    if (currentFile.isEmpty()) {
        // Nothing selected: nothing to delete.
    } else if (gridSelectedCount() < 2) {
        // A photo being turned, or waiting for it, is not deleted under the turn.
        if (!fotosEnGiro({currentFile}) && ask()) {
            bool removed = false;
            {
                // The grid and the catalogue are updated here, not by the folder watching.
                const EscrituraPropia own = IgnorarCambiosPropios({currentFile});
                removed = invalidate(currentFile, Directory());
            }
            if (!removed) {
                cannotDelete();
                Update_BDD_Orden();
            } else {
                // The file is gone whatever the catalogue says: so is its thumbnail.
                // The colour counts follow the row's removal.
                gridRemoveImage(gridIndexOf(currentFile));
                if (reportFailure(catalogue().removePhoto(currentFile), 0, QStringLiteral("MsgBox20")))
                    Marca_Cambios_Sin_Guardar();
                Update_BDD_Orden();
            }
        }
    } else {
        QStringList files;
        for (int index : gridSelectedInOrder())
            files.append(gridFileName(index));
        // Photos being turned, or waiting for it, are not deleted under the turn.
        if (!fotosEnGiro(files) && ask()) {
            QStringList deleted;
            bool failed = false;
            {
                // The grid and the catalogue are updated here, not by the folder watching.
                const EscrituraPropia own = IgnorarCambiosPropios(files);
                for (const QString& file : std::as_const(files)) {
                    if (!invalidate(file, Directory())) {
                        failed = true;
                        break; // the rest are not attempted
                    }
                    deleted.append(file);
                }
            }
            if (failed)
                cannotDelete();
            // With no file deleted nothing changed: no statement, nothing unsaved.
            if (!deleted.isEmpty()) {
                for (const QString& file : std::as_const(deleted))
                    gridRemoveImage(gridIndexOf(file));
                const DbResult rowsGone = catalogue().removePhotos(deleted);
                if (!rowsGone.statement.isEmpty())
                    Log(rowsGone.statement);
                reportFailure(rowsGone, 0, QStringLiteral("MsgBox20"));
                Marca_Cambios_Sin_Guardar();
                Update_BDD_Orden();
            }
        }
    }

    Actualiza_ColorBox();
    ui->Label9->setText(QString::number(gridImageCount()) + QStringLiteral(" total "));
}

// ---- Hidden lossless rotation ----

void TForm1::ROTA1Click()
{
    const int index = gridSelectedIndex();
    if (index < 0)
        return;
    // A JPEG turned a quarter right through the same checks and saving as the
    // rotate commands (after any turn still running); a photo not turned is
    // named in a plain message, with why.
    Giros->anade({gridFileName(index)}, 1, true, [this](const QList<GiroFotos::Foto>& fotos) {
        for (const GiroFotos::Foto& foto : fotos)
            if (foto.resultado != GiroFotos::Resultado::Girada && !foto.repetida)
                plat::ShowMessage(Texto(0, QStringLiteral("MsgBoxRotar2")) + QStringLiteral("\n\n") + lineaGiro(foto));
    });
}

// ---- Grid calls and wiring ----

void TForm1::gridMoveImage(int from, int to) { ui->ImageEnFolderMView1->moveImage(from, to); }

void TForm1::gridSortImages(plat::ThumbnailSortKey key, Qt::SortOrder order)
{
    ui->ImageEnFolderMView1->sortImages(key, order);
}

void TForm1::gridRemoveImage(int index)
{
    if (index >= 0 && index < gridImageCount())
        ui->ImageEnFolderMView1->removeImage(index);
}

void TForm1::connectOrderCommands()
{
    auto* grid = ui->ImageEnFolderMView1;
    connect(grid, &plat::ThumbnailGrid::mousePressedAt, this,
            [this](int at, Qt::MouseButton, Qt::KeyboardModifiers) { ImageEnFolderMView1MouseDown(at); });
    grid->setDragStarter([this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
        return ImageEnFolderMView1MouseMove(buttons, modifiers);
    });
    grid->setReorderAcceptor([this](int from, int to) { return ImageEnFolderMView1DragOver(from, to); });
    connect(grid, &plat::ThumbnailGrid::reorderDropped, this, &TForm1::ImageEnFolderMView1DragDrop);

    const struct {
        QAction* menuEntry;
        QPushButton* button;
        const char* popupEntry;
        void (TForm1::*handler)();
    } sorts[] = {
        {ui->Ordenar1, ui->Button6, "Ordenarpornombre2", &TForm1::Ordenar1Click},
        {ui->Ordenarportipodeimagen1, ui->Button7, "Ordenarportipo2", &TForm1::Ordenarportipodeimagen1Click},
        {ui->Ordenarportamaodeimagen1, ui->Button8, nullptr, &TForm1::Ordenarportamaodeimagen1Click},
        {ui->Ordenarporfechadecreacin1, ui->Button9, nullptr, &TForm1::Ordenarporfechadecreacin1Click},
        {ui->Ordenarporfechadeedicin1, ui->Button10, nullptr, &TForm1::Ordenarporfechadeedicion},
    };
    for (const auto& s : sorts) {
        connect(s.menuEntry, &QAction::triggered, this, s.handler);
        connect(s.button, &QPushButton::clicked, this, s.handler);
        if (s.popupEntry)
            connect(menuEntry(QLatin1String(s.popupEntry)), &QAction::triggered, this, s.handler);
    }
    connect(menuEntry(QStringLiteral("Borrarimagenfsica1")), &QAction::triggered, this, &TForm1::Borrarimagenfsica1Click);
    connect(menuEntry(QStringLiteral("ROTA1")), &QAction::triggered, this, &TForm1::ROTA1Click);
}
