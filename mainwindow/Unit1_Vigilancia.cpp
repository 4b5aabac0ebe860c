// Folder watching: the grid follows the folder on disk by itself (its
// FolderWatcher, limited to the grid's file types); this keeps the working
// catalogue in step with what it reports.
#include "mainwindow/Unit1.h"

#include "platform/folder_watcher.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "ui_Unit1.h"

#include <vector>

static_assert(TForm1::kEsperaEscritorMs == plat::FolderWatcher::kDefaultWriterWaitMs);

namespace {

// A file new to the folder gets its row, unless the catalogue already has one
// (a file put back under a name it still knows).
void insertRow(TForm1& w, const QString& path)
{
    w.reportFailure(w.catalogue().addPhoto(path), 5, QStringLiteral("MsgBox1"));
}

void deleteRow(TForm1& w, const QString& path)
{
    w.reportFailure(w.catalogue().removePhoto(path), 0, QStringLiteral("MsgBox20"));
}

} // namespace

void TForm1::ImageEnFolderMView1AutoRefresh(plat::FolderChange change, const QString& path)
{
    // The grid has already added, removed, renamed or reloaded the item.
    // A file gone without a row (one whose row this window deleted itself)
    // leaves nothing to delete and no order to rewrite.
    const bool gone = change == plat::FolderChange::Removed || change == plat::FolderChange::RenamedOld;
    bool known = true;
    if (gone && catalogue().contains(path, &known) && !known) {
        Log(QStringLiteral("IEFMV Monitor: sin fila: ") + path);
        return;
    }
    switch (change) {
    case plat::FolderChange::Added:
        Log(QStringLiteral("IEFMV Monitor: Añadido: ") + path);
        insertRow(*this, path);
        break;
    case plat::FolderChange::Removed:
        Log(QStringLiteral("IEFMV Monitor Borrado: ") + path);
        deleteRow(*this, path);
        break;
    case plat::FolderChange::Modified: {
        Log(QStringLiteral("IEFMV Monitor Modificado: ") + path);
        const DbResult resized = catalogue().setSize(path);
        if (!resized.statement.isEmpty())
            Log(resized.statement);
        reportFailure(resized, 5, QStringLiteral("MsgBox1"));
        break;
    }
    case plat::FolderChange::RenamedOld:
        Log(QStringLiteral("IEFMV Monitor Renombado viejo: ") + path);
        deleteRow(*this, path);
        break;
    case plat::FolderChange::RenamedNew:
        // A new name starts without label or stars.
        Log(QStringLiteral("IEFMV Monitor Renombrado nuevo: ") + path);
        insertRow(*this, path);
        break;
    }

    const auto selectAndWriteOrder = [this, path] {
        const int index = gridIndexOf(path);
        if (index >= 0)
            gridSetSelectedIndex(index);
        Update_BDD_Orden();
    };
    if (change != plat::FolderChange::Added || !gridWatcher()) {
        selectAndWriteOrder();
        return;
    }
    // A new file is selected once its writer (a camera download, a copy) has
    // closed it, or after Espera_Escritor_Ms at the latest; the window keeps
    // running meanwhile.
    ++esperasEscritor_;
    gridWatcher()->waitForWriterClose(path, Espera_Escritor_Ms, this,
                                      [this, path, selectAndWriteOrder](plat::FolderWatcher::WriterWait result) {
                                          --esperasEscritor_;
                                          // Gone again, or another folder on screen: nothing left to select.
                                          if (result == plat::FolderWatcher::WriterWait::Removed
                                              || result == plat::FolderWatcher::WriterWait::Stopped)
                                              return;
                                          if (result == plat::FolderWatcher::WriterWait::TimedOut)
                                              Log(QStringLiteral("IEFMV Monitor: sigue abierto: ") + path);
                                          selectAndWriteOrder();
                                      });
}

// ---- The program's own writes ----

struct TForm1::EscrituraPropia::Guards {
    std::vector<std::unique_ptr<plat::FolderWatcher::ScopedIgnore>> list;
};

TForm1::EscrituraPropia::EscrituraPropia(plat::FolderWatcher* watcher, const QStringList& paths)
    : guards_(std::make_unique<Guards>())
{
    if (!watcher)
        return;
    for (const QString& path : paths)
        guards_->list.push_back(std::make_unique<plat::FolderWatcher::ScopedIgnore>(*watcher, path));
}

TForm1::EscrituraPropia::EscrituraPropia(EscrituraPropia&&) noexcept = default;
TForm1::EscrituraPropia& TForm1::EscrituraPropia::operator=(EscrituraPropia&&) noexcept = default;
TForm1::EscrituraPropia::~EscrituraPropia() = default;

TForm1::EscrituraPropia TForm1::IgnorarCambiosPropios(const QStringList& paths)
{
    return EscrituraPropia(gridWatcher(), paths);
}

void TForm1::connectFolderWatching()
{
    connect(ui->ImageEnFolderMView1, &plat::ThumbnailGrid::folderChanged, this, &TForm1::ImageEnFolderMView1AutoRefresh);
}
