// The working catalogue: rebuilt at every folder change and filled by the
// indexing timer, one row per image file of the folder.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/ScratchFiles.h"
#include "services/StorageTrouble.h"
#include "ui_Unit1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {

// Files are indexed in slices of about this many milliseconds per timer tick,
// so the window keeps painting between slices.
constexpr qint64 kIndexingSliceMs = 8;

QString secondsText(double seconds) { return QString::number(seconds, 'g'); }

} // namespace

QString TForm1::catalogQuery(const QString& statement, QString* second)
{
    // The statement helper ends the program on a missing file; a missing
    // catalogue is only a failed query here.
    if (!QFileInfo(catalogPath()).isFile()) {
        Log(QStringLiteral("Catálogo no encontrado: ") + statement);
        return SQLiteControl::kFallo;
    }
    return second ? SQLiteControl::SQLite_Query2(catalogPath(), statement, second)
                  : SQLiteControl::SQLite_Query(catalogPath(), statement);
}

bool TForm1::catalogExec(const QString& statement)
{
    if (!QFileInfo(catalogPath()).isFile()) {
        Log(QStringLiteral("Catálogo no encontrado: ") + statement);
        return false;
    }
    return SQLiteControl::SQLite_Exec(catalogPath(), statement);
}

void TForm1::showDatabaseError(const DbResult& result)
{
    if (result.ok())
        return;
    // As catalogExec: a database file that is not there is no statement error to show.
    if (result.error == DbError::Missing) {
        Log(QStringLiteral("No encontrado: ") + result.message);
        return;
    }
    // A full disk or a lock held by another program is said so, with the
    // folder or file, instead of SQLite's bare words.
    if (const QString trouble = storage_trouble::message(result); !trouble.isEmpty()) {
        Log(QStringLiteral("Error BDD ") + result.message);
        Mensaje(QStringLiteral("Error"), trouble, 3);
        return;
    }
    plat::ShowMessage(QStringLiteral("Error BDD ") + result.message);
}

bool TForm1::reportFailure(const DbResult& result, int form, const QString& key)
{
    if (result)
        return true;
    // What was lost and why, in one message.
    if (const QString trouble = storage_trouble::message(result); !trouble.isEmpty()) {
        Log(QStringLiteral("Error BDD ") + result.message);
        Mensaje(QStringLiteral("Error"), Texto(form, key) + QStringLiteral("\n\n") + trouble, 3);
        return false;
    }
    showDatabaseError(result);
    Mensaje(QStringLiteral("Error"), Texto(form, key), 3);
    return false;
}

void TForm1::reportDatabaseError() { Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3); }

void TForm1::stopIndexing()
{
    if (!Indexador.running() && !Timer1.isActive())
        return;
    Timer1.stop();
    Indexador.stop();
    ui->ProgressBar1->setVisible(false);
    ui->StatusBar1->setVisible(false);
    ui->Label6->setVisible(false);
    setFolderPickersEnabled(true);
    carpeta().setHeld(false);
}

bool TForm1::recreateCatalog()
{
    // After the close (a question of the close was still open when the run
    // ended) no catalogue is made again.
    if (closed_)
        return false;
    if (ProcesosImagen::GetWinTemp().isEmpty()) {
        reportDatabaseError();
        return false;
    }
    QString path = catalogPath();
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        reportDatabaseError();
        // Rows of the old folder must not mix with the new ones: take a fresh file.
        Nombre_BDD_Trabajo = ProcesosImagen::Dame_QXFileListRnd();
        if (temporales_)
            temporales_->own({Nombre_BDD_Trabajo});
        path = catalogPath();
        Log(QStringLiteral("QXFILELIST: ") + path);
    }

    const CatalogueService::Creation creation = catalogue().create(Version_Programa);
    if (!creation.file) {
        Log(QStringLiteral("Catálogo: ") + creation.file.message);
        reportDatabaseError();
        QFile::remove(path);
        return false;
    }
    // No room for it (or held elsewhere): told once, and no indexing into a
    // catalogue without its tables.
    if (!creation.failedStatements.empty() && creation.failedStatements.back().cause != DbCause::Other) {
        showDatabaseError(creation.failedStatements.back());
        QFile::remove(path);
        return false;
    }
    // A schema statement that failed is told; the others have run.
    for (const DbResult& failed : creation.failedStatements) {
        showDatabaseError(failed);
        reportDatabaseError();
    }
    return true;
}

void TForm1::bDirectoryListBox1Change()
{
    // A run of the previous folder ends here, before anything of the new one is written.
    stopIndexing();

    ui->ColorBox1->clear();
    ui->ComboBoxEx1->setEnabled(false);
    ui->Image19->setVisible(true);
    infoPanelToldUnreadable_ = false;

    gridLockUpdate();
    gridSetFolder(Directory());
    gridUnlockUpdate();
    gridClear();
    // Watched before it is listed, so that no file slips between the two;
    // what arrives during the indexing waits until it has ended.
    carpeta().setFolder(Directory());
    FileListBox1.setDirectory(Directory());

    if (Load_QXP) {
        Actualiza_ColorBox();
        Init_Conversion(false, false, QStringLiteral("NEGRO"));
        Load_QXP = false;
        ui->ComboBoxEx1->setEnabled(true);
    } else {
        if (QFileInfo::exists(catalogPath()))
            Guardar_Proyecto(0);
        setWindowTitle(Titulo_Ventana);
        Path_Proyecto.clear();
        if (recreateCatalog() && FileListBox1.count() > 0)
            startIndexing();
    }

    ui->ColorBox1->setCurrentIndex(8);
    updateStatusCounts();
    ui->Label10->setText(QString());
    ui->Image19->setVisible(false);
    gridSetFocus();
    // Never left out without a word; said once the window is on screen (the
    // start-up opens its folder before it is painted), unless another folder
    // came first.
    if (const QList<QByteArray> ilegibles = FileListBox1.unreadable(); !ilegibles.isEmpty()) {
        const QString carpeta = Directory();
        QMetaObject::invokeMethod(
            this,
            [this, ilegibles, carpeta] {
                if (!closed_ && Directory() == carpeta)
                    Avisa_Nombres_Ilegibles(ilegibles);
            },
            Qt::QueuedConnection);
    }
}

void TForm1::startIndexing()
{
    Indexador.start(catalogPath(), Directory(), FileListBox1.items());
    carpeta().setHeld(true);
    ui->Label6->setVisible(true);
    ui->ProgressBar1->setMaximum(Indexador.total());
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->setVisible(true);
    ui->StatusBar1->setVisible(true);
    setFolderPickersEnabled(false);
    Timer1.start();
}

void TForm1::JvThreadTimer1Timer()
{
    // A failure message runs a nested event loop; no tick may start inside it.
    if (inIndexingTick_ || !Indexador.running())
        return;
    QScopedValueRollback<bool> guard(inIndexingTick_, true);
    setFolderPickersEnabled(false);

    QElapsedTimer slice;
    slice.start();
    while (!Indexador.allHandled()) {
        if (!Indexador.handleNext())
            return; // stopped by a folder change while a failure was shown
        if (slice.elapsed() >= kIndexingSliceMs)
            break;
    }
    ui->ProgressBar1->setValue(Indexador.i_timer1);
    ui->StatusBar1->showMessage(QStringLiteral("Process Run: ") + secondsText(Indexador.elapsedSeconds()) + QStringLiteral(" sec"));
    if (Indexador.allHandled())
        finishIndexing();
}

void TForm1::finishIndexing()
{
    Timer1.stop();
    ui->ProgressBar1->setVisible(false);
    ui->StatusBar1->setVisible(false);
    ui->Label6->setVisible(false);
    if (!Indexador.finish()) {
        carpeta().setHeld(false);
        return;
    }
    ui->StatusBar1->showMessage(QStringLiteral("Process End: ") + secondsText(Indexador.elapsedSeconds()) + QStringLiteral(" sec"));

    Actualiza_ColorBox();
    Init_Conversion(false, false, QStringLiteral("NEGRO"));
    ui->ColorBox1->setCurrentIndex(8);

    ui->ComboBoxEx1->setEnabled(true);
    setFolderPickersEnabled(true);
    // Changes made on disk during the indexing reach the catalogue now.
    carpeta().setHeld(false);
}

void TForm1::updateStatusCounts()
{
    ui->Label9->setText(QString::number(gridImageCount()) + QStringLiteral(" total "));
    updateSelectedLabel();
}

void TForm1::updateSelectedLabel()
{
    ui->Label8->setText(QString::number(gridSelectedCount()) + QStringLiteral(" selec. "));
}
