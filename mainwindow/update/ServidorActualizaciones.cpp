#include "mainwindow/update/ServidorActualizaciones.h"

#include "services/ProcesosImagen.h"

#include <QHostAddress>

namespace ServidorActualizaciones {

QUrl Host()
{
    QString text = qEnvironmentVariable(kVariableEntorno);
    if (text.isEmpty())
        text = QLatin1String(kHostPorDefecto);
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // Addresses below are relative to a folder.
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl URL_Base_Servidor()
{
    const QUrl host = Host();
    return host.isValid() ? host.resolved(QUrl(QStringLiteral("qxphp/"))) : QUrl();
}

QUrl Script(const QString& name)
{
    const QUrl base = URL_Base_Servidor();
    return base.isValid() ? base.resolved(QUrl(name)) : QUrl();
}

QUrl URL_Base_Actualizador()
{
    const QUrl host = Host();
    return host.isValid() ? host.resolved(QUrl(QStringLiteral("Software/QX64/"))) : QUrl();
}

QString Nombre_Instalador(int version)
{
    return QStringLiteral("Setup_QX64_") + ProcesosImagen::Dame_Version_Formateada(QString::asprintf("%i", version))
        + QStringLiteral(".exe");
}

QUrl Direccion_Instalador(int version)
{
    const QUrl base = URL_Base_Actualizador();
    if (!base.isValid())
        return {};
    return base.resolved(QUrl(QString::number(version) + QLatin1Char('/') + Nombre_Instalador(version)));
}

bool EsLoopback(const QUrl& url)
{
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool OrigenSeguro(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && EsLoopback(url));
}

} // namespace ServidorActualizaciones
