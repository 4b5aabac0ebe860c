#include "services/FolderIndexer.h"

#include "services/CatalogueStatements.h"
#include "services/LabelCodes.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteRows.h"

FolderIndexer::FolderIndexer()
    : execute_([this](const QString& database, const QString& statement) {
        // The working catalogue: a scratch file (see sqlite_rows::Durability).
        return sqlite_rows::execFile(database, statement, &lastError_, sqlite_rows::Durability::Scratch, &lastCause_);
    })
{
}

const QString& FolderIndexer::insertHead() { return catalogue_sql::insertHead(); }

QString FolderIndexer::row(const QString& path, qint64 size, int order)
{
    return catalogue_sql::rowValues(path, size, labels::noLabel(), order, 0);
}

void FolderIndexer::start(const QString& database, const QString& folder, const QStringList& files)
{
    stop();
    database_ = database;
    folder_ = folder;
    files_ = files;
    Sentencia_Inicio = insertHead();
    causesThisRun_.clear();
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
    lastError_.clear();
    lastCause_ = DbCause::Other;
    if (!execute_(database_, statement)) {
        lastCauseSeenBefore_ = !causesThisRun_.insert(lastCause_).second;
        if (insertFailed_)
            insertFailed_();
    }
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
