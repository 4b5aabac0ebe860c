#include "mainwindow/update/IndyPHP_Control.h"

#include "mainwindow/update/ServidorActualizaciones.h"

#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>

namespace {

constexpr int kTiempoLimitePorDefecto = 10000;
// A version number is a few bytes; a larger reply is not one.
constexpr qint64 kRespuestaMaxima = 4096;

int& tiempoLimite()
{
    static int ms = kTiempoLimitePorDefecto;
    return ms;
}

} // namespace

PostServidor::PostServidor(const QUrl& url, const QList<Campo>& campos, int valorFallo, QObject* parent)
    : QObject(parent)
    , valorFallo_(valorFallo)
{
    limite_.setSingleShot(true);
    connect(&limite_, &QTimer::timeout, this, [this] { finish(valorFallo_); });
    if (!url.isValid()) {
        // Answered from the event loop, as a real exchange would be.
        QTimer::singleShot(0, this, [this] { finish(valorFallo_); });
        return;
    }

    // A client of its own for every call: nothing (cookies above all) is kept between calls.
    red_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(IndyPHP_Control::kAgentePost));
    request.setTransferTimeout(IndyPHP_Control::TiempoLimite());

    auto* cuerpo = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const Campo& campo : campos) {
        QHttpPart parte;
        parte.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QByteArray("form-data; name=\"") + campo.nombre.toUtf8() + '"');
        parte.setBody(campo.valor.toUtf8());
        cuerpo->append(parte);
    }
    reply_ = red_->post(request, cuerpo);
    cuerpo->setParent(reply_);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (reply_ && reply_->bytesAvailable() > kRespuestaMaxima) {
            answered_ = true; // a long answer, but an answer
            finish(valorFallo_);
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &PostServidor::onReplyFinished);
    limite_.start(2 * IndyPHP_Control::TiempoLimite());
}

PostServidor::~PostServidor()
{
    done_ = true;
    if (reply_)
        reply_->abort();
}

bool PostServidor::stop()
{
    if (done_)
        return false;
    done_ = true;
    limite_.stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    return true;
}

void PostServidor::cancel()
{
    if (stop())
        deleteLater();
}

void PostServidor::onReplyFinished()
{
    if (done_ || !reply_)
        return;
    const QVariant statusAttribute = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answered_ = statusAttribute.isValid();
    const int status = statusAttribute.toInt();
    if (reply_->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        finish(valorFallo_);
        return;
    }
    finish(IndyPHP_Control::Convierte_Respuesta(reply_->read(kRespuestaMaxima + 1), valorFallo_));
}

void PostServidor::finish(int value)
{
    if (stop())
        emit finished(value);
}

namespace IndyPHP_Control {
namespace {

PostServidor* envia(const QString& script, const QList<PostServidor::Campo>& campos, int fallo, QObject* contexto,
                    RespuestaAlcanzada hecho)
{
    auto* post = new PostServidor(ServidorActualizaciones::Script(script), campos, fallo, contexto);
    QObject::connect(post, &PostServidor::finished, post, [post, hecho = std::move(hecho)](int value) {
        post->deleteLater();
        if (hecho)
            hecho(value, post->answered());
    });
    return post;
}

RespuestaAlcanzada sinAlcance(Respuesta hecho)
{
    if (!hecho)
        return {};
    return [hecho = std::move(hecho)](int value, bool) { hecho(value); };
}

} // namespace

PostServidor* Get_QX64_Version(const QString& texto, QObject* contexto, Respuesta hecho)
{
    return Get_QX64_Version(texto, contexto, sinAlcance(std::move(hecho)));
}

PostServidor* Get_QX64_Version(const QString& texto, QObject* contexto, RespuestaAlcanzada hecho)
{
    return envia(QStringLiteral("QX64_Version.php"), {{QStringLiteral("email_cliente"), texto}}, kFalloVersion,
                 contexto, std::move(hecho));
}

PostServidor* Monitor_Beta(const QString& version, QObject* contexto, Respuesta hecho)
{
    return envia(QStringLiteral("QX64_Monitor_Beta.php"),
                 {{QStringLiteral("idcliente"), Identificador_Instalacion()}, {QStringLiteral("version"), version}},
                 kFalloMonitor, contexto, sinAlcance(std::move(hecho)));
}

int Convierte_Respuesta(const QByteArray& body, int fallo)
{
    const QByteArray text = body.trimmed();
    if (text.isEmpty())
        return fallo;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        const bool sign = i == 0 && (c == '-' || c == '+') && text.size() > 1;
        if (!sign && (c < '0' || c > '9'))
            return fallo;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallo;
}

QString Identificador_Instalacion()
{
    QByteArray identity = QSysInfo::machineUniqueId();
    if (identity.isEmpty())
        identity = QSysInfo::machineHostName().toUtf8();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("orvinta-idcliente-1:"));
    hash.addData(identity);
    return QString::fromLatin1(hash.result().toHex().left(32));
}

int TiempoLimite() { return tiempoLimite(); }

void SetTiempoLimite(int ms) { tiempoLimite() = ms > 0 ? ms : kTiempoLimitePorDefecto; }

} // namespace IndyPHP_Control
