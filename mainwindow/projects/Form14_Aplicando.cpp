#include "mainwindow/projects/Form14_Aplicando.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "services/CataloguePathRewrite.h"
#include "services/CatalogueService.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/msgbox/ProgramMessage.h"
#include "ui_Form14_Aplicando.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QRandomGenerator>
#include <QScopedValueRollback>

#include <algorithm>

TForm14* Form14 = nullptr;

namespace {

// Each tick handles rows for about this long, so the window keeps painting.
constexpr qint64 kSliceMs = 8;

// A project made on Windows separates folders with "\\".
QString fileNameOf(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// A photo still where its row says stays there: only rows whose file is gone move.
bool stillThere(const QString& path) { return QDir::isAbsolutePath(path) && QFileInfo(path).isFile(); }

} // namespace

TForm14::TForm14(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm14>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // No close button: the window closes itself when its work is done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    for (QTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4})
        timer->setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TForm14::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TForm14::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, &TForm14::Timer3Timer);
    connect(&Timer4, &QTimer::timeout, this, &TForm14::Timer4Timer);
}

TForm14::~TForm14()
{
    Timer2.stop();
    Timer4.stop();
    descartaCopia();
}

void TForm14::muestraReubicacion(const QString& folder, const QString& project, int rows)
{
    ui->Label2->setText(folder);
    ui->Label3->setText(project);
    ui->ProgressBar1->setMaximum(rows);
    Timer4.start();
    plat::dialogs().execModal(this);
}

bool TForm14::Ocupado() const { return Timer4.isActive() || Timer2.isActive() || enPaso_ || preguntando_; }

bool TForm14::mensaje(const QString& title, const QString& text, int kind)
{
    QScopedValueRollback<bool> up(preguntando_, true);
    return showProgramMessage(this, title, text, kind);
}

void TForm14::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm14::closeEvent(QCloseEvent* event)
{
    if (Ocupado())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TForm14::reject()
{
    if (!Ocupado())
        QDialog::reject();
}

void TForm14::FormShow()
{
    ui->ProgressBar1->setMinimum(0);
    ui->ProgressBar1->setValue(0);
    ui->CheckListBox1->clear();
    Ficheros_Existentes = 0;
    Indice_Aplicar4 = 0;
    Indice_Aplicar2 = 0;
    setWindowTitle(SQLiteTraductor::SQLiteTraductor_GetText(14, QStringLiteral("Caption2")));
    lecturaFallida_ = !leeFilas();
    // Every row is walked, whatever its Id: the caller's count is only a hint.
    ui->ProgressBar1->setMaximum(int(filas_.size()));
}

bool TForm14::leeFilas()
{
    filas_.clear();
    std::vector<CatalogueRowPath> rows;
    const DbResult read = CatalogueService::readRowPaths(ui->Label3->text(), &rows);
    if (!read) {
        qWarning("Reubicación: %s", qUtf8Printable(read.message));
        return false;
    }
    for (CatalogueRowPath& row : rows) {
        // A row without a photo name has nothing to move (the opening drops it).
        if (fileNameOf(row.path).isEmpty())
            continue;
        const bool moves = !stillThere(row.path);
        filas_.push_back({row.id, std::move(row.path), moves});
    }
    return true;
}

QString TForm14::nuevaRuta(const QString& storedPath) const
{
    return ProcesosImagen::JoinPath(ui->Label2->text(), fileNameOf(storedPath));
}

void TForm14::Timer4Timer()
{
    if (enPaso_ || !isVisible())
        return;
    QScopedValueRollback<bool> inTick(enPaso_, true);
    if (lecturaFallida_) {
        Timer4.stop();
        mensaje(QStringLiteral("Error"), SQLiteTraductor::SQLiteTraductor_GetText(5, QStringLiteral("MsgBox1")), 3);
        cierra();
        return;
    }

    QElapsedTimer slice;
    slice.start();
    while (Indice_Aplicar4 < int(filas_.size())) {
        const Fila& fila = filas_[size_t(Indice_Aplicar4)];
        auto* line = new QListWidgetItem(fila.path, ui->CheckListBox1);
        const bool found = !fila.reubicar || QFileInfo(nuevaRuta(fila.path)).isFile();
        line->setCheckState(found ? Qt::PartiallyChecked : Qt::Checked);
        line->setFlags(line->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
        if (found)
            ++Ficheros_Existentes;
        ++Indice_Aplicar4;
        if (slice.elapsed() >= kSliceMs)
            break;
    }
    ui->ProgressBar1->setValue(Indice_Aplicar4);
    if (Indice_Aplicar4 < int(filas_.size()))
        return;

    Timer4.stop();
    Indice_Aplicar4 = 0;
    ui->ProgressBar1->setValue(0);
    if (Ficheros_Existentes == ui->CheckListBox1->count()
        || mensaje(QStringLiteral("Orvinta"), SQLiteTraductor::SQLiteTraductor_GetText(14, QStringLiteral("QuestionBox1")), 1))
        empiezaAplicar();
    else
        cierra();
}

void TForm14::empiezaAplicar()
{
    setWindowTitle(SQLiteTraductor::SQLiteTraductor_GetText(14, QStringLiteral("Caption")));
    // Paths go into the folder named, never into the program's working folder.
    if (!QDir::isAbsolutePath(ui->Label2->text())) {
        fallaAplicar(QStringLiteral("carpeta no absoluta: ") + ui->Label2->text());
        return;
    }
    const QString temp = ProcesosImagen::GetWinTemp();
    if (temp.isEmpty()) {
        fallaAplicar(QStringLiteral("sin carpeta temporal"));
        return;
    }
    rutaCopia_ = ProcesosImagen::JoinPath(
        temp, QStringLiteral("QXRelocate-") + QString::number(QRandomGenerator::global()->bounded(999999999)));
    QString error;
    if (!plat::copyFileAtomically(ui->Label3->text(), rutaCopia_, &error, {.ownDocument = true})) {
        fallaAplicar(error);
        return;
    }
    QFile::setPermissions(rutaCopia_, QFile::ReadOwner | QFile::WriteOwner);
    copia_ = std::make_unique<CataloguePathRewrite>(rutaCopia_);
    if (!copia_->ok()) {
        fallaAplicar(copia_->error());
        return;
    }
    Indice_Aplicar2 = 0;
    Timer2.start();
}

void TForm14::Timer2Timer()
{
    if (enPaso_ || !copia_)
        return;
    QScopedValueRollback<bool> inTick(enPaso_, true);
    QElapsedTimer slice;
    slice.start();
    while (Indice_Aplicar2 < int(filas_.size())) {
        const Fila& fila = filas_[size_t(Indice_Aplicar2)];
        // By Id: rows that share a path, or a new path equal to another row's
        // old one, are each rewritten once.
        if (fila.reubicar && !copia_->setPath(fila.id, nuevaRuta(fila.path))) {
            fallaAplicar(copia_->error());
            return;
        }
        ++Indice_Aplicar2;
        if (slice.elapsed() >= kSliceMs)
            break;
    }
    ui->ProgressBar1->setValue(Indice_Aplicar2);
    if (Indice_Aplicar2 >= int(filas_.size()))
        terminaAplicar();
}

void TForm14::terminaAplicar()
{
    Timer2.stop();
    if (!copia_->commit()) {
        fallaAplicar(copia_->error());
        return;
    }
    copia_.reset();
    // The project file is replaced whole, never left half-rewritten.
    QString error;
    if (!plat::copyFileAtomically(rutaCopia_, ui->Label3->text(), &error, {.ownDocument = true})) {
        fallaAplicar(error);
        return;
    }
    descartaCopia();
    Indice_Aplicar2 = 0;
    ui->ProgressBar1->setValue(0);
    cierra();
}

void TForm14::fallaAplicar(QString why)
{
    Timer2.stop();
    descartaCopia();
    qWarning("Reubicación: %s", qUtf8Printable(why));
    mensaje(QStringLiteral("Error"), SQLiteTraductor::SQLiteTraductor_GetText(14, QStringLiteral("MsgBox1")), 3);
    Indice_Aplicar2 = 0;
    ui->ProgressBar1->setValue(0);
    cierra();
}

void TForm14::descartaCopia()
{
    copia_.reset(); // an open transaction is rolled back
    if (!rutaCopia_.isEmpty()) {
        QFile::remove(rutaCopia_);
        QFile::remove(rutaCopia_ + QStringLiteral("-journal"));
        rutaCopia_.clear();
    }
}

void TForm14::cierra()
{
    Timer4.stop();
    Timer2.stop();
    Indice_Aplicar4 = 0;
    Indice_Aplicar2 = 0;
    done(QDialog::Accepted);
}
