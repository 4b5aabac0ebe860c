#include "mainwindow/update/DescargaInstalador.h"

#include "mainwindow/update/ServidorActualizaciones.h"
#include "platform/disk_space.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace {

constexpr int kTiempoLimitePorDefecto = 30000;

// A write that fails with less than this left in the folder (and no more
// than that to come) failed for want of room.
constexpr qint64 kMargenEspacio = 1024 * 1024;

int& tiempoLimite()
{
    static int ms = kTiempoLimitePorDefecto;
    return ms;
}

} // namespace

void DescargaInstalador::SetTiempoLimite(int ms) { tiempoLimite() = ms > 0 ? ms : kTiempoLimitePorDefecto; }

DescargaInstalador::DescargaInstalador(QObject* parent)
    : QObject(parent)
{
}

DescargaInstalador::~DescargaInstalador()
{
    running_ = false;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void DescargaInstalador::start(const QUrl& url, const QString& fichero)
{
    cancel();
    fichero_ = fichero;
    total_ = -1;
    recibidos_ = 0;
    begun_ = false;
    detalle_.clear();
    codigoHttp_ = 0;
    razonHttp_.clear();
    rechazada_.clear();
    running_ = true;
    if (!ServidorActualizaciones::OrigenSeguro(url)) {
        rechazada_ = url;
        QTimer::singleShot(0, this, [this, url] {
            end(Resultado::Rechazada, QStringLiteral("dirección no segura: ") + url.toDisplayString());
        });
        return;
    }

    if (!red_)
        red_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kAgente));
    request.setRawHeader("Accept", kAccept);
    request.setTransferTimeout(tiempoLimite());
    // Every redirection is looked at: none may lead away from a safe address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    reply_ = red_->get(request);
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (ServidorActualizaciones::OrigenSeguro(target)) {
            emit reply_->redirectAllowed();
        } else {
            rechazada_ = target;
            end(Resultado::Rechazada, QStringLiteral("redirección a una dirección no segura: ") + target.toDisplayString());
        }
    });
    connect(reply_, &QNetworkReply::metaDataChanged, this, &DescargaInstalador::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &DescargaInstalador::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &DescargaInstalador::onFinished);
}

void DescargaInstalador::cancel()
{
    if (running_)
        end(Resultado::Cancelada, QStringLiteral("cancelada"));
}

void DescargaInstalador::onMetaData()
{
    if (!running_ || !reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    if (code >= 300 && code < 400)
        return; // a redirection: the next reply's headers decide
    if (code < 200 || code > 299) {
        codigoHttp_ = code;
        razonHttp_ = QString::fromUtf8(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        end(Resultado::ErrorHttp, QStringLiteral("HTTP %1 %2").arg(code).arg(razonHttp_));
        return;
    }
    if (begun_)
        return;
    begun_ = true;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    total_ = length.isValid() ? length.toLongLong() : -1;
    // What cannot fit is not fetched at all.
    if (total_ > 0) {
        const std::optional<qint64> room = plat::availableBytes(QFileInfo(fichero_).absolutePath());
        if (room && *room < total_) {
            end(Resultado::SinEspacio, QStringLiteral("%1 bytes libres para %2").arg(*room).arg(total_));
            return;
        }
    }
    emit workBegin(total_);
}

bool DescargaInstalador::endIfNoRoom(qint64 stillToWrite)
{
    const std::optional<qint64> room = plat::availableBytes(QFileInfo(fichero_).absolutePath());
    if (!room || *room >= qMax(stillToWrite, kMargenEspacio))
        return false;
    end(Resultado::SinEspacio, QStringLiteral("%1 bytes libres").arg(*room));
    return true;
}

void DescargaInstalador::onReadyRead()
{
    if (!running_ || !reply_)
        return;
    onMetaData();
    if (!running_ || !begun_)
        return;
    if (!file_) {
        // Written beside its final name under a temporary one, never run half-written.
        file_ = std::make_unique<QSaveFile>(fichero_);
        if (!file_->open(QIODevice::WriteOnly)) {
            end(Resultado::ErrorEscritura, file_->errorString());
            return;
        }
    }
    const QByteArray chunk = reply_->readAll();
    recibidos_ += chunk.size();
    if (total_ >= 0 && recibidos_ > total_) {
        end(Resultado::Incompleta, QStringLiteral("más datos de los anunciados"));
        return;
    }
    if (file_->write(chunk) != chunk.size()) {
        if (!endIfNoRoom(total_ >= 0 ? total_ - recibidos_ + chunk.size() : 0))
            end(Resultado::ErrorEscritura, file_->errorString());
        return;
    }
    emit work(recibidos_, total_);
}

void DescargaInstalador::onFinished()
{
    if (!running_ || !reply_)
        return;
    if (reply_->error() != QNetworkReply::NoError) {
        onMetaData(); // an HTTP error status says more than the network error
        if (running_)
            end(Resultado::ErrorRed, reply_->errorString());
        return;
    }
    onReadyRead();
    if (!running_)
        return;
    if (!begun_) {
        end(Resultado::ErrorHttp, QStringLiteral("sin respuesta HTTP"));
        return;
    }
    if ((total_ >= 0 && recibidos_ != total_) || recibidos_ == 0) {
        end(Resultado::Incompleta, QStringLiteral("%1 de %2 bytes").arg(recibidos_).arg(total_));
        return;
    }
    if (!file_) {
        end(Resultado::ErrorEscritura, QStringLiteral("nada escrito"));
        return;
    }
    // The last buffered bytes go to the disk before the commit, which would
    // remove the file on failure and with it the sign of a full disk.
    if (!file_->flush() || !file_->commit()) {
        if (!endIfNoRoom(0))
            end(Resultado::ErrorEscritura, file_->errorString());
        return;
    }
    file_.reset();
    // Executable only now that it is whole; read and run by its owner alone.
    QFile::setPermissions(fichero_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    end(Resultado::Completa, QString());
}

void DescargaInstalador::end(Resultado resultado, const QString& detalle)
{
    if (!running_)
        return;
    running_ = false;
    detalle_ = detalle;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    file_.reset(); // an uncommitted file leaves nothing behind
    emit finished(resultado, fichero_);
}
