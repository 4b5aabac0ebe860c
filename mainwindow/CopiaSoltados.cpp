#include "mainwindow/CopiaSoltados.h"

#include "platform/thread_pools.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

namespace {

// Anything under that name, a dangling link included.
bool nombreOcupado(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

CopiaSoltados::CopiaSoltados(QObject* parent)
    : QObject(parent)
{
    connect(&copia_, &QFutureWatcherBase::finished, this, &CopiaSoltados::terminada);
}

CopiaSoltados::~CopiaSoltados()
{
    pendientes_.clear();
    // A copy cut off here leaves nothing under its target's name.
    copia_.waitForFinished();
}

void CopiaSoltados::anade(const QStringList& sources, const QString& folder, bool multiples)
{
    for (const QString& source : sources) {
        // The folder never ends in "/" but the root does.
        const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        pendientes_.push_back({source, base + QFileInfo(source).fileName(), multiples});
    }
    siguiente();
}

void CopiaSoltados::siguiente()
{
    // One copy at a time, and none while its message waits for the user.
    while (!enCurso_ && !enMensaje_ && !pendientes_.empty()) {
        const Pendiente item = pendientes_.front();
        pendientes_.pop_front();
        if (item.multiples && log)
            log(QStringLiteral("MuLTIPLES:") + item.target);
        if (nombreOcupado(item.target)) {
            enMensaje_ = true;
            if (existe)
                existe(item.target);
            enMensaje_ = false;
            continue;
        }
        enCurso_ = true;
        copia_.setProperty("target", item.target);
        copia_.setProperty("source", item.source);
        plat::CopyControl control;
        control.keepExisting = true;
        copia_.setFuture(QtConcurrent::run(&plat::writePool(), [source = item.source, target = item.target, control] {
            return plat::copyFileVerified(source, target, control);
        }));
    }
}

void CopiaSoltados::terminada()
{
    enCurso_ = false;
    const plat::VerifiedCopy done = copia_.result();
    const QString target = copia_.property("target").toString();
    const QString source = copia_.property("source").toString();
    if (!done.ok() && log)
        log(QStringLiteral("Copia no hecha: ") + done.message);
    enMensaje_ = true;
    if (done.status == plat::CopyStatus::TargetExists) {
        // It appeared while the copy was written: skipped as any name already there.
        if (existe)
            existe(target);
    } else if (!done.ok()) {
        // The first failure ends the drop; the copies made before it stay.
        pendientes_.clear();
        if (falla)
            falla(source);
    }
    enMensaje_ = false;
    siguiente();
}
