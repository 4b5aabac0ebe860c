#pragma once
// The installer download of the update window: one GET into a file of the
// program's private temporary folder. Only an address that is safe to run
// from (HTTPS, or this machine itself) is fetched, also after redirections;
// a reply that is not a complete 2xx body is never kept; the file appears
// under its name, executable, only once every byte announced has arrived.
// An installer larger than the room left in the folder is not fetched.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

class DescargaInstalador final : public QObject {
    Q_OBJECT
public:
    enum class Resultado {
        Completa,       // the file is in place and executable
        Cancelada,      // cancel() or the owner went away
        Rechazada,      // not a safe address (plain HTTP to another machine), or redirected to one
        ErrorHttp,      // the server answered with something else than 2xx
        ErrorRed,       // no connection, connection lost, time-out
        Incompleta,     // fewer (or more) bytes than the server announced
        ErrorEscritura, // the file could not be written
        SinEspacio,     // no room for it in the file's folder: its disk is full
    };
    Q_ENUM(Resultado)

    // The request headers of the update window's own client.
    static constexpr const char* kAgente = "Mozilla/3.0 (compatible; Indy Library)";
    static constexpr const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

    explicit DescargaInstalador(QObject* parent = nullptr);
    ~DescargaInstalador() override;

    // Starts the download of `url` into `fichero`. A refused address ends at
    // once (finished with Rechazada, from the event loop).
    void start(const QUrl& url, const QString& fichero);
    // Stops a running download; the partial file is removed.
    void cancel();
    bool running() const { return running_; }
    // What went wrong, for the debug log.
    QString detalle() const { return detalle_; }
    // The server's answer of an ErrorHttp: its status code (0 when there was
    // none) and reason ("Not Found").
    int codigoHttp() const { return codigoHttp_; }
    QString razonHttp() const { return razonHttp_; }
    // The address a Rechazada download would have gone to.
    QUrl direccionRechazada() const { return rechazada_; }

    // Longest silence of the server during a download; tests shorten it (0: default).
    static void SetTiempoLimite(int ms);

signals:
    // Total bytes announced; -1 when the server does not say.
    void workBegin(qint64 total);
    void work(qint64 recibidos, qint64 total);
    void finished(DescargaInstalador::Resultado resultado, const QString& fichero);

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void end(Resultado resultado, const QString& detalle);
    // Ends with SinEspacio when the folder has no room left for what is
    // still to come (the file as written so far stays until then); false
    // when there is room, and the failure is something else.
    bool endIfNoRoom(qint64 stillToWrite);

    QNetworkAccessManager* red_ = nullptr;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> file_;
    QString fichero_;
    qint64 total_ = -1;
    qint64 recibidos_ = 0;
    bool begun_ = false;
    bool running_ = false;
    QString detalle_;
    int codigoHttp_ = 0;
    QString razonHttp_;
    QUrl rechazada_;
};
