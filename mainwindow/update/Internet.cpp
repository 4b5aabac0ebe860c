#include "mainwindow/update/Internet.h"

#include "mainwindow/update/IndyPHP_Control.h"
#include "services/ProcesosImagen.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace Internet {
namespace {

const QString kFallo = QStringLiteral("FALLO");
// Pages read here are small texts.
constexpr qint64 kLecturaMaxima = 1 << 20;

void lee(const QUrl& url, const QByteArray& agente, QObject* contexto, std::function<void(const QString&)> hecho)
{
    auto* red = new QNetworkAccessManager(contexto);
    auto terminada = std::make_shared<bool>(false);
    const auto termina = [red, terminada, hecho](const QString& text) {
        if (*terminada)
            return;
        *terminada = true;
        red->deleteLater();
        if (hecho)
            hecho(text);
    };
    if (!url.isValid()) {
        QTimer::singleShot(0, red, [termina] { termina(kFallo); });
        return;
    }
    QNetworkRequest request(url);
    if (!agente.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, agente);
    request.setTransferTimeout(IndyPHP_Control::TiempoLimite());
    QNetworkReply* reply = red->get(request);
    QTimer::singleShot(2 * IndyPHP_Control::TiempoLimite(), reply, [reply, termina] {
        reply->abort();
        termina(kFallo);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, termina] {
        if (reply->bytesAvailable() > kLecturaMaxima) {
            reply->abort();
            termina(kFallo);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, termina] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
            termina(kFallo);
        else
            termina(QString::fromUtf8(reply->readAll()));
    });
}

} // namespace

bool CheckeaConexion() { return ProcesosImagen::CheckeaConexion(); }

void urlToChar(const QUrl& url, QObject* contexto, std::function<void(const QString&)> hecho)
{
    lee(url, QByteArray(), contexto, std::move(hecho));
}

void Lee_CHANGELOG(const QUrl& url, QObject* contexto) { lee(url, QByteArray(kAgenteChangelog), contexto, {}); }

void Valida_Version(const QUrl& url, const QString& versionPrograma, QObject* contexto,
                    std::function<void(int version, bool mayor)> hecho)
{
    lee(url, QByteArray(), contexto, [versionPrograma, hecho](const QString& text) {
        const QString digits = text.trimmed();
        const int version = digits.size() <= 4 ? IndyPHP_Control::Convierte_Respuesta(digits.toLatin1(), 0) : 0;
        if (hecho)
            hecho(version, version > versionPrograma.toInt());
    });
}

} // namespace Internet
