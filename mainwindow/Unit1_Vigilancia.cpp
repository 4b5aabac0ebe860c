// Folder watching: the folder service watches the folder on screen and writes
// what happens to its photos into the catalogue, a batch at a time; the
// window follows each batch in the grid, selects the photo new to the folder
// that arrived last (a shot from the camera) and writes the grid order back.
// A photo another program changes, renames or saves anew under its name
// leaves the selection where it was: the next label goes where the user means.
#include "mainwindow/Unit1.h"

#include "mainwindow/PhotoBadges.h"
#include "platform/file_names.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "ui_Unit1.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace {

bool isDeparture(plat::FolderChange change)
{
    return change == plat::FolderChange::Removed || change == plat::FolderChange::RenamedOld;
}

} // namespace

void TForm1::ImageEnFolderMView1AutoRefresh(plat::FolderChange change, const QString& path)
{
    carpeta().report({change, path, {}});
}

void TForm1::Aplica_Cambios_Carpeta(const FolderBatch& batch)
{
    const QSet<QString> withoutRow(batch.goneWithoutRow.cbegin(), batch.goneWithoutRow.cend());
    QStringList lines;
    lines.reserve(batch.events.size() + 2);
    for (const plat::FolderEvent& e : batch.events) {
        switch (e.change) {
        case plat::FolderChange::Added: lines.append(QStringLiteral("IEFMV Monitor: Añadido: ") + e.path); break;
        case plat::FolderChange::Removed:
            lines.append(withoutRow.contains(e.path) ? QStringLiteral("IEFMV Monitor: sin fila: ") + e.path
                                                     : QStringLiteral("IEFMV Monitor Borrado: ") + e.path);
            break;
        case plat::FolderChange::Modified: lines.append(QStringLiteral("IEFMV Monitor Modificado: ") + e.path); break;
        case plat::FolderChange::RenamedOld:
            lines.append(withoutRow.contains(e.path) ? QStringLiteral("IEFMV Monitor: sin fila: ") + e.path
                                                     : QStringLiteral("IEFMV Monitor Renombado viejo: ") + e.path);
            break;
        case plat::FolderChange::RenamedNew:
            // A new name starts without label or stars.
            if (!e.oldPath.isEmpty())
                lines.append(QStringLiteral("IEFMV Monitor Renombado viejo: ") + e.oldPath);
            lines.append(QStringLiteral("IEFMV Monitor Renombrado nuevo: ") + e.path);
            break;
        }
        if (Insignias) {
            Insignias->forget(e.path);
            if (!e.oldPath.isEmpty())
                Insignias->forget(e.oldPath);
        }
    }
    for (const QString& path : batch.writersTimedOut)
        lines.append(QStringLiteral("IEFMV Monitor: sigue abierto: ") + path);
    if (!batch.catalogue.statement.isEmpty())
        lines.append(batch.catalogue.statement);
    Log(lines);
    // A failed write is told; the grid, the selection and the order still follow.
    if (batch.removalFailed)
        reportFailure(batch.catalogue, 0, QStringLiteral("MsgBox20"));
    else
        reportFailure(batch.catalogue, 5, QStringLiteral("MsgBox1"));

    // What was selected, given back below should the batch take it away (a
    // photo saved anew by deleting and writing it is a new item of the grid).
    QStringList selectedBefore;
    QString currentBefore;
    if (!rejillaSobreLimite_) {
        for (int index : gridSelectedInOrder())
            selectedBefore.append(gridFileName(index));
        currentBefore = gridFileName(gridSelectedIndex());
    }
    const bool enRejilla = gridFollowsLimit(batch);
    if (enRejilla)
        gridApplyFolderChanges(batch.events);
    // A selected photo gone with this batch may come back in the next ones
    // (saved anew by deleting and writing it): its selection is kept for it.
    if (enRejilla) {
        const bool seleccionPerdida = std::any_of(selectedBefore.cbegin(), selectedBefore.cend(),
                                                  [this](const QString& path) { return gridIndexOf(path) < 0; });
        if (seleccionPerdida) {
            seleccionIda_ = selectedBefore;
            actualIda_ = currentBefore;
            seleccionQuedada_.clear();
            for (int index : gridSelectedInOrder())
                seleccionQuedada_.append(gridFileName(index));
        }
    }
    // Told after the grid has followed the batch.
    const auto tellUnreadable = qScopeGuard([this, &batch] { Avisa_Nombres_Ilegibles(batch.unreadableNames); });

    if (!batch.changesSomething())
        return;
    // The photo new to the folder that arrived last is selected; one whose
    // writer still holds it is selected when its writer is done.
    const QSet<QString> awaiting(batch.awaitingWriter.cbegin(), batch.awaitingWriter.cend());
    int arrived = -1;
    if (enRejilla) {
        for (const QString& path : batch.newPhotos)
            if (const int index = gridIndexOf(path); index >= 0 && !awaiting.contains(path))
                arrived = index;
        for (const QString& path : batch.writersDone)
            if (const int index = gridIndexOf(path); index >= 0)
                arrived = index;
    }
    // A selected photo back under its name has its selection given back, as
    // long as the user has not chosen another one since it went.
    const bool vuelveSeleccionada
        = enRejilla && std::any_of(batch.backAgain.cbegin(), batch.backAgain.cend(),
                                   [this](const QString& path) { return seleccionIda_.contains(path); });
    if (arrived >= 0) {
        gridSetSelectedIndex(arrived);
    } else if (vuelveSeleccionada && selectedBefore == seleccionQuedada_) {
        gridSetSelectedIndex(-1);
        keepSelection(seleccionIda_, actualIda_);
    } else if (enRejilla) {
        keepSelection(selectedBefore, currentBefore);
    }
    // The photo the panel shows changed under it (another program wrote it:
    // made empty first, then filled): the panel reads it again, as selecting
    // it would.
    if (enRejilla && !currentBefore.isEmpty() && gridSelectedCount() < 2 && gridSelectedIndex() >= 0
        && gridFileName(gridSelectedIndex()) == currentBefore) {
        bool cambiada = batch.writersDone.contains(currentBefore);
        for (const plat::FolderEvent& e : batch.events)
            cambiada = cambiada || (!isDeparture(e.change) && !awaiting.contains(e.path) && e.path == currentBefore);
        if (cambiada) {
            MuestraHistograma();
            MuestraInfoImagen();
        }
    }
    if (rejillaSobreLimite_)
        Marca_Cambios_Sin_Guardar(); // no grid order to write back, the catalogue changed all the same
    else
        Update_BDD_Orden();
    updateStatusCounts();
}

void TForm1::keepSelection(const QStringList& selected, const QString& current)
{
    auto* grid = ui->ImageEnFolderMView1;
    QList<int> lost;
    for (const QString& path : selected) {
        const int index = gridIndexOf(path);
        if (index >= 0 && !grid->isImageSelected(index))
            lost.append(index);
    }
    if (lost.isEmpty())
        return;
    // The others first: the photo selected last is the current one.
    const int currentIndex = gridIndexOf(current);
    for (int index : std::as_const(lost))
        if (index != currentIndex)
            grid->selectImage(index);
    if (currentIndex >= 0)
        grid->selectImage(currentIndex);
}

bool TForm1::gridFollowsLimit(const FolderBatch& batch)
{
    // The watcher's count tells cheaply where the folder stands; the listing
    // (20,000 names take tens of milliseconds) only confirms a crossing.
    const int enCarpeta = carpeta().photosInFolder();
    if (!rejillaSobreLimite_) {
        if (enCarpeta <= kMaxFotosRejilla)
            return true;
        FileListBox1.setDirectory(Directory());
        if (FileListBox1.count() <= kMaxFotosRejilla)
            return true;
        // Past the limit, as an opening would show the folder. The grid's
        // order goes into the catalogue first, the batch's new files after
        // the others; from then on the batches keep the order.
        gridApplyFolderChanges(batch.events);
        Update_BDD_Orden();
        setGridOverLimit(true);
        gridClear();
        if (Insignias)
            Insignias->clear();
        updateStatusCounts();
        Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("MsgBox24")), 4);
        return false;
    }
    // Few enough again: shown as an opening would show it, once the burst
    // has settled (the catalogue holds then what the folder holds), in a
    // turn of its own.
    if (enCarpeta <= kMaxFotosRejilla && carpeta().pendingChanges() == 0 && !refillQueued_) {
        refillQueued_ = true;
        QMetaObject::invokeMethod(this, &TForm1::showGridUnderLimitAgain, Qt::QueuedConnection);
    }
    return false;
}

void TForm1::showGridUnderLimitAgain()
{
    refillQueued_ = false;
    // A change meanwhile brings its own batch, and this check with it.
    if (closed_ || !rejillaSobreLimite_ || isIndexing() || carpeta().photosInFolder() > kMaxFotosRejilla
        || carpeta().pendingChanges() > 0)
        return;
    FileListBox1.setDirectory(Directory());
    if (FileListBox1.count() > kMaxFotosRejilla)
        return;
    Init_Conversion(false, false, QStringLiteral("NEGRO"));
    ui->ColorBox1->setCurrentIndex(8);
    // The places rows of files gone left are closed up, in the grid's order.
    Update_BDD_Orden();
    updateStatusCounts();
}

void TForm1::setGridOverLimit(bool over)
{
    rejillaSobreLimite_ = over;
    carpeta().setKeepsOrder(over);
}

void TForm1::Avisa_Nombres_Ilegibles(const QList<QByteArray>& names)
{
    if (names.isEmpty())
        return;
    // A long list would not fit on the screen: the first ones, and how many more.
    constexpr int kShown = 20;
    QString text = Texto(1, QStringLiteral("MsgBoxNombresIlegibles"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = plat::displayName(names.at(i));
        Log(QStringLiteral("Nombre de fichero ilegible: ") + name);
        if (i < kShown)
            text += QStringLiteral("\n") + name;
    }
    if (names.size() > kShown)
        text += QStringLiteral("\n… (+%1)").arg(names.size() - kShown);
    Mensaje(QStringLiteral("Orvinta"), text, 0);
}

TForm1::EscrituraPropia TForm1::IgnorarCambiosPropios(const QStringList& paths)
{
    return carpeta().ignoreOwnWrites(paths);
}

void TForm1::connectFolderWatching()
{
    connect(carpeta_.get(), &FolderService::batchApplied, this, &TForm1::Aplica_Cambios_Carpeta);
}

void TForm1::gridApplyFolderChanges(const QList<plat::FolderEvent>& events)
{
    ui->ImageEnFolderMView1->applyFolderChanges(events);
}
