#include "qxcam/CaptureProblems.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace problemas {

Reason reasonOf(const FolderState& folder, std::uint64_t shotSize, cam::Error error)
{
    if (error != cam::kErrStreamFailure)
        return Reason::CameraFailed;
    if (!folder.exists)
        return Reason::FolderMissing;
    if (!folder.writable)
        return Reason::FolderNotWritable;
    if (folder.bytesAvailable >= 0 && std::uint64_t(folder.bytesAvailable) < shotSize)
        return Reason::DiskFull;
    return Reason::WriteFailed;
}

Reason reasonFor(const QString& path, std::uint64_t shotSize, cam::Error error)
{
    if (path.isEmpty())
        return Reason::CameraFailed;
    const QFileInfo dir(QFileInfo(path).absolutePath());
    FolderState state;
    state.exists = dir.isDir();
    state.writable = state.exists && dir.isWritable();
    if (state.exists) {
        const QStorageInfo storage(dir.absoluteFilePath());
        if (storage.isValid())
            state.bytesAvailable = storage.bytesAvailable();
    }
    return reasonOf(state, shotSize, error);
}

QString shotNotSaved(const QString& name, Reason reason, bool computerOnly)
{
    QString why;
    switch (reason) {
    case Reason::FolderMissing: why = QStringLiteral("la carpeta de captura no existe"); break;
    case Reason::FolderNotWritable: why = QStringLiteral("no se puede escribir en la carpeta de captura"); break;
    case Reason::DiskFull: why = QStringLiteral("el disco está lleno"); break;
    case Reason::WriteFailed: why = QStringLiteral("no se ha podido escribir el fichero"); break;
    case Reason::CameraFailed: why = QStringLiteral("la cámara no ha terminado de enviarla"); break;
    }
    QString text = name.isEmpty() ? QStringLiteral("No se ha podido descargar una foto de la cámara: %1.").arg(why)
                                  : QStringLiteral("No se ha podido guardar la foto %1: %2.").arg(name, why);
    text += computerOnly ? QStringLiteral(" La cámara todavía la conserva: no la apague.")
                         : QStringLiteral(" La foto sigue en la tarjeta de la cámara.");
    return text;
}

} // namespace problemas
