// Renaming the selected photo's file from the grid's pop-up menu. The photo
// keeps its row in the working catalogue (label, stars and place); the folder
// watching then finds the row already under the new name.
#include "mainwindow/Unit1.h"

#include "mainwindow/RenombrarFoto.h"
#include "platform/write_confinement.h"
#include "ui_Unit1.h"

#include <QFileInfo>

void TForm1::Renombrarimagenfsica1Click()
{
    const int index = gridSelectedIndex();
    if (index < 0)
        return;
    const QString foto = gridFileName(index);
    // A photo being turned, or waiting for it, keeps its name until the turn is done.
    if (fotosEnGiro({foto}))
        return;
    DialogoRenombrar dialogo(this);
    const std::optional<QString> nombre = dialogo.Pide(QFileInfo(foto).fileName());
    if (!nombre)
        return;

    const auto esFoto = [this](const QString& name) { return ui->ImageEnFolderMView1->matchesMask(name); };
    const auto error = [this](const QString& text) { Mensaje(QStringLiteral("Error"), text, 3); };
    switch (RenombrarFoto::Comprueba(foto, *nombre, esFoto)) {
    case RenombrarFoto::Problema::Ninguno:
        break;
    case RenombrarFoto::Problema::SinCambio:
        return;
    case RenombrarFoto::Problema::Vacio:
        return error(Texto(1, QStringLiteral("MsgBoxRenombrar1")));
    case RenombrarFoto::Problema::NoValido:
        return error(Texto(1, QStringLiteral("MsgBoxRenombrar2")));
    case RenombrarFoto::Problema::NoEsFoto:
        return error(Texto(1, QStringLiteral("MsgBoxRenombrar4")));
    case RenombrarFoto::Problema::Existe:
        return error(Texto(1, QStringLiteral("MsgBoxRenombrar3")));
    }

    const QString nueva = RenombrarFoto::RutaNueva(foto, *nombre);
    const QString sidecar = RenombrarFoto::Sidecar(foto);
    QString motivo;
    switch (plat::renameInPlace(foto, nueva, &motivo)) {
    case plat::RenameResult::Done:
        break;
    case plat::RenameResult::TargetExists:
        return error(Texto(1, QStringLiteral("MsgBoxRenombrar3")));
    case plat::RenameResult::Failed:
        Log(QStringLiteral("No se ha podido renombrar ") + foto + QStringLiteral(": ") + motivo);
        return error(Texto(1, QStringLiteral("MsgBoxRenombrar5")));
    }
    Log(QStringLiteral("Renombrada: ") + foto + QStringLiteral(" -> ") + nueva);
    // The grid shows the new name at once; nothing may look for the old file meanwhile.
    gridRenameImage(index, nueva);

    // A sidecar beside the photo follows its name; one already there under the new name is left alone.
    if (!sidecar.isEmpty()) {
        const QString sidecarNuevo = QFileInfo(nueva).path() + QLatin1Char('/') + QFileInfo(nueva).completeBaseName()
            + QLatin1Char('.') + QFileInfo(sidecar).suffix();
        if (plat::renameInPlace(sidecar, sidecarNuevo, &motivo) != plat::RenameResult::Done)
            Log(QStringLiteral("El fichero XMP no se ha renombrado: ") + sidecar + QStringLiteral(": ") + motivo);
    }

    if (reportFailure(catalogue().renamePhoto(foto, nueva), 5, QStringLiteral("MsgBox1")))
        Marca_Cambios_Sin_Guardar();
}

void TForm1::gridRenameImage(int index, const QString& newPath)
{
    ui->ImageEnFolderMView1->renameImage(index, newPath);
}
