#pragma once
// The two small exchanges with the update server: the latest version number
// and the start-up notice. Each is one multipart form post with its own
// network client (no cookies carried from one call to the next), bounded in
// time, and never blocks the window: the answer comes back through a callback.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One form post whose whole reply is read as a decimal integer.
class PostServidor final : public QObject {
    Q_OBJECT
public:
    struct Campo {
        QString nombre;
        QString valor;
    };

    // The post starts at once; it belongs to `parent` and goes with it.
    PostServidor(const QUrl& url, const QList<Campo>& campos, int valorFallo, QObject* parent);
    ~PostServidor() override;

    // Ends the exchange; finished is not emitted any more and the post goes away.
    void cancel();
    bool running() const { return !done_; }
    // Whether the server answered at all (any HTTP status, whatever the
    // body); false for an exchange that failed before an answer: no network,
    // no server at the address, no answer in time.
    bool answered() const { return answered_; }

signals:
    // The server's integer, or the failure value. Emitted once, always from
    // the event loop (never inside the constructor).
    void finished(int value);

private:
    // Ends the exchange (the time limit, the reply); false when it had ended already.
    bool stop();
    void finish(int value);
    void onReplyFinished();

    QNetworkAccessManager* red_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer limite_;
    int valorFallo_;
    bool done_ = false;
    bool answered_ = false;
};

namespace IndyPHP_Control {

inline constexpr int kFalloVersion = 1;
inline constexpr int kFalloMonitor = 10;
inline constexpr const char* kAgentePost = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";
// The text the main window sends at start-up as "email_cliente".
inline constexpr const char* kTextoArranque = "NULL";

using Respuesta = std::function<void(int)>;
// The reply, and whether the server answered at all (PostServidor::answered).
using RespuestaAlcanzada = std::function<void(int, bool alcanzado)>;

// Posts "QX64_Version.php" with "email_cliente" = texto; `hecho` gets the latest
// version, or 1 on any failure. The post is a child of `contexto`: when that
// goes first, nothing is called.
PostServidor* Get_QX64_Version(const QString& texto, QObject* contexto, Respuesta hecho);
// The same, telling also whether the server could be reached.
PostServidor* Get_QX64_Version(const QString& texto, QObject* contexto, RespuestaAlcanzada hecho);
// Posts "QX64_Monitor_Beta.php" with "idcliente" (the installation) and
// "version"; `hecho` gets the reply, or 10 on any failure.
PostServidor* Monitor_Beta(const QString& version, QObject* contexto, Respuesta hecho);

// A whole reply body as a decimal integer; blanks and line breaks around it
// are allowed, anything else gives `fallo`.
int Convierte_Respuesta(const QByteArray& body, int fallo);
// An opaque identifier of this installation: a salted hash of the machine's
// identity, never the identity itself.
QString Identificador_Instalacion();

// Longest wait for a reply to progress; the whole exchange gets twice that.
int TiempoLimite();
// Tests shorten it; 0 restores the default.
void SetTiempoLimite(int ms);

} // namespace IndyPHP_Control
