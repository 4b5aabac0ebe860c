#include "mainwindow/update/Form15b_Actualizador.h"

#include "mainwindow/Unit1.h"
#include "mainwindow/update/IndyPHP_Control.h"
#include "mainwindow/update/Internet.h"
#include "mainwindow/update/ServidorActualizaciones.h"
#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/msgbox/ProgramMessage.h"
#include "ui_Form15b_Actualizador.h"

#include <QDir>
#include <QFileInfo>

TForm15* Form15 = nullptr;

TForm15::TForm15(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm15>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm15::Button1Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm15::Button4Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm15::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm15::Button2Click);
    connect(&IdHTTP1, &DescargaInstalador::workBegin, this, &TForm15::IdHTTP1WorkBegin);
    connect(&IdHTTP1, &DescargaInstalador::work, this, &TForm15::IdHTTP1Work);
    connect(&IdHTTP1, &DescargaInstalador::finished, this, &TForm15::IdHTTP1WorkEnd);
}

TForm15::~TForm15() = default;

QString TForm15::versionPrograma()
{
    return Form1 ? Form1->Version_Programa : QLatin1String(TForm1::kVersionPrograma);
}

void TForm15::log(const QString& line)
{
    if (Form1)
        Form1->Log(line);
}

TForm15::Estado TForm15::estado() const
{
    if (ui->Panel1->isVisibleTo(this))
        return Estado::Nueva;
    if (ui->Panel2->isVisibleTo(this))
        return Estado::AlDia;
    if (ui->Panel3->isVisibleTo(this))
        return Estado::SinConexion;
    return Estado::Comprobando;
}

int TForm15::Mostrar()
{
    FormShow();
    return plat::dialogs().execModal(this);
}

void TForm15::muestraPanel(QFrame* panel)
{
    for (QFrame* each : {ui->Panel1, ui->Panel2, ui->Panel3})
        each->setVisible(each == panel);
    ui->Label10->setVisible(panel == nullptr);
}

void TForm15::FormShow()
{
    ui->GroupBox1->hide();
    ui->Button1->setEnabled(true);
    if (consulta_)
        consulta_->cancel();
    if (!Internet::CheckeaConexion()) {
        muestraPanel(ui->Panel3);
        return;
    }
    // The answer takes a moment; the window says so instead of standing still.
    ui->Label10->setText(SQLiteTraductor::SQLiteTraductor_GetText(15, "Label10"));
    muestraPanel(nullptr);
    consulta_ = IndyPHP_Control::Get_QX64_Version(QLatin1String(kTextoActualizador), this,
                                                  [this](int version, bool alcanzado) { onVersion(version, alcanzado); });
}

void TForm15::onVersion(int version, bool alcanzado)
{
    // A query that failed (no network, nothing at the server's address, no
    // answer in time, an HTTP error, or a reply that is no version) tells
    // nothing of the program's version: that is no connection, never "up to
    // date".
    if (!alcanzado || version == IndyPHP_Control::kFalloVersion) {
        log(alcanzado ? QStringLiteral("Buscar actualizaciones: el servidor no ha dado una versión")
                      : QStringLiteral("Buscar actualizaciones: el servidor no responde"));
        muestraPanel(ui->Panel3);
        ui->Button3->setFocus();
        return;
    }
    if (version > versionPrograma().toInt()) {
        ui->Label5->setText(ProcesosImagen::Dame_Version_Formateada(versionPrograma()));
        ui->Label7->setText(ProcesosImagen::Dame_Version_Formateada(QString::asprintf("%i", version)));
        ui->Label9->setText(QString::asprintf("%i", version));
        muestraPanel(ui->Panel1);
        ui->Button1->setFocus();
    } else {
        muestraPanel(ui->Panel2);
        ui->Button2->setFocus();
    }
}

void TForm15::Button1Click()
{
    ui->Button1->setEnabled(false);
    ui->GroupBox1->show();
    ui->ProgressBar1->setRange(0, kPasosProgreso);
    ui->ProgressBar1->setValue(0);
    const int version = ui->Label9->text().toInt();
    const QString fichero = ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(),
                                                     ServidorActualizaciones::Nombre_Instalador(version));
    const QUrl direccion = ServidorActualizaciones::Direccion_Instalador(version);
    log(QStringLiteral("Descargando ") + direccion.toDisplayString() + QStringLiteral(" en ") + fichero);
    IdHTTP1.start(direccion, fichero);
}

void TForm15::IdHTTP1WorkBegin(qint64 total)
{
    // Any size fits the bar's steps; an unknown size shows the bar busy.
    if (total > 0)
        ui->ProgressBar1->setRange(0, kPasosProgreso);
    else
        ui->ProgressBar1->setRange(0, 0);
    ui->ProgressBar1->setValue(0);
}

void TForm15::IdHTTP1Work(qint64 recibidos, qint64 total)
{
    if (total > 0)
        ui->ProgressBar1->setValue(int(qBound(qint64(0), recibidos * kPasosProgreso / total, qint64(kPasosProgreso))));
}

void TForm15::IdHTTP1WorkEnd(DescargaInstalador::Resultado resultado, const QString& fichero)
{
    using R = DescargaInstalador::Resultado;
    if (resultado == R::Cancelada)
        return;
    if (resultado != R::Completa) {
        // Nothing was kept or run; the user may try again.
        log(QStringLiteral("Descarga de la actualización fallida: ") + IdHTTP1.detalle());
        ui->GroupBox1->hide();
        ui->Button1->setEnabled(true);
        showProgramMessage(this, QStringLiteral("Error"), mensajeDescargaFallida(resultado, fichero), 3);
        return;
    }
    ui->ProgressBar1->setRange(0, kPasosProgreso);
    ui->ProgressBar1->setValue(kPasosProgreso);
    log(QStringLiteral("Ejecutando ") + fichero);
    if (!ProcesosImagen::EjecutaApp(fichero, {}, false))
        showProgramMessage(this, QStringLiteral("Error"), SQLiteTraductor::SQLiteTraductor_GetText(15, "MsgBox1"), 3);
    // The installer replaces the program: the main window closes whether it started or not.
    accept();
    if (Form1)
        Form1->close();
}

QString TForm15::mensajeDescargaFallida(DescargaInstalador::Resultado resultado, const QString& fichero) const
{
    using R = DescargaInstalador::Resultado;
    using SQLiteTraductor::SQLiteTraductor_GetText;
    const QString carpeta = QDir::toNativeSeparators(QFileInfo(fichero).absolutePath());
    // Only a failure of the connection itself asks to check it.
    switch (resultado) {
    case R::ErrorHttp:
        if (IdHTTP1.codigoHttp() == 0)
            break;
        return SQLiteTraductor_GetText(15, QStringLiteral("MsgBoxHttp"))
            .arg((QString::number(IdHTTP1.codigoHttp()) + QLatin1Char(' ') + IdHTTP1.razonHttp()).trimmed());
    case R::SinEspacio:
        return SQLiteTraductor_GetText(15, QStringLiteral("MsgBoxSinEspacio")).arg(carpeta);
    case R::ErrorEscritura:
        return SQLiteTraductor_GetText(15, QStringLiteral("MsgBoxEscritura")).arg(carpeta, IdHTTP1.detalle());
    case R::Rechazada:
        return SQLiteTraductor_GetText(15, QStringLiteral("MsgBoxRechazada"))
            .arg(IdHTTP1.direccionRechazada().toDisplayString());
    case R::Completa:
    case R::Cancelada:
    case R::ErrorRed:
    case R::Incompleta:
        break;
    }
    return SQLiteTraductor_GetText(15, QStringLiteral("MsgBox2"));
}

void TForm15::Button4Click()
{
    IdHTTP1.cancel();
    reject();
}

void TForm15::Button2Click() { accept(); }

void TForm15::done(int result)
{
    if (consulta_)
        consulta_->cancel();
    IdHTTP1.cancel();
    QDialog::done(result);
}
