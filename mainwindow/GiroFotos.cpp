#include "mainwindow/GiroFotos.h"

#include "mainwindow/Overlays.h"
#include "platform/atomic_file.h"
#include "platform/disk_space.h"
#include "platform/file_write_lock.h"
#include "platform/jpeg_lossless.h"
#include "platform/metadata/copy.h"
#include "platform/metadata/tiff_rewrite_check.h"
#include "platform/regular_file.h"
#include "platform/staged_file.h"
#include "platform/thread_pools.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace {

using Resultado = GiroFotos::Resultado;

GiroFotos::Foto resultado(const QString& path, Resultado r, const QString& detalle = {})
{
    GiroFotos::Foto foto;
    foto.path = path;
    foto.resultado = r;
    foto.detalle = detalle;
    return foto;
}

// A save that failed on a disk with no room left for the new content.
Resultado saveFailure(const QString& path, qint64 bytes)
{
    const std::optional<qint64> room = plat::availableBytes(QFileInfo(path).absolutePath());
    return room && *room < bytes + 64 * 1024 ? Resultado::DiscoLleno : Resultado::NoGuardada;
}

Resultado fromJpegFailure(plat::JpegTurnFailure failure)
{
    switch (failure) {
    case plat::JpegTurnFailure::None: return Resultado::Girada;
    case plat::JpegTurnFailure::Unreadable: return Resultado::Ilegible;
    case plat::JpegTurnFailure::NotJpeg:
    case plat::JpegTurnFailure::Damaged: return Resultado::Danada;
    case plat::JpegTurnFailure::TooLarge: return Resultado::DemasiadoGrande;
    case plat::JpegTurnFailure::OutsidePictures: return Resultado::DatosFuera;
    case plat::JpegTurnFailure::PartsListedBySize: return Resultado::PartesXmp;
    case plat::JpegTurnFailure::CmykOddSize: return Resultado::CmykBorde;
    case plat::JpegTurnFailure::DiskFull: return Resultado::DiscoLleno;
    case plat::JpegTurnFailure::NotSaved: return Resultado::NoGuardada;
    case plat::JpegTurnFailure::ChangedMeanwhile: return Resultado::CambiadaEntretanto;
    }
    return Resultado::NoGuardada;
}

// Decodes the picture as shown (orientation applied), turns it and writes it
// back in its own format, with its metadata. Should the metadata not survive,
// the file is left as it was rather than saved without it.
GiroFotos::Foto turnByDecoding(const QString& path, int quarterTurnsClockwise)
{
    plat::FileReadFailure unread = plat::FileReadFailure::None;
    const std::unique_ptr<QFile> file = plat::openRegularQFile(path, &unread);
    if (!file)
        return resultado(path, Resultado::Ilegible, QStringLiteral("cannot be opened as a regular file"));
    // The version decoded is the only one the turned picture may replace.
    const plat::FileIdentity leida = plat::identityOfOpenFile(int(file->handle()));
    if (!leida.valid())
        return resultado(path, Resultado::Ilegible, QStringLiteral("cannot be looked at"));
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return resultado(path, Resultado::Danada, reader.errorString());
    image = image.transformed(QTransform().rotate(90.0 * quarterTurnsClockwise));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "tiff")
        writer.setCompression(1); // LZW: lossless and far smaller than raw strips
    if (!writer.write(image))
        return resultado(path, Resultado::Danada, writer.errorString());
    // The original's EXIF, IPTC, XMP and colour profile, marked upright (the
    // pixels now are) and with the new size.
    QByteArray encoded = buffer.data();
    meta::CopyOptions keep;
    keep.resetOrientation = true;
    keep.pixelSize = image.size();
    if (const meta::WriteResult kept = meta::copyMetadata(path, encoded, keep); !kept.ok())
        return resultado(path, Resultado::MetadatosPerdidos, kept.message);
    QString error;
    bool cambiada = false;
    if (!plat::replaceFileAtomically(path, encoded, &error, {.unchangedSince = leida}, &cambiada))
        return resultado(path, cambiada ? Resultado::CambiadaEntretanto : saveFailure(path, encoded.size()), error);
    return resultado(path, Resultado::Girada);
}

GiroFotos::Foto turn(const QString& path, int quarterTurnsClockwise, bool soloJpeg)
{
    // Camera raw files and Photoshop documents cannot be written back by us.
    const std::optional<overlays::Picture> badge = overlays::typeBadge(path);
    if (badge == overlays::Picture::Raw || badge == overlays::Picture::Psd)
        return resultado(path, Resultado::NoSeGira);
    // A link to a photo in another folder is left before any work: the
    // turn would be refused when saved.
    if (const QString why = plat::linkLeavingFolder(path); !why.isEmpty())
        return resultado(path, Resultado::EnlaceFuera, why);
    // From here until the turned photo is in place, the program's other
    // writers of this photo (a GPS save, an IPTC edit) wait, and then start
    // from the turned photo; one that came first has its edit turned with it.
    const plat::FileWriteLock escribiendo(path);
    // What lies under the name is read only when it is a plain file: a pipe
    // would never answer, a device never end.
    const plat::FileBytes head = plat::readRegularFileHead(path, 3);
    if (!head.ok())
        return resultado(path, Resultado::Ilegible, QStringLiteral("not a readable regular file"));
    // A photo marked read-only stays as it is, also for root (who could write it).
    if (!plat::writePermitted(path))
        return resultado(path, Resultado::SoloLectura, QStringLiteral("read-only"));
    const bool jpeg = head.bytes.size() == 3 && uchar(head.bytes[0]) == 0xFF && uchar(head.bytes[1]) == 0xD8
                      && uchar(head.bytes[2]) == 0xFF;
    if (jpeg) {
        QString error;
        plat::JpegTurnFailure failure = plat::JpegTurnFailure::None;
        if (!plat::rotateJpegLossless(path, quarterTurnsClockwise, &error, &failure))
            return resultado(path, fromJpegFailure(failure), error);
        return resultado(path, Resultado::Girada);
    }
    if (soloJpeg)
        return resultado(path, Resultado::NoJpeg, QStringLiteral("not a JPEG file"));
    // A TIFF with several pages, CMYK colours or the like would lose part of itself.
    if (!meta::tiffSurvivesRewrite(path))
        return resultado(path, Resultado::NoSeGira);
    return turnByDecoding(path, quarterTurnsClockwise);
}

// Whatever a turn throws (no memory for a large picture's buffers, above
// all) is that photo's failure: the file is as it was, the others go on.
template <class Turn>
GiroFotos::Foto guarded(const QString& path, Turn&& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return resultado(path, Resultado::SinMemoria, QStringLiteral("not enough memory"));
    } catch (const std::exception& e) {
        return resultado(path, Resultado::NoGuardada, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return resultado(path, Resultado::NoGuardada, QStringLiteral("unexpected failure"));
    }
}

} // namespace

GiroFotos::Foto GiroFotos::gira(const QString& path, int quarterTurnsClockwise, bool soloJpeg)
{
    return guarded(path, [&] { return turn(path, quarterTurnsClockwise, soloJpeg); });
}

GiroFotos::GiroFotos(QObject* parent)
    : QObject(parent)
{
    connect(&giro_, &QFutureWatcherBase::finished, this, &GiroFotos::terminada);
}

GiroFotos::~GiroFotos()
{
    // The window is going: nothing more is told to it. The photo being
    // turned is finished under its request's grants.
    hecha = nullptr;
    progreso = nullptr;
    giro_.waitForFinished();
    peticiones_.clear();
}

void GiroFotos::anade(const QStringList& paths, int quarterTurnsClockwise, bool soloJpeg, Fin fin)
{
    Peticion peticion;
    peticion.giros = quarterTurnsClockwise;
    peticion.soloJpeg = soloJpeg;
    peticion.fin = std::move(fin);
    QSet<QString> carpetas;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        Pendiente foto{path, info.absoluteFilePath(), info.canonicalFilePath()};
        ++nombres_[foto.nombre];
        if (!foto.archivo.isEmpty())
            ++archivos_[foto.archivo];
        // The photos were asked for in the folder on screen: changing the
        // folder before their turn comes does not take their turn away.
        const QString carpeta = info.absolutePath();
        if (!carpetas.contains(carpeta)) {
            carpetas.insert(carpeta);
            if (plat::inPlaceRefusal(path).isEmpty())
                peticion.permisos.emplace_back(carpeta);
        }
        peticion.fotos.push_back(std::move(foto));
    }
    total_ += int(paths.size());
    peticiones_.push_back(std::move(peticion));
    if (progreso)
        progreso(hechas_, total_);
    siguiente();
}

bool GiroFotos::incluye(const QString& path) const
{
    const QFileInfo info(path);
    if (nombres_.contains(info.absoluteFilePath()))
        return true;
    const QString archivo = info.canonicalFilePath();
    return !archivo.isEmpty() && archivos_.contains(archivo);
}

void GiroFotos::olvida(const Pendiente& foto)
{
    const auto quita = [](QHash<QString, int>& veces, const QString& clave) {
        const auto it = veces.find(clave);
        if (it != veces.end() && --it.value() <= 0)
            veces.erase(it);
    };
    quita(nombres_, foto.nombre);
    if (!foto.archivo.isEmpty())
        quita(archivos_, foto.archivo);
}

void GiroFotos::siguiente()
{
    while (!enCurso_ && !dentro_ && !peticiones_.empty()) {
        Peticion& peticion = peticiones_.front();
        if (peticion.fotos.empty()) {
            // The request's last photo is done: told once, with all of them.
            Peticion terminadaPeticion = std::move(peticion);
            peticiones_.pop_front();
            if (peticiones_.empty()) {
                hechas_ = total_ = 0;
                if (progreso)
                    progreso(0, 0);
            }
            if (terminadaPeticion.fin) {
                const bool antes = std::exchange(dentro_, true);
                terminadaPeticion.fin(terminadaPeticion.hechas);
                dentro_ = antes;
            }
            continue;
        }
        const Pendiente pendiente = peticion.fotos.front();
        peticion.fotos.pop_front();
        const QString& path = pendiente.path;
        const QString archivo = QFileInfo(path).canonicalFilePath();
        if (!archivo.isEmpty() && peticion.porArchivo.contains(archivo)) {
            // Another name of a file dealt with already: turned once, not twice.
            Foto foto = peticion.porArchivo.value(archivo);
            foto.path = path;
            foto.repetida = true;
            olvida(pendiente);
            entrega(peticion, foto, archivo);
            continue;
        }
        enCurso_ = true;
        archivoEnCurso_ = archivo;
        fotoEnCurso_ = pendiente;
        // Our own save is no outside change: the watching must not report it,
        // under the photo's name nor under the name its link leads to.
        QStringList nombres{path};
        if (!archivo.isEmpty() && archivo != QFileInfo(path).absoluteFilePath())
            nombres.append(archivo);
        if (propias)
            silencio_ = std::make_unique<FolderService::OwnWrites>(propias(nombres));
        // Whatever the work throws is this photo's failure: nothing leaves the worker.
        const std::function<Foto(const QString&, int, bool)> work = trabajo ? trabajo : turn;
        giro_.setFuture(QtConcurrent::run(&plat::decodePool(),
                                          [work, path, giros = peticion.giros, solo = peticion.soloJpeg] {
                                              return guarded(path, [&] { return work(path, giros, solo); });
                                          }));
    }
}

void GiroFotos::terminada()
{
    if (!enCurso_)
        return; // told already (a stop waited for it)
    enCurso_ = false;
    const Foto foto = giro_.result();
    olvida(fotoEnCurso_);
    // The save is in place: whatever the watching queued of it is taken in and dropped.
    silencio_.reset();
    if (!peticiones_.empty())
        entrega(peticiones_.front(), foto, archivoEnCurso_);
    siguiente();
}

void GiroFotos::entrega(Peticion& peticion, Foto foto, const QString& archivo)
{
    if (!archivo.isEmpty() && !foto.repetida)
        peticion.porArchivo.insert(archivo, foto);
    peticion.hechas.append(foto);
    ++hechas_;
    const bool antes = std::exchange(dentro_, true);
    if (hecha)
        hecha(foto);
    if (progreso && total_ > 0)
        progreso(hechas_, total_);
    dentro_ = antes;
}

void GiroFotos::detiene()
{
    // The photos not started stay as they are; their requests end without a word.
    for (Peticion& peticion : peticiones_) {
        total_ -= int(peticion.fotos.size());
        for (const Pendiente& foto : peticion.fotos)
            olvida(foto);
        peticion.fotos.clear();
        peticion.fin = nullptr;
    }
    if (enCurso_) {
        giro_.waitForFinished();
        terminada();
    }
    peticiones_.clear();
    hechas_ = total_ = 0;
    if (progreso)
        progreso(0, 0);
}
