#pragma once
// Turning photos a quarter turn and saving them in place, one photo after
// another off the interface thread, so that the window answers while a
// selection of large photos is turned. Requests queue: photos asked for
// while others turn are turned after them (twice when asked twice). Each
// photo is told to the window as it is done, in the order given, and each
// request once its last photo is done. A file reached under two names of one
// request (a link within the folder and its target) is turned once. Stopping
// drops the photos not started and waits for the one being turned: its file
// is then either the old one or the turned one, never half-written.
// A request may turn its photos in the folders it was asked in until it ends,
// whatever folder is shown meanwhile: the user asked for those turns. Each
// photo is held against the program's other writers while it is turned
// (platform/file_write_lock.h), so that a GPS or IPTC edit of it made
// meanwhile is kept, and the turn starts from it or it from the turn.
#include "platform/write_confinement.h"
#include "services/FolderService.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class GiroFotos : public QObject {
    Q_OBJECT
public:
    // What became of one photo.
    enum class Resultado {
        Girada,            // turned and saved
        NoSeGira,          // a kind a turn would lose part of: RAW, PSD, a TIFF of several pages or in CMYK
        EnlaceFuera,       // a link to a file in another folder
        SoloLectura,       // no write permission bit
        Ilegible,          // missing, a pipe or device, larger than any photo, or unreadable
        NoJpeg,            // not a JPEG, where only a JPEG is turned
        DemasiadoGrande,   // more pixels than a decode may hold
        DatosFuera,        // data besides its pictures that a turn would lose (a motion photo's video)
        PartesXmp,         // its XMP lists its parts by size
        CmykBorde,         // CMYK of a size no lossless turn keeps whole
        Danada,            // its picture cannot be decoded
        MetadatosPerdidos, // its metadata could not be carried into the turned picture
        DiscoLleno,        // no room on its disk for the turned photo
        NoGuardada,        // the turned photo could not be saved
        CambiadaEntretanto, // another program saved it while it was turned: that version stays
        SinMemoria,        // not enough memory to turn it
    };
    struct Foto {
        QString path;
        Resultado resultado = Resultado::Girada;
        // Another name of a file this request dealt with before: it shares
        // that outcome and was not turned again.
        bool repetida = false;
        QString detalle; // why, for the debug log (in the libraries' words)
    };
    // A request's photos, in the order given, once its last one is done.
    using Fin = std::function<void(const QList<Foto>&)>;

    explicit GiroFotos(QObject* parent = nullptr);
    ~GiroFotos() override;

    // Each photo as it is done (after its file is in place).
    std::function<void(const Foto&)> hecha;
    // Photos done and photos asked for, over all queued requests; (0, 0) once all are done.
    std::function<void(int hechas, int total)> progreso;
    // While it lives, the folder watching does not take these files' saves for outside changes.
    std::function<FolderService::OwnWrites(const QStringList&)> propias;
    // What is done to each photo, off the interface thread: gira, unless set
    // otherwise (tests). Whatever it throws is that photo's failure.
    std::function<Foto(const QString& path, int quarterTurnsClockwise, bool soloJpeg)> trabajo;

    // Turns `paths` by quarterTurnsClockwise quarter turns (negative:
    // anticlockwise) after the requests before it. With soloJpeg only JPEG
    // photos are turned (losslessly where their size allows).
    void anade(const QStringList& paths, int quarterTurnsClockwise, bool soloJpeg, Fin fin);
    // Photos waiting or being turned.
    bool ocupada() const { return enCurso_ || !peticiones_.empty(); }
    // Whether a photo waiting or being turned is this file, under this name or another.
    bool incluye(const QString& path) const;
    // Drops the photos not started (their requests end without a word) and
    // waits for the one being turned; it is told through `hecha`.
    void detiene();

    // What becomes of one photo: checked, turned and saved. Safe on any
    // thread; never throws (a failure of any kind is the photo's outcome).
    static Foto gira(const QString& path, int quarterTurnsClockwise, bool soloJpeg);

private:
    // A photo asked for: its name as given, that name made absolute and the
    // file behind it (links resolved), as they were when it was asked for.
    struct Pendiente {
        QString path;
        QString nombre;
        QString archivo;
    };
    struct Peticion {
        std::deque<Pendiente> fotos;
        int giros = 0;
        bool soloJpeg = false;
        Fin fin;
        QList<Foto> hechas;
        QHash<QString, Foto> porArchivo; // outcome by the file behind the name
        // The folders its photos were asked in, while they were the folder on screen.
        std::vector<plat::InPlaceFolderGrant> permisos;
    };
    void siguiente();
    void terminada();
    void entrega(Peticion& peticion, Foto foto, const QString& archivo);
    // The photo is neither waiting nor being turned any more.
    void olvida(const Pendiente& foto);

    std::deque<Peticion> peticiones_;
    QFutureWatcher<Foto> giro_;
    bool enCurso_ = false;
    bool dentro_ = false; // inside a call to the window: nothing starts meanwhile
    Pendiente fotoEnCurso_;  // the photo being turned
    QString archivoEnCurso_; // and the file behind it when its turn started
    std::unique_ptr<FolderService::OwnWrites> silencio_;
    int hechas_ = 0;
    int total_ = 0;
    // Names and files of the photos waiting or being turned, each with how
    // many times it is there: incluye looks a name up without walking the queue.
    QHash<QString, int> nombres_;
    QHash<QString, int> archivos_;
};
