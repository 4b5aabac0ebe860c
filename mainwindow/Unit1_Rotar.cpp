// Turning the selected photos a quarter turn and saving them in place:
// JPEG losslessly wherever its size allows (else encoded again at its own
// quality, never trimmed), other pictures through a decode and a fresh save;
// RAW and PSD files, TIFFs a fresh save would lose part of, read-only files
// and JPEGs carrying data a turn would lose (a motion photo's video) are
// refused. The photos are turned one after another off the interface thread
// (GiroFotos), with a progress bar under the grid; every save replaces the
// file atomically and stays out of the grid's folder watching. The catalogue
// size and the thumbnail of each photo follow as it is done, in grid order,
// and one message at the end names the photos not turned, and why.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"
#include "services/StorageTrouble.h"
#include "ui_Unit1.h"

#include <QDir>
#include <QFileInfo>

void TForm1::setUpRotation()
{
    Giros = new GiroFotos(this);
    Giros->hecha = [this](const GiroFotos::Foto& foto) { giroHecho(foto); };
    Giros->progreso = [this](int hechas, int total) { progresoGiros(hechas, total); };
    Giros->propias = [this](const QStringList& paths) { return IgnorarCambiosPropios(paths); };
}

void TForm1::RotaralaIzquierda1Click() { Rota_Seleccionadas(-1); }

void TForm1::RotaralaDerecha1Click() { Rota_Seleccionadas(1); }

void TForm1::Rota_Seleccionadas(int quarterTurnsClockwise)
{
    QStringList paths;
    for (int index : gridSelectedSorted())
        paths.append(gridFileName(index));
    if (paths.isEmpty())
        return;
    Giros->anade(paths, quarterTurnsClockwise, false, [this](const QList<GiroFotos::Foto>& fotos) {
        QStringList refused;
        QStringList failed;
        for (const GiroFotos::Foto& foto : fotos) {
            if (foto.resultado == GiroFotos::Resultado::Girada || foto.repetida)
                continue;
            (foto.resultado == GiroFotos::Resultado::NoSeGira ? refused : failed).append(lineaGiro(foto));
        }
        if (!refused.isEmpty())
            Mensaje(QStringLiteral("Orvinta"),
                    Texto(0, QStringLiteral("MsgBoxRotar1")) + QStringLiteral("\n\n") + refused.join(QLatin1Char('\n')), 0);
        if (!failed.isEmpty())
            Mensaje(QStringLiteral("Error"),
                    Texto(0, QStringLiteral("MsgBoxRotar2")) + QStringLiteral("\n\n") + failed.join(QLatin1Char('\n')), 3);
    });
}

void TForm1::giroHecho(const GiroFotos::Foto& foto)
{
    if (foto.resultado != GiroFotos::Resultado::Girada) {
        if (!foto.repetida)
            Log(QStringLiteral("Girar ") + foto.path + QStringLiteral(": ") + foto.detalle);
        return;
    }
    // Same path, same marks; only the size changed. A photo of a folder no
    // longer on screen (the folder changed meanwhile) has no row to follow,
    // one a filter now hides no cell.
    if (QDir::cleanPath(QFileInfo(foto.path).absolutePath()) == QDir::cleanPath(Directory()))
        showDatabaseError(catalogue().setSize(foto.path));
    if (const int index = gridIndexOf(foto.path); index >= 0)
        gridUpdateImage(index);
}

QString TForm1::lineaGiro(const GiroFotos::Foto& foto) const
{
    using R = GiroFotos::Resultado;
    // A photo of the folder on screen goes by its name; one of a folder left
    // while it waited (the folder on screen may hold a photo of that name
    // too) by its whole path.
    const QFileInfo info(foto.path);
    const bool aqui = QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(Directory());
    const QString name = aqui ? info.fileName() : QDir::toNativeSeparators(info.absoluteFilePath());
    switch (foto.resultado) {
    case R::Girada:
    case R::NoSeGira: return name;
    case R::EnlaceFuera: return storage_trouble::linkElsewhere(foto.path);
    case R::SoloLectura: return Texto(0, QStringLiteral("MsgBoxRotarSoloLectura")).arg(name);
    case R::Ilegible: return Texto(0, QStringLiteral("MsgBoxRotarIlegible")).arg(name);
    case R::NoJpeg: return Texto(0, QStringLiteral("MsgBoxRotarNoJpeg")).arg(name);
    case R::DemasiadoGrande: return Texto(0, QStringLiteral("MsgBoxRotarDemasiadoGrande")).arg(name);
    case R::DatosFuera: return Texto(0, QStringLiteral("MsgBoxRotarDatosDetras")).arg(name);
    case R::PartesXmp: return Texto(0, QStringLiteral("MsgBoxRotarPartesXmp")).arg(name);
    case R::CmykBorde: return Texto(0, QStringLiteral("MsgBoxRotarCmyk")).arg(name);
    case R::Danada: return Texto(0, QStringLiteral("MsgBoxRotarDanada")).arg(name);
    case R::MetadatosPerdidos: return Texto(0, QStringLiteral("MsgBoxRotarMetadatos")).arg(name);
    case R::DiscoLleno: return storage_trouble::message(DbCause::Full, foto.path);
    case R::NoGuardada: return Texto(0, QStringLiteral("MsgBoxRotarNoGuardada")).arg(name);
    case R::CambiadaEntretanto: return Texto(0, QStringLiteral("MsgBoxRotarCambiada")).arg(name);
    case R::SinMemoria: return Texto(0, QStringLiteral("MsgBoxRotarMemoria")).arg(name);
    }
    return name;
}

void TForm1::progresoGiros(int hechas, int total)
{
    ui->ProgressBarGiro->setMaximum(std::max(total, 1));
    ui->ProgressBarGiro->setValue(std::min(hechas, std::max(total, 1)));
    ui->ProgressBarGiro->setVisible(total > 0);
}

bool TForm1::fotosEnGiro(const QStringList& paths)
{
    for (const QString& path : paths)
        if (Giros->incluye(path)) {
            Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBoxRotarEnCurso")), 0);
            return true;
        }
    return false;
}
