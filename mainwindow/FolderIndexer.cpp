#include "mainwindow/FolderIndexer.h"

#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/SqlQuote.h"

FolderIndexer::FolderIndexer()
    : execute_(&SQLiteControl::SQLite_Exec)
{
}

const QString& FolderIndexer::insertHead()
{
    static const QString head =
        QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ");
    return head;
}

QString FolderIndexer::row(const QString& path, qint64 size, int order)
{
    return QLatin1Char('(') + SqlText(path) + QLatin1String(", ") + SqlText(QString::number(size))
        + QLatin1String(", ") + SqlText(QStringLiteral("NEGRO")) + QLatin1String(", ")
        + SqlText(QString::number(order)) + QLatin1String(", ") + SqlText(QStringLiteral("0")) + QLatin1Char(')');
}

void FolderIndexer::start(const QString& database, const QString& folder, const QStringList& files)
{
    stop();
    database_ = database;
    folder_ = folder;
    files_ = files;
    Sentencia_Inicio = insertHead();
    running_ = true;
    Start.start();
}

void FolderIndexer::stop()
{
    ++generation_;
    running_ = false;
    i_timer1 = 0;
    Sentencia_Cuerpo.clear();
    files_.clear();
}

double FolderIndexer::elapsedSeconds() const { return Start.isValid() ? Start.elapsed() / 1000.0 : 0.0; }

bool FolderIndexer::runStatement(const QString& statement)
{
    const quint64 run = generation_;
    if (!execute_(database_, statement) && insertFailed_)
        insertFailed_();
    return run == generation_;
}

bool FolderIndexer::handleNext()
{
    if (!running_ || allHandled())
        return running_;
    const int i = i_timer1;
    const int last = int(files_.size()) - 1;
    const QString path = ProcesosImagen::JoinPath(folder_, files_.at(i));
    Sentencia_Cuerpo += row(path, ProcesosImagen::Get_SIZE(path), i);
    ++i_timer1;

    if (i == last) {
        Sentencia_Cuerpo += QLatin1Char(';');
        return true;
    }
    if (i != 1499 && i != 999 && i != 499) {
        Sentencia_Cuerpo += QLatin1String(", ");
        return true;
    }
    Sentencia_Cuerpo += QLatin1Char(';');
    Sentencia_Fin = Sentencia_Inicio + Sentencia_Cuerpo;
    Sentencia_Cuerpo.clear();
    if (log_)
        log_(QStringLiteral("Escribiendo Bloque de Datos SqLite3 %1...").arg(i + 1));
    return runStatement(Sentencia_Fin);
}

bool FolderIndexer::finish()
{
    if (!running_)
        return false;
    running_ = false;
    i_timer1 = 0;
    files_.clear();
    Sentencia_Fin = Sentencia_Inicio + Sentencia_Cuerpo;
    Sentencia_Cuerpo.clear();
    if (log_) {
        log_(Sentencia_Fin);
        log_(QStringLiteral("Escribiendo Bloque de Datos SqLite3 Final..."));
    }
    return runStatement(Sentencia_Fin);
}
