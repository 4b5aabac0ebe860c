// Files and folders dropped on the main window from a file manager: one
// project is opened, one GPX track goes to the GPX window, one folder is
// shown, and anything else is copied into the folder on screen, where the
// folder watching adds the copies to the catalogue.
#include "mainwindow/Unit1.h"

#include "mainwindow/CopiaSoltados.h"
#include "services/CommandNames.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace {

// Only files of this machine are taken: not pages or pictures from a browser.
bool soloFicherosLocales(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return false;
    for (const QUrl& url : mime->urls())
        if (!url.isLocalFile())
            return false;
    return true;
}

enum class Tipo { Fichero, Carpeta, Otro };

// What a path names now, links followed; Otro for anything else (a FIFO, a
// device, a dangling link, nothing).
Tipo tipoDe(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Tipo::Otro;
    if (S_ISREG(st.st_mode))
        return Tipo::Fichero;
    return S_ISDIR(st.st_mode) ? Tipo::Carpeta : Tipo::Otro;
}

QString extensionMayusculas(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

} // namespace

void TForm1::setUpDrops()
{
    setAcceptDrops(true);
    Soltados = new CopiaSoltados(this);
    Soltados->log = [this](const QString& line) { Log(line); };
    Soltados->existe = [this](const QString& target) {
        Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBox40")).arg(QFileInfo(target).fileName()), 0);
    };
    Soltados->falla = [this](const QString&) {
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox41")), 3);
    };
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag out of this program's own views (the grid's files) is not a drop of new files.
    if (!event->source() && soloFicherosLocales(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->source() && soloFicherosLocales(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (event->source() || !soloFicherosLocales(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    // The file manager waits until the drop is taken: the work follows at once, after it.
    QMetaObject::invokeMethod(this, [this, urls] { WMDropFiles(urls); }, Qt::QueuedConnection);
}

void TForm1::WMDropFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
        else
            Log(QStringLiteral("Soltado sin fichero local: ") + url.toString());
    }
    if (paths.isEmpty())
        return;

    if (paths.size() == 1) {
        const QString path = paths.first();
        Log(path);
        switch (tipoDe(path)) {
        case Tipo::Fichero:
            if (extensionMayusculas(path) == QLatin1String(".QXP")) {
                Abrir_Proyecto(false, path);
                return;
            }
            if (extensionMayusculas(path) == QLatin1String(".GPX")) {
                if (!Comandos.run(cmd::kGpxOpen, path))
                    Log(QStringLiteral("Sin ventana GPX para ") + path);
                return;
            }
            break; // copied
        case Tipo::Carpeta:
            SetDirectory(path);
            return;
        case Tipo::Otro:
            break; // its copy fails and says so
        }
    }

    // Copies go into the folder on screen: without one there is nowhere to put them.
    if (Directory().isEmpty()) {
        Mensaje(QStringLiteral("Info"), Texto(1, QStringLiteral("MsgBoxSoltarSinCarpeta")), 0);
        return;
    }
    Soltados->anade(paths, Directory(), paths.size() > 1);
}
