#include "mainwindow/external/ProgramasExternos.h"

#include "platform/launcher.h"
#include "services/ProcesosImagen.h"

#include <QStandardPaths>

namespace ProgramasExternos {
namespace {

// xdg-open takes a path or an address as its only argument; without it the
// toolkit finds the desktop's handler by itself.
bool entregaAlEscritorio(const QString& argumento, const QUrl& url)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return plat::launcher().startDetached(xdgOpen, {argumento}, QString());
    return plat::launcher().openUrl(url);
}

} // namespace

QUrl Web(const QString& pagina) { return QUrl(QLatin1String(kWebOrvinta) + pagina); }

bool AbreConEscritorio(const QString& ruta)
{
    if (ruta.isEmpty())
        return false;
    return entregaAlEscritorio(ruta, QUrl::fromLocalFile(ruta));
}

bool AbreWeb(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return entregaAlEscritorio(url.toString(QUrl::FullyEncoded), url);
}

bool AbreConPhotoshop(const QString& foto)
{
    const QString photoshop = ProcesosImagen::GetPhotoshopPath();
    if (photoshop.isEmpty() || foto.isEmpty())
        return false;
    return plat::launcher().startDetached(photoshop, {foto}, QString());
}

} // namespace ProgramasExternos
