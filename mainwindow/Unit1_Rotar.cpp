// Turning the selected photos a quarter turn and saving them in place:
// JPEG losslessly wherever its size allows (else encoded again at its own
// quality, never trimmed), other pictures through a decode and a fresh save;
// RAW and PSD files, TIFFs a fresh save would lose part of, read-only files
// and JPEGs carrying data a turn would lose (a motion photo's video) are
// refused. Every save replaces the file atomically and stays out of the
// grid's folder watching.
#include "mainwindow/Unit1.h"

#include "mainwindow/Overlays.h"
#include "mainwindow/PhotoBadges.h"
#include "platform/atomic_file.h"
#include "platform/folder_watcher.h"
#include "platform/jpeg_lossless.h"
#include "platform/metadata/copy.h"
#include "platform/metadata/tiff_rewrite_check.h"
#include "platform/staged_file.h"
#include "services/ProcesosImagen.h"
#include "services/StorageTrouble.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <optional>

namespace {

// Camera raw files and Photoshop documents cannot be written back by us; a
// TIFF with several pages, CMYK colours or the like would lose part of itself.
bool cannotBeTurned(const QString& path)
{
    const std::optional<overlays::Picture> badge = overlays::typeBadge(path);
    if (badge == overlays::Picture::Raw || badge == overlays::Picture::Psd)
        return true;
    return !plat::isJpegFile(path) && !meta::tiffSurvivesRewrite(path);
}

// Decodes the picture as shown (orientation applied), turns it and writes it
// back in its own format, with its metadata. Should the metadata not survive,
// the file is left as it was rather than saved without it.
bool turnByDecoding(const QString& path, int quarterTurnsClockwise, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return false;
    }
    image = image.transformed(QTransform().rotate(90.0 * quarterTurnsClockwise));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "tiff")
        writer.setCompression(1); // LZW: lossless and far smaller than raw strips
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    // The original's EXIF, IPTC, XMP and colour profile, marked upright (the
    // pixels now are) and with the new size.
    QByteArray encoded = buffer.data();
    meta::CopyOptions keep;
    keep.resetOrientation = true;
    keep.pixelSize = image.size();
    if (const meta::WriteResult kept = meta::copyMetadata(path, encoded, keep); !kept.ok()) {
        *error = kept.message;
        return false;
    }
    return plat::replaceFileAtomically(path, encoded, error);
}

} // namespace

void TForm1::RotaralaIzquierda1Click() { Rota_Seleccionadas(-1); }

void TForm1::RotaralaDerecha1Click() { Rota_Seleccionadas(1); }

void TForm1::Rota_Seleccionadas(int quarterTurnsClockwise)
{
    const QList<int> selected = gridSelectedSorted();
    if (selected.isEmpty())
        return;

    QStringList refused;
    QStringList failed;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int index : selected) {
        QString line;
        switch (turnGridPhoto(index, quarterTurnsClockwise, &line)) {
        case TurnResult::Turned: break;
        case TurnResult::Refused: refused.append(line); break;
        case TurnResult::Failed: failed.append(line); break;
        }
    }
    QApplication::restoreOverrideCursor();

    if (!refused.isEmpty())
        Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("MsgBoxRotar1")) + QStringLiteral("\n\n") + refused.join(QLatin1Char('\n')), 0);
    if (!failed.isEmpty())
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBoxRotar2")) + QStringLiteral("\n\n") + failed.join(QLatin1Char('\n')), 3);
}

TForm1::TurnResult TForm1::turnGridPhoto(int index, int quarterTurnsClockwise, QString* line)
{
    const QString path = gridFileName(index);
    const QString name = QFileInfo(path).fileName();
    if (cannotBeTurned(path)) {
        *line = name;
        return TurnResult::Refused;
    }
    // A link to a photo in another folder is left before any work: the
    // turn would be refused when saved.
    if (const QString why = plat::linkLeavingFolder(path); !why.isEmpty()) {
        Log(QStringLiteral("Girar ") + path + QStringLiteral(": ") + why);
        *line = storage_trouble::linkElsewhere(path);
        return TurnResult::Failed;
    }
    // A photo marked read-only stays as it is, also for root (who could write it).
    if (QFileInfo::exists(path) && !plat::writePermitted(path)) {
        Log(QStringLiteral("Girar ") + path + QStringLiteral(": read-only"));
        *line = name + QStringLiteral(" (read-only)");
        return TurnResult::Failed;
    }
    QString error;
    plat::JpegTurnFailure failure = plat::JpegTurnFailure::None;
    bool turned;
    {
        // Our own save is no outside change: the watching must not report it.
        const EscrituraPropia quiet = IgnorarCambiosPropios({path});
        turned = plat::isJpegFile(path) ? plat::rotateJpegLossless(path, quarterTurnsClockwise, &error, &failure)
                                        : turnByDecoding(path, quarterTurnsClockwise, &error);
    }
    if (!turned) {
        Log(QStringLiteral("Girar ") + path + QStringLiteral(": ") + error);
        // Data of the photographer's a turn would lose: told in the user's language.
        if (failure == plat::JpegTurnFailure::OutsidePictures)
            *line = Texto(0, QStringLiteral("MsgBoxRotarDatosDetras")).arg(name);
        else if (failure == plat::JpegTurnFailure::PartsListedBySize)
            *line = Texto(0, QStringLiteral("MsgBoxRotarPartesXmp")).arg(name);
        else
            *line = error.isEmpty() ? name : name + QStringLiteral(" (") + error + QLatin1Char(')');
        return TurnResult::Failed;
    }
    // Same path, same marks; only the size changed.
    showDatabaseError(catalogue().setSize(path));
    gridUpdateImage(index);
    return TurnResult::Turned;
}
